#pragma once

#include "link/protocol/UnitBankTarget.h"
#include "banks/model/BankDatBase.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <string>
#include <vector>

class MultiTarqaDat;

/** A bank in the memory of the connected instrument, as a browser pane shows
    it: what TarqaBank (a single bank) and MultiTarqaBank (a multi bank) share.

    Every edit takes one route: a named operation of the bank (setPatchName,
    insertPatches, swapPatches, writePatches ...) posts the unit's request
    sequence for it and changes nothing here. The bank changes only when the
    dispatcher applies what the unit confirmed (the UnitBankTarget
    operations), each only for the bank numbers the bank shows, so a late
    answer for another bank changes nothing.

    A bank lists itself in the UnitBankRegistry while it exists. Message
    thread, except where the slot manager's wait window posts an edit. */
class UnitBank : public BankDatBase,
                 public UnitBankTarget
{
public:
    UnitBank();
    ~UnitBank() override;

    /** The unit's bank number: 0-7 for a single bank, the multi index 0-4. */
    int32_t bankNumber = 0;

    /** Asks the unit to rename the slot; 0 when asked, -1 (nothing sent) outside 0..127. */
    int setPatchName (int slot, juce::String name) override;

    // Edits: each posts the unit's request sequence for this bank. -------------

    /** Empties the bank, takes the bank number and asks the unit for its names. Returns 0. */
    virtual int requestFromUnit (int bank) = 0;

    /** A copy inside the unit from the slots of unitSource (a bank of the same kind). */
    virtual void coverPatches (int targetBank, int targetStart, const juce::SparseSet<int>& selection,
                               int sourceBank, BankDatBase& unitSource) = 0;

    /** Copies the used source slots of the selection to consecutive slots from
        start; for a single bank (nothing for a multi bank). */
    virtual void writePatches (int bank, const juce::SparseSet<int>& selection, BankDatBase& source, int start, bool burn);

    /** Fills fillCount slots from start, taking the selected source slots
        cyclically; for a single bank (nothing for a multi bank). */
    virtual void pastePatches (int bank, const juce::SparseSet<int>& selection, BankDatBase& source,
                               int start, int fillCount, bool burn);

    /** As writePatches and pastePatches, for a multi bank (nothing for a single bank). */
    virtual void writeMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat& source,
                                    int start, bool burn);
    virtual void pasteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat& source,
                                    int start, int fillCount, bool burn);

    /** A multi bank's three name lists again (nothing for a single bank). */
    virtual void requestMultiPatchLists (int multiIndex);

    /** names = {multi, upper part, lower part}; for a multi bank (nothing for a single bank). */
    virtual void renameMultiPatchParts (int multiIndex, int slot, const juce::StringArray& names);

    // What the unit confirmed (UnitBankTarget). --------------------------------

    /** A multi record: stored as setMordaMultiData / setTarqaMultiData store it. */
    void storeMordaMultiData (int slot, const void* data, int length) override;
    void storeTarqaMultiData (int slot, const void* data, int length) override;

    /** As the unit moves them, every name field of a slot together: a target
        touching a single run moves nothing. Then one notice. */
    void applyInsertedNames (int bank, int target, const juce::SparseSet<int>& selection) override;
    void applySwappedNames (int bank, int target, const juce::SparseSet<int>& selection) override;

protected:
    /** Posts the rename of a slot in 0..127. */
    virtual void postRename (int slot, juce::String name) = 0;

    /** The names a slot holds, on the line in use: one for a single bank (the
        patch name), three for a multi bank (the multi, its upper and lower part). */
    virtual int nameFieldCount() const noexcept = 0;
    virtual juce::String readNameField (int slot, int field) = 0;
    virtual void writeNameField (int slot, int field, const juce::String& name) = 0;

    static bool isSlot (int slot) noexcept   { return isValidSlot (slot); }

    /** The category of a patch or multi record, on the line in use: the
        Mordatrone's own text, as it is; the Tarqatrone's entry of categories
        for the index in byte tarqaCategoryByte (empty when out of range). */
    static std::string categoryOf (const uint8_t* mordaRecord, const uint8_t* tarqaRecord, int tarqaCategoryByte,
                                   const juce::StringArray& tarqaCategories);
    static std::vector<int> slotsOf (const juce::SparseSet<int>& selection);

private:
    JUCE_DECLARE_NON_COPYABLE (UnitBank)
};
