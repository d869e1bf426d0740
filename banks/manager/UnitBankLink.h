#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class BankDatBase;
class MultiTarqaDat;
class TarqaDat;

/** What the bank slot manager needs of the connected instrument: its
    instrument-side banks (a single bank of the unit, BankInfo type 1, and a
    multi bank, type 3) and the unit sequences that read, write, paste and copy
    patches and multis. The link installs the real one; tests a recorder.

    Bank numbers are the unit's: 0-7 for single banks, the multi index 0-4 for
    multi banks. Instrument-side bank objects are passed as BankDatBase and are
    always banks that this link created. Every call only posts requests; the
    banks change when the unit answers. Called on the message thread or on a
    wait window's thread. */
class UnitBankLink
{
public:
    virtual ~UnitBankLink() = default;

    /** A new, empty instrument-side bank for the unit's bank number; null when none can be made. */
    virtual std::unique_ptr<BankDatBase> createUnitBank (bool multi, int bankNumber) = 0;

    /** Empties an instrument-side bank, sets its bank number again and asks
        the unit for its names (the patch list, or the three name lists of a multi bank). */
    virtual void requestUnitBank (BankDatBase& unitBank, bool multi, int bankNumber) = 0;

    /** The three name lists of a multi bank (multis, upper parts, lower parts). */
    virtual void requestMultiPatchLists (int multiIndex, BankDatBase& unitMultiBank) = 0;

    /** Copies the used source slots of the selection to consecutive unit slots from start. */
    virtual void writePatches (int bankNumber, juce::SparseSet<int> selection, BankDatBase& source,
                               int start, bool burn, BankDatBase* unitBank) = 0;

    /** Fills fillCount unit slots from start, taking the selected source slots cyclically. */
    virtual void pastePatches (int bankNumber, juce::SparseSet<int> selection, BankDatBase& source,
                               int start, int fillCount, bool burn, BankDatBase* unitBank) = 0;

    /** Reads the selected unit slots into target from slot start; save writes target afterwards. */
    virtual void readPatches (int bankNumber, juce::SparseSet<int> selection, TarqaDat& target, int start, bool save) = 0;

    /** A copy inside the unit. */
    virtual void coverPatches (int targetBank, int targetStart, juce::SparseSet<int> selection, int sourceBank,
                               BankDatBase& unitTarget, BankDatBase& unitSource) = 0;

    virtual void writeMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& source,
                                    int start, bool burn, BankDatBase* unitMultiBank) = 0;
    virtual void pasteMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& source,
                                    int start, int fillCount, bool burn, BankDatBase* unitMultiBank) = 0;
    virtual void readMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& target, int start, bool save) = 0;
    virtual void coverMultiPatches (int targetIndex, int targetStart, juce::SparseSet<int> selection, int sourceIndex,
                                    BankDatBase& unitTarget, BankDatBase& unitSource) = 0;

    /** names = {multi name, upper part name, lower part name}. */
    virtual void renameMultiPatchParts (int multiIndex, int slot, std::vector<juce::String> names, BankDatBase& unitMultiBank) = 0;

    /** Called just before the manager deletes a bank that it may have named
        in a request (a pane bank or a clipboard bank): nothing may reach the
        bank after this returns. */
    virtual void bankReleased (BankDatBase& bank) = 0;
};
