#pragma once

class UnitBankTarget;

/** Hands a reply the instrument-side bank its request names, while that bank
    still exists: requests name their bank objects by plain pointer and may
    still be on their way when a pane lets go of its bank. The wiring gives
    the dispatcher the instrument banks' registry (UnitBankRegistry).

    Called on the message thread. */
class UnitBankFinder
{
public:
    virtual ~UnitBankFinder() = default;

    /** The bank at bankObject, the address a request holds; null when no
        such bank exists now. */
    virtual UnitBankTarget* findUnitBank (const void* bankObject) = 0;
};
