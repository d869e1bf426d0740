#pragma once

#include "link/unit/UnitBank.h"
#include "banks/model/PatchSlots.h"

#include <juce_core/juce_core.h>

/** One multi of an instrument multi bank as the unit reported it: the two
    part patches (of which only the name fields are filled) and the multi
    record, for one line. */
template <int partBytes, int recordBytes>
struct UnitMultiEntry
{
    uint8_t upper[partBytes] = {};
    uint8_t lower[partBytes] = {};
    uint8_t record[recordBytes] = {};
    int32_t used = 0;
};

using TarqaUnitMulti = UnitMultiEntry<SlotSize::tarqaFilePatch, SlotSize::tarqaMulti>;
using MordaUnitMulti = UnitMultiEntry<SlotSize::mordaFilePatch, SlotSize::mordaMulti>;

/** A multi bank in the memory of the connected instrument (multi index 0-4),
    as a browser pane shows it. Its names arrive in three lists: the multi
    names under the bank's own number k, the upper part names under k + 8 and
    the lower part names under k + 13. Edits never change it directly (see
    UnitBank). Every confirmed move also moves the part names, since the unit
    moves a multi together with its two part patches.

    About two megabytes: allocate on the heap. Message thread only. */
class MultiTarqaBank : public UnitBank
{
public:
    MultiTarqaBank() = default;

    BankInfo getBankInfo() const override;

    juce::String getPatchName (int slot) override;
    std::string getPatchCategory (int slot) override;
    /** 1 outside 0..127. */
    uint16_t getPatchColour (int slot) override;

    /** Stores a multi record the unit confirmed (at most 128 or 256 bytes) and
        notifies; 0. The Mordatrone form keeps its category text terminated. */
    int setTarqaMultiData (int slot, const void* data, int length) override;
    int setMordaMultiData (int slot, const void* data, int length) override;

    /** The name of the multi's upper (lower false) or lower part, as the unit reported it. */
    juce::String getPartName (int slot, bool lower);

    // Edits (see UnitBank). ----------------------------------------------------
    void insertPatches (int target, juce::SparseSet<int> selection) override;

    /** Asks the unit to swap, then for the three name lists again. */
    void swapPatches (int target, juce::SparseSet<int> selection) override;

    /** Empties every entry, takes the multi index and asks the unit for the three name lists. Returns 0. */
    int requestFromUnit (int multiIndex) override;

    void coverPatches (int targetIndex, int targetStart, const juce::SparseSet<int>& selection,
                       int sourceIndex, BankDatBase& unitSource) override;
    void writeMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat& source,
                            int start, bool burn) override;
    void pasteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat& source,
                            int start, int fillCount, bool burn) override;
    void requestMultiPatchLists (int multiIndex) override;
    void renameMultiPatchParts (int multiIndex, int slot, const juce::StringArray& names) override;

    // What the unit confirmed; each acts only for bank k, k + 8 or k + 13. -----

    /** Multi names (bank k, one notice) or part names (k + 8, k + 13, no notice). */
    void setPatchNames (int bank, const juce::StringArray& names) override;
    void updatePatchName (int bank, int slot, const juce::String& name) override;

    /** The multi bank's part patches are not mirrored: only a notice for bank k. */
    void storeMordaPatchData (int bank, int slot, const void* data, int length) override;
    void storeTarqaPatchData (int bank, int slot, const void* data, int length) override;

    void applyCopiedNames (BankDatBase* source, int bank, int target, int sourceBank,
                           const juce::SparseSet<int>& selection) override;

    TarqaUnitMulti tarqaEntries[SlotSize::slotsPerBank];
    MordaUnitMulti mordaEntries[SlotSize::slotsPerBank];

protected:
    void postRename (int slot, juce::String name) override;
    int nameFieldCount() const noexcept override    { return 3; }
    juce::String readNameField (int slot, int field) override;
    void writeNameField (int slot, int field, const juce::String& name) override;

private:
    enum class Field { multi, upper, lower };

    /** Which names a bank number addresses; false for another bank. */
    bool fieldOf (int bank, Field& field) const noexcept;

    uint8_t* entryBytes (int slot, Field field, const LinePolicy& line);
    juce::String readName (int slot, Field field, const LinePolicy& line);
    void writeName (int slot, Field field, const juce::String& name, const LinePolicy& line);

    JUCE_DECLARE_NON_COPYABLE (MultiTarqaBank)
};
