#pragma once

#include "banks/BankDatBase.h"
#include "banks/PatchExtension.h"
#include "banks/PatchSlots.h"

#include <juce_core/juce_core.h>

/** A single bank in the memory of the connected instrument, as a browser pane
    shows it: it holds what the unit reported, first of all the patch names.
    Edits never change it directly: renames, inserts and swaps go to the unit's
    request sequences, and the bank changes only when the dispatcher or a
    sequence applies what the unit confirmed (setPatchNames ... applySwappedNames),
    each only for this bank's own number, so a late answer for another bank
    changes nothing.

    About a megabyte: allocate on the heap. Message thread only. */
class TarqaBank : public BankDatBase
{
public:
    TarqaBank();
    ~TarqaBank() override;

    BankInfo getBankInfo() const override;

    /** Asks the unit to rename the slot; 0 when asked, -1 (nothing sent) outside 0..127. */
    int setPatchName (int slot, juce::String name) override;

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

    void insertPatches (int target, juce::SparseSet<int> selection) override;
    void swapPatches (int target, juce::SparseSet<int> selection) override;

    /** Empties both slot arrays (the extensions stay), takes the bank number and
        asks the unit for the bank's names. Returns 0. */
    int requestFromUnit (int bank);

    // What the unit confirmed; each acts only when bank is bankNumber. ----------

    /** Names of slots 0 .. names.size() - 1 (at most 127), then one notice. */
    void setPatchNames (int bank, const juce::StringArray& names);
    void updatePatchName (int bank, int slot, const juce::String& name);

    /** The patch the unit stored: its bytes go over the start of the slot (at
        most the slot's capacity), the slot's length and used flag stay. */
    void storeMordaPatchData (int bank, int slot, const void* data, int length);
    void storeTarqaPatchData (int bank, int slot, const void* data, int length);

    /** The i-th selected slot of source went to slot target + i; an empty
        source name leaves its target's name. sourceBank is not needed. */
    void applyCopiedNames (BankDatBase* source, int bank, int target, int sourceBank, const juce::SparseSet<int>& selection);

    /** The selected slots moved as one block before the slot at target, as the unit moves them. */
    void applyInsertedNames (int bank, int target, const juce::SparseSet<int>& selection);

    /** The i-th selected slot and slot target + i exchanged, in order. */
    void applySwappedNames (int bank, int target, const juce::SparseSet<int>& selection);

    TarqaPatchSlot tarqaSlots[SlotSize::slotsPerBank];
    MordaPatchSlot mordaSlots[SlotSize::slotsPerBank];
    PatchExtension extensions[SlotSize::slotsPerBank];   // never filled here
    int32_t bankNumber = 0;

private:
    uint8_t* nameRecord (int slot, bool morda);
    void writeName (int slot, const juce::String& name);
    void storeReceived (int bank, int slot, const void* data, int length, bool morda);

    JUCE_DECLARE_NON_COPYABLE (TarqaBank)
};
