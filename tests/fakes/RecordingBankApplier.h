#pragma once

#include "link/unit/InstrumentBankApplier.h"

#include <juce_core/juce_core.h>

/** Stands in for the unit's bank objects: records every confirmed result as
    one line of text naming the object (by address), the operation and its
    arguments. */
class RecordingBankApplier : public InstrumentBankApplier
{
public:
    void setPatchNames (TarqaBank& t, int bank, const juce::StringArray& names) override
    {
        add (&t, "names", bank, -1, names.joinIntoString (","));
    }
    void setPatchNames (MultiTarqaBank& t, int bank, const juce::StringArray& names) override
    {
        add (&t, "names", bank, -1, names.joinIntoString (","));
    }
    void updatePatchName (TarqaBank& t, int bank, int slot, const juce::String& name) override
    {
        add (&t, "rename", bank, slot, name);
    }
    void updatePatchName (MultiTarqaBank& t, int bank, int slot, const juce::String& name) override
    {
        add (&t, "rename", bank, slot, name);
    }
    void storeMordaPatchData (TarqaBank& t, int bank, int slot, const void*, int length) override
    {
        add (&t, "storeMorda", bank, slot, juce::String (length));
    }
    void storeTarqaPatchData (TarqaBank& t, int bank, int slot, const void*, int length) override
    {
        add (&t, "storeTarqa", bank, slot, juce::String (length));
    }
    void setMordaMultiData (MultiTarqaBank& t, int slot, const void*, int length) override
    {
        add (&t, "multiMorda", -1, slot, juce::String (length));
    }
    void setTarqaMultiData (MultiTarqaBank& t, int slot, const void*, int length) override
    {
        add (&t, "multiTarqa", -1, slot, juce::String (length));
    }
    void applyCopiedNames (TarqaBank& t, BankDatBase*, int bank, int slot, int sourceBank, const juce::SparseSet<int>& s) override
    {
        add (&t, "copied", bank, slot, juce::String (sourceBank) + ":" + describe (s));
    }
    void applyCopiedNames (MultiTarqaBank& t, BankDatBase*, int bank, int slot, int sourceBank, const juce::SparseSet<int>& s) override
    {
        add (&t, "copied", bank, slot, juce::String (sourceBank) + ":" + describe (s));
    }
    void applyInsertedNames (TarqaBank& t, int bank, int slot, const juce::SparseSet<int>& s) override
    {
        add (&t, "inserted", bank, slot, describe (s));
    }
    void applyInsertedNames (MultiTarqaBank& t, int bank, int slot, const juce::SparseSet<int>& s) override
    {
        add (&t, "inserted", bank, slot, describe (s));
    }
    void applySwappedNames (TarqaBank& t, int bank, int slot, const juce::SparseSet<int>& s) override
    {
        add (&t, "swapped", bank, slot, describe (s));
    }
    void applySwappedNames (MultiTarqaBank& t, int bank, int slot, const juce::SparseSet<int>& s) override
    {
        add (&t, "swapped", bank, slot, describe (s));
    }

    static juce::String describe (const juce::SparseSet<int>& slots)
    {
        juce::StringArray parts;
        for (int i = 0; i < slots.size(); ++i)
            parts.add (juce::String (slots[i]));
        return "{" + parts.joinIntoString (",") + "}";
    }

    /** The name tests give an object address in the lines. */
    void name (const void* object, const juce::String& label) { labels.set (juce::String::toHexString ((juce::pointer_sized_int) object), label); }

    juce::StringArray calls;

private:
    void add (const void* object, const char* what, int bank, int slot, const juce::String& detail)
    {
        const auto key = juce::String::toHexString ((juce::pointer_sized_int) object);
        calls.add (labels.getValue (key, key) + " " + what + " " + juce::String (bank) + " " + juce::String (slot) + " " + detail);
    }

    juce::StringPairArray labels;
};
