/*
 * Keeps a mutex-guarded map from a bank's BankDatBase address to its UnitBank, so requests holding
 * only a plain pointer can find out whether the bank still exists and reach it. add and remove
 * keep the map in step with the banks' lifetimes.
 */
#include "link/unit/UnitBankRegistry.h"

#include "link/unit/UnitBank.h"

#include <map>
#include <mutex>

namespace
{
std::mutex lock;

std::map<const void*, UnitBank*>& banks()
{
    // Built on first use inside the function, so add can run from a bank constructed during static
    // initialisation.
    static std::map<const void*, UnitBank*> listed;
    return listed;
}

const void* addressOf (UnitBank& bank)
{
    // Casting to BankDatBase before the address is taken gives the key a request holds, even where
    // UnitBank's own address differs.
    return static_cast<const BankDatBase*> (&bank);
}
}

UnitBankRegistry& UnitBankRegistry::getInstance()
{
    static UnitBankRegistry registry;
    return registry;
}

void UnitBankRegistry::add (UnitBank& bank)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Adding a bank at an address already listed replaces the old entry.
    banks()[addressOf (bank)] = &bank;
}

void UnitBankRegistry::remove (UnitBank& bank)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Removing an address that is not listed does nothing.
    banks().erase (addressOf (bank));
}

UnitBank* UnitBankRegistry::find (const void* bankObject)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = banks().find (bankObject);
    return found != banks().end() ? found->second : nullptr;
}

UnitBankTarget* UnitBankRegistry::findUnitBank (const void* bankObject)
{
    return find (bankObject);
}
