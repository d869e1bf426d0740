#pragma once

#include "link/dispatch/UnitBankFinder.h"

class BankDatBase;
class UnitBank;

/** The instrument-side banks that exist now. Requests name their bank objects
    by plain pointer and may still be on their way when a pane lets go of its
    bank; a confirmed result is applied only to a bank that is still listed,
    and the slot manager's edits reach the bank it names through here. Banks
    list themselves on construction and leave on destruction.

    A bank is listed under its own address, which is that of its BankDatBase
    (the first base of every instrument-side bank): the address a request or
    the slot manager holds. Any thread. */
class UnitBankRegistry final : public UnitBankFinder
{
public:
    /** The registry as the dispatcher's finder (the wiring installs it). */
    static UnitBankRegistry& getInstance();

    static void add (UnitBank& bank);
    static void remove (UnitBank& bank);

    /** The listed bank at that address, or null. */
    static UnitBank* find (const void* bankObject);

    UnitBankTarget* findUnitBank (const void* bankObject) override;
};
