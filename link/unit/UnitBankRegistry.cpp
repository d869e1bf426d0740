#include "link/unit/UnitBankRegistry.h"

#include <mutex>
#include <set>

namespace UnitBankRegistry
{
namespace
{
std::mutex lock;

std::set<const BankDatBase*>& banks()
{
    static std::set<const BankDatBase*> listed;
    return listed;
}
}

void add (const BankDatBase* bank)
{
    const std::lock_guard<std::mutex> guard (lock);
    banks().insert (bank);
}

void remove (const BankDatBase* bank)
{
    const std::lock_guard<std::mutex> guard (lock);
    banks().erase (bank);
}

bool contains (const BankDatBase* bank)
{
    const std::lock_guard<std::mutex> guard (lock);
    return bank != nullptr && banks().count (bank) > 0;
}
}
