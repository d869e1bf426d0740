#pragma once

#include "link/unit/UnitBank.h"
#include "banks/model/PatchExtension.h"
#include "banks/model/PatchSlots.h"

#include <juce_core/juce_core.h>

/** A single bank in the memory of the connected instrument, as a browser pane
    shows it: it holds what the unit reported, first of all the patch names.
    Edits never change it directly (see UnitBank); what the unit confirmed
    changes it only for this bank's own number.

    About a megabyte: allocate on the heap. Message thread only. */
class TarqaBank : public UnitBank
{
public:
    TarqaBank() = default;

    BankInfo getBankInfo() const override;

    juce::String getPatchName (int slot) override;
    std::string getPatchCategory (int slot) override;
    /** 1 outside 0..127. */
    uint16_t getPatchColour (int slot) override;

    int getMordaPatchData (int slot, void* out) override;
    int getTarqaPatchData (int slot, void* out) override;

    /** Stores bytes in the slot without telling the listeners; null data or a
        length of 0 or less marks it unused. Bytes beyond the slot's capacity
        are not kept: the length stored and returned is at most the capacity. */
    int setMordaPatchData (int slot, const void* data, int length) override;
    int setTarqaPatchData (int slot, const void* data, int length) override;

    // Edits (see UnitBank). ----------------------------------------------------
    void insertPatches (int target, juce::SparseSet<int> selection) override;
    void swapPatches (int target, juce::SparseSet<int> selection) override;

    /** Empties both slot arrays (the extensions stay), takes the bank number and
        asks the unit for the bank's names. Returns 0. */
    int requestFromUnit (int bank) override;

    void coverPatches (int targetBank, int targetStart, const juce::SparseSet<int>& selection,
                       int sourceBank, BankDatBase& unitSource) override;
    void writePatches (int bank, const juce::SparseSet<int>& selection, BankDatBase& source, int start, bool burn) override;
    void pastePatches (int bank, const juce::SparseSet<int>& selection, BankDatBase& source,
                       int start, int fillCount, bool burn) override;

    // What the unit confirmed; each acts only when bank is bankNumber. ----------

    /** Names of slots 0 .. names.size() - 1 (at most 127), then one notice. */
    void setPatchNames (int bank, const juce::StringArray& names) override;
    void updatePatchName (int bank, int slot, const juce::String& name) override;

    /** The patch the unit stored: its bytes go over the start of the slot (at
        most the slot's capacity), the slot's length and used flag stay. */
    void storeMordaPatchData (int bank, int slot, const void* data, int length) override;
    void storeTarqaPatchData (int bank, int slot, const void* data, int length) override;

    /** An empty source name leaves its target's name. sourceBank is not needed. */
    void applyCopiedNames (BankDatBase* source, int bank, int target, int sourceBank,
                           const juce::SparseSet<int>& selection) override;

    TarqaPatchSlot tarqaSlots[SlotSize::slotsPerBank];
    MordaPatchSlot mordaSlots[SlotSize::slotsPerBank];
    PatchExtension extensions[SlotSize::slotsPerBank];   // never filled here

protected:
    void postRename (int slot, juce::String name) override;
    int nameFieldCount() const noexcept override                           { return 1; }
    juce::String readNameField (int slot, int) override                    { return getPatchName (slot); }
    void writeNameField (int slot, int, const juce::String& name) override { writeName (slot, name); }

private:
    uint8_t* nameRecord (int slot, const LinePolicy& line);
    void writeName (int slot, const juce::String& name);
    void storeReceived (int bank, int slot, const void* data, int length, bool morda);

    JUCE_DECLARE_NON_COPYABLE (TarqaBank)
};
