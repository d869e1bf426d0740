#pragma once

class BankDatBase;

/** The instrument-side banks that exist now. Requests name their bank objects
    by plain pointer and may still be on their way when a pane lets go of its
    bank; a confirmed result is applied only to a bank that is still listed.
    Banks list themselves on construction and leave on destruction. Any thread. */
namespace UnitBankRegistry
{
    void add (const BankDatBase* bank);
    void remove (const BankDatBase* bank);
    bool contains (const BankDatBase* bank);
}
