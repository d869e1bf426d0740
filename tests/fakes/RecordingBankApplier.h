#pragma once

#include "link/dispatch/UnitBankFinder.h"
#include "link/protocol/UnitBankTarget.h"

#include <juce_core/juce_core.h>
#include <map>
#include <memory>

/** Stands in for the unit's bank objects: whatever address a request names,
    it hands the reply a stand-in that records every confirmed result as one
    line of text naming the object (by address), the operation and its
    arguments. */
class RecordingBankApplier : public UnitBankFinder
{
public:
    UnitBankTarget* findUnitBank (const void* bankObject) override
    {
        /* operator[] inserts an empty entry the first time an address appears. That entry is
           filled once, so later lookups of the same address return the same pointer. */
        auto& standIn = standIns[bankObject];
        if (standIn == nullptr)
            standIn = std::make_unique<StandIn> (*this, bankObject);
        return standIn.get();
    }

    static juce::String describe (const juce::SparseSet<int>& slots)
    {
        juce::StringArray parts;
        /* Indexing a SparseSet walks its values in ascending order. A set holding 2, 3 and 7 gives
           "{2,3,7}", and an empty set gives "{}". */
        for (int i = 0; i < slots.size(); ++i)
            parts.add (juce::String (slots[i]));
        return "{" + parts.joinIntoString (",") + "}";
    }

    /** The name tests give an object address in the lines. */
    void name (const void* object, const juce::String& label) { labels.set (juce::String::toHexString ((juce::pointer_sized_int) object), label); }

    /* Each line has the form "label operation bank slot detail", in the order the calls arrived. */
    juce::StringArray calls;

private:
    struct StandIn final : UnitBankTarget
    {
        StandIn (RecordingBankApplier& recorder, const void* bankObject) : owner (recorder), object (bankObject) {}

        void setPatchNames (int bank, const juce::StringArray& names) override
        {
            /* Setting names has no slot, so the line records slot -1 and the names joined by
               commas. */
            add ("names", bank, -1, names.joinIntoString (","));
        }
        void updatePatchName (int bank, int slot, const juce::String& name) override
        {
            add ("rename", bank, slot, name);
        }
        void storeMordaPatchData (int bank, int slot, const void*, int length) override
        {
            /* Only the length of the data is recorded, not its bytes. */
            add ("storeMorda", bank, slot, juce::String (length));
        }
        void storeTarqaPatchData (int bank, int slot, const void*, int length) override
        {
            add ("storeTarqa", bank, slot, juce::String (length));
        }
        void storeMordaMultiData (int slot, const void*, int length) override
        {
            /* Multi data has no bank, so the line records bank -1. */
            add ("multiMorda", -1, slot, juce::String (length));
        }
        void storeTarqaMultiData (int slot, const void*, int length) override
        {
            add ("multiTarqa", -1, slot, juce::String (length));
        }
        /* The BankDatBase pointer is ignored. The line shows the source bank and the slot set, for
           example "1:{4,5}". */
        void applyCopiedNames (BankDatBase*, int bank, int slot, int sourceBank, const juce::SparseSet<int>& s) override
        {
            add ("copied", bank, slot, juce::String (sourceBank) + ":" + describe (s));
        }
        void applyInsertedNames (int bank, int slot, const juce::SparseSet<int>& s) override
        {
            add ("inserted", bank, slot, describe (s));
        }
        void applySwappedNames (int bank, int slot, const juce::SparseSet<int>& s) override
        {
            add ("swapped", bank, slot, describe (s));
        }

        void add (const char* what, int bank, int slot, const juce::String& detail)
        {
            /* When no label is set, the hex key itself is used. After name(p, "A"), a rename of
               bank 1, slot 4 to "Pad" is recorded as "A rename 1 4 Pad". */
            const auto key = juce::String::toHexString ((juce::pointer_sized_int) object);
            owner.calls.add (owner.labels.getValue (key, key) + " " + what + " " + juce::String (bank) + " "
                             + juce::String (slot) + " " + detail);
        }

        RecordingBankApplier& owner;
        const void* object;
    };

    std::map<const void*, std::unique_ptr<StandIn>> standIns;
    /* Maps the hex form of an object address to the label a test gave it. */
    juce::StringPairArray labels;
};
