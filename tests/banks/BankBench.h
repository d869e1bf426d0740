/*
 * Test helpers that fill a Tarqatrone or Mordatrone single or multi bank with content recognisable
 * per marker k, and read it back as text. makePatch, makeMultiRecord and makeExtension build the
 * raw pieces. BankBench owns one TarqaDat or MultiTarqaDat: put writes marker k into a slot, label
 * reads a slot back, and expected computes the label that put would leave, so a test compares
 * labels() with expected values. RecordingListener keeps every bankDatChanged call, for checking
 * the reports a bank sends.
 */
#pragma once

#include "banks/model/MultiTarqaDat.h"
#include "banks/model/PatchFields.h"
#include "banks/state/SharedState.h"
#include "banks/model/TarqaDat.h"
#include "support/LineScope.h"

#include <memory>
#include <vector>

/** Records every change report of a bank. */
struct RecordingListener : BankDatBase::Listener
{
    /* Appends type, index and path in call order, duplicates included. */
    void bankDatChanged (int type, int index, juce::String path) override
    {
        calls.push_back ({ type, index, path });
    }

    std::vector<BankInfo> calls;
};

/* The two lines, each with single and multi banks. */
enum class BankKind { tarqaSingle, mordaSingle, tarqaMulti, mordaMulti };

inline bool isMorda (BankKind kind) { return kind == BankKind::mordaSingle || kind == BankKind::mordaMulti; }
inline bool isMulti (BankKind kind) { return kind == BankKind::tarqaMulti || kind == BankKind::mordaMulti; }

inline const char* kindName (BankKind kind)
{
    switch (kind)
    {
        case BankKind::tarqaSingle: return "TarqaSingle";
        case BankKind::mordaSingle: return "MordaSingle";
        case BankKind::tarqaMulti:  return "TarqaMulti";
        case BankKind::mordaMulti:  return "MordaMulti";
    }

    /* Reached only for a value outside the four enumerators. */
    return "";
}

/** Patch bytes of the given line with a name in its field; the other bytes
    are a pattern that depends on the length. */
inline std::vector<uint8_t> makePatch (bool morda, const juce::String& name, int length)
{
    /* Byte i is (i * 7 + length) mod 256, so patches of different lengths differ in their filler:
       length 2600 gives byte 1 = 2607 mod 256 = 47. */
    std::vector<uint8_t> bytes ((size_t) length);

    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t) (i * 7 + (size_t) length);

    /* A Mordatrone name clears its whole field first; a Tarqatrone name is written at the name
       offset, at most tarqaNameChars characters. */
    if (morda)
        PatchFields::clearAndWriteText (bytes.data() + PatchFields::mordaName, PatchFields::mordaFieldBytes, name);
    else
        PatchFields::writeText (bytes.data() + PatchFields::tarqaName, name, PatchFields::tarqaNameChars);

    return bytes;
}

inline std::vector<uint8_t> makeMultiRecord (bool morda, const juce::String& name, int length)
{
    std::vector<uint8_t> bytes ((size_t) length);

    /* Same scheme as makePatch with step 3; the Tarqatrone name goes at the multi name offset. */
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t) (i * 3 + (size_t) length);

    if (morda)
        PatchFields::clearAndWriteText (bytes.data() + PatchFields::mordaName, PatchFields::mordaFieldBytes, name);
    else
        PatchFields::writeText (bytes.data() + PatchFields::tarqaMultiName, name, PatchFields::tarqaNameChars);

    return bytes;
}

inline PatchExtension makeExtension (uint32_t marker)
{
    PatchExtension extension;
    /* blockLength is 12 plus the extra bytes, 20 here. word2 is the complement of the marker, and
       extra byte i is (marker + i) mod 256, so marker 1003 starts with 235. */
    extension.extraLength = 8;
    extension.blockLength = 12 + extension.extraLength;
    extension.word1 = marker;
    extension.word2 = ~marker;
    extension.extra.reset (new uint8_t[extension.extraLength]);

    for (uint32_t i = 0; i < extension.extraLength; ++i)
        extension.extra[i] = (uint8_t) (marker + i);

    return extension;
}

/** One bank of a kind whose slot k holds a recognisable patch (or multi) k,
    read back as a label that covers every piece, its length and extension. */
class BankBench
{
public:
    /* line is constructed from the kind before the body runs, so it is in place when the bank is
       created, and it lasts as long as the bench; only one of single and multi is ever set. */
    explicit BankBench (BankKind bankKind) : kind (bankKind), line (isMorda (bankKind))
    {
        if (isMulti (kind))
            multi = std::make_unique<MultiTarqaDat>();
        else
            single = std::make_unique<TarqaDat>();
    }

    /* Whichever of the two banks this bench owns, seen through the common base. */
    BankDatBase& bank() { return single != nullptr ? static_cast<BankDatBase&> (*single) : *multi; }

    /* Patch lengths grow with k, so each marker's patch length is its own: 2600 + k on Tarqatrone
       and 5000 + k on Mordatrone. Multi records stay within 100..127 or 200..255. */
    static int patchLength (bool morda, int k)  { return morda ? 5000 + k : 2600 + k; }
    static int recordLength (bool morda, int k) { return morda ? 200 + k % 56 : 100 + k % 28; }
    /* Odd k get an upper extension and multiples of 3 a lower one; only Mordatrone banks store
       them. */
    static bool hasUpperExtension (int k)       { return k % 2 == 1; }
    static bool hasLowerExtension (int k)       { return k % 3 == 0; }

    void fill (int count = SlotSize::slotsPerBank)
    {
        for (int k = 0; k < count; ++k)
            put (k, k);
    }

    /** Puts marker k's content into slot. */
    void put (int slot, int k)
    {
        /* Slot and marker are separate, so a test can place marker k somewhere other than slot k. */
        const auto morda = isMorda (kind);

        if (single != nullptr)
        {
            putPatch (*single, slot, "P" + juce::String (k), patchLength (morda, k), hasUpperExtension (k) ? k : -1);
            return;
        }

        putPatch (multi->upperPart, slot, "U" + juce::String (k), patchLength (morda, k), hasUpperExtension (k) ? k : -1);
        /* The lower part takes its length from 127 - k and its extension marker from 1000 + k, so
           it differs from the upper part of the same slot: Tarqatrone k = 3 gives U3:2603 and
           L3:2724. */
        putPatch (multi->lowerPart, slot, "L" + juce::String (k), patchLength (morda, 127 - k), hasLowerExtension (k) ? 1000 + k : -1);

        const auto record = makeMultiRecord (morda, "M" + juce::String (k), recordLength (morda, k));

        if (morda)
            multi->setMordaMultiData (slot, record.data(), (int) record.size());
        else
            multi->setTarqaMultiData (slot, record.data(), (int) record.size());
    }

    void emptySlot (int slot)
    {
        if (single != nullptr)
        {
            emptyPatch (*single, slot);
            return;
        }

        emptyPatch (multi->upperPart, slot);
        emptyPatch (multi->lowerPart, slot);
        /* A null pointer with length 0 empties each of the three pieces. */
        isMorda (kind) ? multi->setMordaMultiData (slot, nullptr, 0) : multi->setTarqaMultiData (slot, nullptr, 0);
    }

    juce::String label (int slot)
    {
        if (single != nullptr)
            return patchLabel (*single, slot);

        const auto morda = isMorda (kind);
        /* A null buffer asks only for the length; 0 means the slot holds no record. */
        const auto recordLength = morda ? multi->getMordaMultiData (slot, nullptr) : multi->getTarqaMultiData (slot, nullptr);
        const auto record = recordLength > 0 ? multi->getPatchName (slot) + ":" + juce::String (recordLength) : juce::String();
        /* Pieces are joined by '/', so an empty multi slot reads '//', which is what expected (-1)
           returns. */
        return record + "/" + patchLabel (multi->upperPart, slot) + "/" + patchLabel (multi->lowerPart, slot);
    }

    /** The label of marker k; -1 for an empty slot. */
    juce::String expected (int k) const
    {
        const auto morda = isMorda (kind);

        if (! isMulti (kind))
            return k < 0 ? juce::String() : patchText ("P", k, patchLength (morda, k), hasUpperExtension (k) ? k : -1);

        if (k < 0)
            return "//";

        /* For Mordatrone k = 3 this gives M3:203/U3:5003+x3/L3:5124+x1003; a Tarqatrone bank shows
           no +x parts. */
        return "M" + juce::String (k) + ":" + juce::String (recordLength (morda, k))
             + "/" + patchText ("U", k, patchLength (morda, k), hasUpperExtension (k) ? k : -1)
             + "/" + patchText ("L", k, patchLength (morda, 127 - k), hasLowerExtension (k) ? 1000 + k : -1);
    }

    std::vector<juce::String> labels()
    {
        std::vector<juce::String> all;

        for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
            all.push_back (label (slot));

        return all;
    }

    const BankKind kind;
    std::unique_ptr<TarqaDat> single;
    std::unique_ptr<MultiTarqaDat> multi;

private:
    juce::String patchText (const char* prefix, int k, int length, int extensionMarker) const
    {
        auto text = prefix + juce::String (k) + ":" + juce::String (length);

        /* Extensions appear only on Mordatrone banks, as +x followed by the marker. */
        if (isMorda (kind) && extensionMarker >= 0)
            text << "+x" << extensionMarker;

        return text;
    }

    void putPatch (TarqaDat& bank, int slot, const juce::String& name, int length, int extensionMarker)
    {
        const auto morda = isMorda (kind);
        const auto bytes = makePatch (morda, name, length);

        if (morda)
        {
            bank.setMordaPatchData (slot, bytes.data(), (int) bytes.size());
            /* Without a marker a default PatchExtension is set, and expected then looks for no +x
               in that slot. */
            const auto extension = extensionMarker >= 0 ? makeExtension ((uint32_t) extensionMarker) : PatchExtension();
            bank.setPatchExtension (slot, &extension);
        }
        else
        {
            bank.setTarqaPatchData (slot, bytes.data(), (int) bytes.size());
        }
    }

    void emptyPatch (TarqaDat& bank, int slot)
    {
        if (isMorda (kind))
        {
            bank.setMordaPatchData (slot, nullptr, 0);
            bank.setPatchExtension (slot, nullptr);
        }
        else
        {
            bank.setTarqaPatchData (slot, nullptr, 0);
        }
    }

    juce::String patchLabel (TarqaDat& bank, int slot)
    {
        const auto morda = isMorda (kind);
        const auto length = morda ? bank.getMordaPatchData (slot, nullptr) : bank.getTarqaPatchData (slot, nullptr);
        auto text = length > 0 ? bank.getPatchName (slot) + ":" + juce::String (length) : juce::String();

        PatchExtension extension;

        /* The marker is read back from word1, which makeExtension set to it. */
        if (morda && bank.getPatchExtension (slot, &extension) != 0)
            text << "+x" << (int) extension.word1;

        return text;
    }

    LineScope line;
};
