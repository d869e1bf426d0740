// Writes the factory banks and backups that the program carries: INIT banks,
// example banks with named, categorised and coloured patches, and backups of
// whole units, all through the program's own bank model. Run at build time;
// the output is the same on every machine. Beside the files it writes a
// table of their MD5 digests, compiled into the program with them.
//
//     orvek_factory_generator <digest table> <output folder> <file name>...

#include "banks/model/ConstantTables.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstdlib>
#include <stdexcept>
#include <ctime>
#include <iostream>
#include <map>

namespace
{
// All INIT fills and part copies walk every slot up to this count.
constexpr int slotsPerBank = SlotSize::slotsPerBank;
constexpr int tarqaPatchBytes = SlotSize::tarqaFilePatch;
constexpr int mordaPatchBytes = SlotSize::mordaFilePatch;

// One named patch of the example banks.
struct Voice
{
    // Hashed as the Noise seed, so equal names give equal parameter bytes in both formats.
    const char* name;
    const char* tarqaCategory;   // entry of the Tarqatrone single list
    const char* mordaCategory;   // entry of the Mordatrone list
};

// 32 voices. fillExamples indexes them modulo voiceCount, but layers index them directly, so every
// upperVoice and lowerVoice must stay below 32. Each tarqaCategory must be in
// g_tarqaSingleCategories, or indexIn asserts and uses 0.
const Voice voices[] {
    { "Glass Horizon", "Pad", "Pad" },          { "Low Tide Sub", "Bass", "Bass" },
    { "Copper Brass", "Brass", "Brass" },       { "Silver Keys", "Keys", "Keys" },
    { "Night Arp", "Arp", "Arp" },              { "Dust Choir", "Vocal", "Vocal" },
    { "Tape Strings", "Strings", "Strings" },   { "Iron Lead", "Lead", "Lead" },
    { "Soft Tines", "E-piano", "E-piano" },     { "Rust Organ", "Organ", "Organ" },
    { "Pulse Runner", "Sequence", "Sequence" }, { "Dry Kit", "Drum", "Drum" },
    { "Wood Knock", "Perc", "Percussion" },     { "Comet Tail", "Fx", "Fx" },
    { "Far Drift", "Ambient", "Ambient" },      { "Chord Memory", "Chord", "Keys" },
    { "Growl Bass", "BassLead", "Bass Lead" },  { "Shuffle Gate", "Rhythmic", "Rhythmic" },
    { "Radio Ghost", "FxMusic", "Fx" },         { "Warm Fifths", "Pad", "Pad" },
    { "Rubber Bass", "Bass", "Bass" },          { "Bright Stack", "Lead", "Lead" },
    { "Plucked Wire", "Keys", "Plucked" },      { "Mallet Rain", "Perc", "Mallet" },
    { "Clav Funk", "Keys", "Clav" },            { "Slow Bloom", "Strings", "Strings" },
    { "Bell Garden", "Keys", "Mallet" },        { "Hollow Wind", "Ambient", "Ambient" },
    { "Saw Anthem", "Lead", "Lead" },           { "Deep Current", "Bass", "Bass" },
    { "Hymn Organ", "Organ", "Organ" },         { "Static Voices", "Vocal", "Vocal" },
};
constexpr int voiceCount = (int) std::size (voices);

// One multi of the example multi banks: its name, category and its two parts.
struct Layer
{
    const char* name;
    const char* tarqaCategory;   // entry of the Tarqatrone multi list
    const char* mordaCategory;
    int upperVoice, lowerVoice;
};

// 12 layers, taken modulo layerCount. Each tarqaCategory must be an entry of
// g_tarqaMultiCategories.
const Layer layers[] {
    { "Split Keys", "Keys", "Keys", 3, 1 },           { "Stacked Pad", "PadAnalg", "Pad", 0, 19 },
    { "Bass And Lead", "BassLead", "Bass Lead", 7, 20 }, { "Arp Over Pad", "ArpPad", "Arp", 4, 25 },
    { "Brass Section", "BrassSyn", "Brass", 2, 21 },  { "Choir Strings", "StrngPad", "Strings", 5, 6 },
    { "Drum And Bass", "Drum", "Drum", 11, 29 },      { "Ambient Bells", "Ambient", "Ambient", 26, 27 },
    { "Funk Clav Bass", "Clav", "Clav", 24, 16 },     { "Organ Layer", "Organ", "Organ", 9, 30 },
    { "Seq Split", "Sequence", "Sequence", 10, 17 },  { "Tine Pad", "E-piano", "E-piano", 8, 14 },
};
constexpr int layerCount = (int) std::size (layers);

// A small fixed pseudo-random source, so example parameters look like sound data and never change.
struct Noise
{
    // The seed is mixed before the first step, so close seeds such as similar name hashes start
    // far apart.
    explicit Noise (juce::uint32 seed) : state (seed * 2654435761u + 0x9e3779b9u) {}
    // The state advances by a multiply-add with unsigned wrap-around. The byte returned is bits 24
    // to 30, so it always lies between 0 and 127.
    uint8_t next() { state = state * 1664525u + 1013904223u; return (uint8_t) ((state >> 24) & 0x7f); }
    juce::uint32 state;
};

void putText (std::vector<uint8_t>& bytes, size_t offset, size_t fieldBytes, const juce::String& text)
{
    const auto utf8 = text.toStdString();
    // The whole field is zeroed first, so a short text leaves no old bytes behind it.
    std::fill (bytes.begin() + (long) offset, bytes.begin() + (long) (offset + fieldBytes), 0);
    // At most fieldBytes - 1 bytes are copied, so the field always ends in a zero. For example,
    // "Glass Horizon" (13 bytes) in a 17-byte field is followed by 4 zeros.
    std::copy_n (utf8.begin(), std::min (utf8.size(), fieldBytes - 1), bytes.begin() + (long) offset);
}

// Sound parameters past the name fields: INIT variants are flat, examples vary.
void putParameters (std::vector<uint8_t>& bytes, size_t from, int variant, bool isExample, juce::uint32 seed)
{
    Noise noise (seed);

    for (auto i = from; i < bytes.size(); ++i)
        bytes[i] = isExample ? noise.next() : (uint8_t) ((i % 32 == 0) ? 64 + variant : 0);
}

int indexIn (const juce::StringArray& list, const char* entry)
{
    const auto index = list.indexOf (entry);
    // A missing entry stops a debug build and falls back to index 0 otherwise.
    jassert (index >= 0);
    return juce::jmax (0, index);
}

std::vector<uint8_t> tarqaPatch (const juce::String& name, const char* category, int colour, int variant, bool isExample)
{
    std::vector<uint8_t> bytes ((size_t) tarqaPatchBytes);
    bytes[0] = 'T'; bytes[1] = 'Q'; bytes[2] = 2; bytes[3] = 0;
    // Parameters go from byte 24 on. The header, category (4), name (5 to 21), colour (22) and
    // byte 23 are set around them without overlap.
    putParameters (bytes, 24, variant, isExample, (juce::uint32) name.hashCode());
    bytes[4] = (uint8_t) indexIn (g_tarqaSingleCategories, category);
    putText (bytes, 5, 17, name);
    bytes[22] = (uint8_t) colour;
    bytes[23] = 0;
    return bytes;
}

std::vector<uint8_t> mordaPatch (const juce::String& name, const char* category, int colour, int variant, bool isExample)
{
    std::vector<uint8_t> bytes ((size_t) mordaPatchBytes);
    bytes[0] = 'M'; bytes[1] = 'D'; bytes[2] = 1; bytes[3] = 0;
    // Parameters go from byte 66 on. The three 20-byte text fields fill bytes 4 to 63, then byte
    // 64 is zero and byte 65 holds the colour.
    putParameters (bytes, 66, variant, isExample, (juce::uint32) name.hashCode());
    putText (bytes, 4, 20, name);
    putText (bytes, 24, 20, isExample ? "ORVEK Sound" : "");
    // Unlike the tarqa form, the category is stored as text, so INIT patches carry an empty one.
    putText (bytes, 44, 20, category);
    bytes[64] = 0;
    bytes[65] = (uint8_t) colour;
    return bytes;
}

std::vector<uint8_t> tarqaMultiRecord (const juce::String& name, const char* category, int colour)
{
    std::vector<uint8_t> bytes ((size_t) SlotSize::tarqaMulti);
    bytes[0] = 'M'; bytes[1] = 1;
    putText (bytes, 2, 17, name);
    bytes[19] = (uint8_t) indexIn (g_tarqaMultiCategories, category);
    bytes[20] = (uint8_t) colour;
    // From byte 21 on, every absolute offset divisible by 8 (the first is 24) holds 100 and the
    // rest hold 0.
    for (size_t i = 21; i < bytes.size(); ++i)
        bytes[i] = (uint8_t) (i % 8 == 0 ? 100 : 0);
    return bytes;
}

std::vector<uint8_t> mordaMultiRecord (const juce::String& name, const char* category, int colour, bool isExample)
{
    std::vector<uint8_t> bytes ((size_t) SlotSize::mordaMulti);
    bytes[0] = 'M'; bytes[1] = 'M'; bytes[2] = 1;
    putText (bytes, 4, 20, name);
    putText (bytes, 24, 20, isExample ? "ORVEK Sound" : "");
    putText (bytes, 44, 20, category);
    bytes[65] = (uint8_t) colour;
    // The same pattern from byte 66, so the first 100 lands at 72. Bytes 3 and 64 stay zero from
    // the vector's construction.
    for (size_t i = 66; i < bytes.size(); ++i)
        bytes[i] = (uint8_t) (i % 8 == 0 ? 100 : 0);
    return bytes;
}

// The colour of the n-th example: strong shades first, 1 to 32 round.
int exampleColour (int n)
{
    // The first 16 examples get the odd colours 1, 3 … 31, and the next 16 get the even ones: n =
    // 16 gives 1 + 33 % 32 = 2, and n = 31 gives 32. For n ≥ 0 the result always lies between 1
    // and 32.
    return 1 + (n * 2 + n / 16) % 32;
}

PatchExtension exampleExtension (int seed)
{
    PatchExtension extension;
    extension.extraLength = 52;
    // The block length counts 12 bytes ahead of the extra bytes: 12 + 52 = 64.
    extension.blockLength = 12 + extension.extraLength;
    extension.word1 = 1;
    extension.word2 = 0x20240101;
    extension.extra.reset (new uint8_t[extension.extraLength]);
    // Seeded with the bank's first voice number, so each example bank's extension bytes differ.
    Noise noise ((juce::uint32) seed);
    for (juce::uint32 i = 0; i < extension.extraLength; ++i)
        extension.extra[i] = noise.next();
    return extension;
}

//==============================================================================
// Banks. INIT variants: 0 single banks, 1 upper parts, 2 lower parts.

void fillInit (TarqaDat& bank, int variant, int fromSlot = 0)
{
    for (int slot = fromSlot; slot < slotsPerBank; ++slot)
    {
        // Every slot gets identical bytes: the tarqa form names the "Ambient" category, and the
        // morda form has none.
        const auto tarqa = tarqaPatch ("INIT", "Ambient", 0, variant, false);
        const auto morda = mordaPatch ("INIT", "", 0, variant, false);
        bank.setTarqaPatchData (slot, tarqa.data(), (int) tarqa.size());
        bank.setMordaPatchData (slot, morda.data(), (int) morda.size());
    }
}

void fillInit (MultiTarqaDat& bank, int fromSlot = 0)
{
    // getPart (false) is the upper part and gets variant 1; the lower part gets variant 2, so the
    // two parts' INIT patches differ.
    fillInit (*bank.getPart (false), 1, fromSlot);
    fillInit (*bank.getPart (true), 2, fromSlot);

    for (int slot = fromSlot; slot < slotsPerBank; ++slot)
    {
        const auto tarqa = tarqaMultiRecord ("INIT MULTI", "Ambient", 0);
        const auto morda = mordaMultiRecord ("INIT MULTI", "", 0, false);
        bank.setTarqaMultiData (slot, tarqa.data(), (int) tarqa.size());
        bank.setMordaMultiData (slot, morda.data(), (int) morda.size());
    }
}

// Eight example patches from the voice list, starting at voice number first.
void fillExamples (TarqaDat& bank, int first)
{
    // Only slots 0 to 7 are written here; callers fill or leave the rest.
    for (int slot = 0; slot < 8; ++slot)
    {
        // With 32 voices, banks from first = 32 onwards reuse voices 0 to 31. Their colours still
        // differ because exampleColour gets the unwrapped number: first = 32 gives colour 3, not
        // 1.
        const auto& voice = voices[(first + slot) % voiceCount];
        const auto colour = exampleColour (first + slot);
        const auto tarqa = tarqaPatch (voice.name, voice.tarqaCategory, colour, 0, true);
        const auto morda = mordaPatch (voice.name, voice.mordaCategory, colour, 0, true);
        bank.setTarqaPatchData (slot, tarqa.data(), (int) tarqa.size());
        bank.setMordaPatchData (slot, morda.data(), (int) morda.size());

        // Some instrument patches carry an extension block; one per bank keeps that path in use.
        if (slot == 3)
        {
            const auto extension = exampleExtension (first);
            bank.setPatchExtension (slot, &extension);
        }
    }
}

// Eight example multis from the layer list, starting at layer number first.
void fillExamples (MultiTarqaDat& bank, int first)
{
    for (int slot = 0; slot < 8; ++slot)
    {
        // For M2 (first 6), slots 6 and 7 wrap round to layers 0 and 1.
        const auto& layer = layers[(first + slot) % layerCount];
        const auto& upper = voices[layer.upperVoice];
        const auto& lower = voices[layer.lowerVoice];
        // The offset of 5 starts multi colours elsewhere than single ones: M1's slot 0 is n = 5,
        // colour 11.
        const auto colour = exampleColour (first + slot + 5);

        // slot is captured by value, so both parts land in the same slot as their multi record.
        auto setPart = [slot] (TarqaDat& part, const Voice& voice, int partColour)
        {
            const auto tarqa = tarqaPatch (voice.name, voice.tarqaCategory, partColour, 0, true);
            const auto morda = mordaPatch (voice.name, voice.mordaCategory, partColour, 0, true);
            part.setTarqaPatchData (slot, tarqa.data(), (int) tarqa.size());
            part.setMordaPatchData (slot, morda.data(), (int) morda.size());
        };

        setPart (*bank.getPart (false), upper, colour);
        setPart (*bank.getPart (true), lower, colour);

        const auto tarqa = tarqaMultiRecord (layer.name, layer.tarqaCategory, colour);
        const auto morda = mordaMultiRecord (layer.name, layer.mordaCategory, colour, true);
        bank.setTarqaMultiData (slot, tarqa.data(), (int) tarqa.size());
        bank.setMordaMultiData (slot, morda.data(), (int) morda.size());
    }
}

// Copies one line's part bank of a multi bank into a single bank of its own.
void copyPart (MultiTarqaDat& multis, bool lower, TarqaDat& single)
{
    auto& part = *multis.getPart (lower);

    for (int slot = 0; slot < slotsPerBank; ++slot)
    {
        std::vector<uint8_t> buffer ((size_t) SlotSize::mordaPatch);

        // A slot is copied only when the part returns data for it, so an empty slot leaves the
        // single bank's slot as constructed.
        if (const auto length = part.getTarqaPatchData (slot, buffer.data()); length > 0)
            single.setTarqaPatchData (slot, buffer.data(), length);

        if (const auto length = part.getMordaPatchData (slot, buffer.data()); length > 0)
            single.setMordaPatchData (slot, buffer.data(), length);

        PatchExtension extension;
        if (part.getPatchExtension (slot, &extension) > 0)
            single.setPatchExtension (slot, &extension);
    }
}

//==============================================================================
// File forms.

juce::Time fixedTime()
{
    // Built in local time, which main pins to UTC, so every run gives the same entry times.
    return juce::Time (2024, 0, 1, 0, 0, 0, 0, true);
}

// The same entries, deflated: our own writer stores them, so a factory file
// saved again by the program never has the bytes (and digest) of the original.
juce::MemoryBlock deflatedCopy (const juce::MemoryBlock& storedZip)
{
    // The input stream reads storedZip in place and is owned by the ZipFile (true); storedZip
    // outlives it as this call's parameter.
    juce::ZipFile source (new juce::MemoryInputStream (storedZip, false), true);
    juce::ZipFile::Builder builder;

    for (int i = 0; i < source.getNumEntries(); ++i)
    {
        const auto* entry = source.getEntry (i);
        std::unique_ptr<juce::InputStream> stream (source.createStreamForEntry (i));
        juce::MemoryBlock content;

        // A short or failed read throws. main catches it, prints it and stops as for an undefined
        // file.
        if (stream == nullptr || stream->readIntoMemoryBlock (content) != (size_t) entry->uncompressedSize)
            throw std::runtime_error ("cannot read back entry " + entry->filename.toStdString());

        // Level 9 with one fixed time for every entry, whatever time the stored entry had.
        builder.addEntry (new juce::MemoryInputStream (std::move (content)), 9, entry->filename, fixedTime());
    }

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock zipOf (const std::function<void (juce::ZipFile::Builder&)>& addEntries)
{
    juce::ZipFile::Builder builder;
    addEntries (builder);
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    // Entries are first written stored (addBytes uses level 0), then rewritten deflated by
    // deflatedCopy.
    return deflatedCopy (out.getMemoryBlock());
}

void addBytes (juce::ZipFile::Builder& builder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    // The bytes are copied into the stream (true); the zero time is replaced by fixedTime in
    // deflatedCopy.
    builder.addEntry (new juce::MemoryInputStream (bytes, true), 0, name, juce::Time (0));
}

juce::MemoryBlock mordaFile (TarqaDat& bank, uint8_t factoryFlag)
{
    // The flag is written into the bank itself: 1 for a standalone factory file, 0 for a bank
    // inside a backup.
    bank.factoryFlag = factoryFlag;
    juce::MemoryOutputStream out;
    bank.writeMordaBank (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock mordaFile (MultiTarqaDat& bank, uint8_t factoryFlag)
{
    bank.factoryFlag = factoryFlag;
    juce::MemoryOutputStream out;
    bank.writeMordaBank (out);
    return out.getMemoryBlock();
}

// A whole unit: eight full single banks A-H and the five multi banks M1-M5.
struct Unit
{
    std::vector<std::unique_ptr<TarqaDat>> banks;
    std::vector<std::unique_ptr<MultiTarqaDat>> multis;
};

Unit initUnit()
{
    Unit unit;
    // All eight single banks are INIT variant 0, and all five multi banks are INIT.
    for (int i = 0; i < 8; ++i)
    {
        unit.banks.push_back (std::make_unique<TarqaDat>());
        fillInit (*unit.banks.back(), 0);
    }
    for (int i = 0; i < 5; ++i)
    {
        unit.multis.push_back (std::make_unique<MultiTarqaDat>());
        fillInit (*unit.multis.back());
    }
    return unit;
}

// The factory state: example patches at the front of every bank, INIT behind them.
Unit factoryUnit (int singleExampleBanks)
{
    Unit unit;
    for (int i = 0; i < 8; ++i)
    {
        unit.banks.push_back (std::make_unique<TarqaDat>());
        // Example banks get eight voices starting at i * 8, and INIT from slot 8. With 8 example
        // banks, E to H (i = 4 gives first 32) wrap round to voices 0 to 31.
        if (i < singleExampleBanks)
            fillExamples (*unit.banks.back(), i * 8);
        fillInit (*unit.banks.back(), 0, i < singleExampleBanks ? 8 : 0);
    }
    for (int i = 0; i < 5; ++i)
    {
        unit.multis.push_back (std::make_unique<MultiTarqaDat>());
        // Only M1 and M2 carry examples, with the same first layers (0 and 6) as multiBank gives
        // them.
        if (i < 2)
            fillExamples (*unit.multis.back(), i * 6);
        fillInit (*unit.multis.back(), i < 2 ? 8 : 0);
    }
    return unit;
}

const char* const timestamp = "2024-01-01T00:00:00.000+00:00";

juce::MemoryBlock tarqaBackup (Unit& unit)
{
    return zipOf ([&unit] (juce::ZipFile::Builder& builder)
    {
        // Each single bank's entries sit under its own folder: i = 2 gives the prefix "C/".
        for (int i = 0; i < 8; ++i)
            unit.banks[(size_t) i]->addZipEntries (builder, juce::String::charToString ((juce::juce_wchar) ('A' + i)) + "/");
        for (int i = 1; i <= 5; ++i)
            unit.multis[(size_t) i - 1]->addZipEntries (builder, "M" + juce::String (i) + "/");
        addBytes (builder, "timestamp", juce::MemoryBlock (timestamp, std::strlen (timestamp)));
    });
}

juce::MemoryBlock mordaBackup (Unit& unit)
{
    return zipOf ([&unit] (juce::ZipFile::Builder& builder)
    {
        // Each bank here is one entry named A to H or M1 to M5, holding writeMordaBank's bytes
        // with factoryFlag 0.
        for (int i = 0; i < 8; ++i)
            addBytes (builder, juce::String::charToString ((juce::juce_wchar) ('A' + i)), mordaFile (*unit.banks[(size_t) i], 0));
        for (int i = 1; i <= 5; ++i)
            addBytes (builder, "M" + juce::String (i), mordaFile (*unit.multis[(size_t) i - 1], 0));
        addBytes (builder, "timestamp", juce::MemoryBlock (timestamp, std::strlen (timestamp)));
    });
}

juce::MemoryBlock tarqaFile (TarqaDat& bank)
{
    // An empty prefix puts the bank's entries at the zip's root.
    return zipOf ([&bank] (juce::ZipFile::Builder& builder) { bank.addZipEntries (builder, {}); });
}

juce::MemoryBlock tarqaFile (MultiTarqaDat& bank)
{
    return zipOf ([&bank] (juce::ZipFile::Builder& builder) { bank.addZipEntries (builder, {}); });
}

//==============================================================================
// Which content each file name carries.

std::unique_ptr<TarqaDat> singleBank (const juce::String& stem)
{
    auto bank = std::make_unique<TarqaDat>();
    // A name's position picks the first voice: "C" is index 2, so voices 16 to 23.
    const juce::StringArray exampleBanks { "A", "B", "C", "D", "E", "Vessic", "Galdrimoor", "Pellistrand" };

    if (stem.startsWith ("Single INIT Bank"))
        fillInit (*bank, 0);
    else if (stem.startsWith ("Single Factory Bank "))
    {
        // The bank name runs to the next space or the end: "Single Factory Bank B Extra" gives
        // "B". An unlisted name returns null, so makeFile fails.
        const auto which = stem.fromFirstOccurrenceOf ("Single Factory Bank ", false, false).upToFirstOccurrenceOf (" ", false, false);
        const auto index = exampleBanks.indexOf (which);
        if (index < 0)
            return nullptr;
        fillExamples (*bank, index * 8);
    }
    else
        return nullptr;

    return bank;
}

std::unique_ptr<MultiTarqaDat> multiBank (const juce::String& stem)
{
    auto bank = std::make_unique<MultiTarqaDat>();

    if (stem.startsWith ("Multi INIT Bank"))
        fillInit (*bank);
    else if (stem.startsWith ("Multi Factory Bank M1"))
        fillExamples (*bank, 0);
    else if (stem.startsWith ("Multi Factory Bank M2"))
        fillExamples (*bank, 6);
    else
        return nullptr;

    return bank;
}

// A part bank file ("...-U" / "...-L") holds the upper or lower parts of its multi bank.
std::unique_ptr<TarqaDat> partBank (const juce::String& stem)
{
    // "Multi Factory Bank M1-L" drops "-L", so the whole M1 multi bank is built and only its lower
    // part is copied out.
    const auto lower = stem.endsWith ("-L");
    auto multis = multiBank (stem.dropLastCharacters (2));
    if (multis == nullptr)
        return nullptr;

    auto bank = std::make_unique<TarqaDat>();
    copyPart (*multis, lower, *bank);
    return bank;
}

std::unique_ptr<TarqaDat> singleOrPartBank (const juce::String& stem)
{
    return (stem.endsWith ("-U") || stem.endsWith ("-L")) ? partBank (stem) : singleBank (stem);
}

bool makeFile (const juce::String& name, juce::MemoryBlock& out)
{
    // The split is at the last dot: "Travel.tarqa" gives stem "Travel" and extension "tarqa".
    const auto stem = name.upToLastOccurrenceOf (".", false, false);
    const auto extension = name.fromLastOccurrenceOf (".", false, false);

    if (extension == "tarqa" || extension == "Mordatrone")
    {
        auto bank = singleOrPartBank (stem);
        if (bank == nullptr)
            return false;
        // The tarqa extension gives a zip of the bank's entries; the other gives the morda bytes
        // with factoryFlag 1.
        out = extension == "tarqa" ? tarqaFile (*bank) : mordaFile (*bank, 1);
        return true;
    }

    if (extension == "tarqamulti" || extension == "Mordatronemulti")
    {
        auto bank = multiBank (stem);
        if (bank == nullptr)
            return false;
        out = extension == "tarqamulti" ? tarqaFile (*bank) : mordaFile (*bank, 1);
        return true;
    }

    if (extension == "tarqabackup" || extension == "tarqaztrbackup" || extension == "Mordatronebackup")
    {
        // A stem containing "INIT" gives an all-INIT unit. Otherwise morda backups carry 4 example
        // banks and both tarqa backup extensions carry 8, with the same content for either.
        auto unit = stem.contains ("INIT") ? initUnit() : factoryUnit (extension == "Mordatronebackup" ? 4 : 8);
        out = extension == "Mordatronebackup" ? mordaBackup (unit) : tarqaBackup (unit);
        return true;
    }

    return false;
}
} // namespace

// The tool writes the factory files, so it carries none of them.
const void* findEmbeddedFactoryFile (const juce::String&, int& size)
{
    // Both functions report no file: size 0 and a null pointer.
    size = 0;
    return nullptr;
}

const char* findEmbeddedFactoryDigest (const juce::String&)
{
    return nullptr;
}

int main (int argc, char** argv)
{
    // Zip entry times are kept in local time: pin the zone so every build writes the same bytes.
    setenv ("TZ", "UTC", 1);
    // Applies the new TZ at once, before any time is converted.
    tzset();

    // Needs at least one file name after the two paths; a usage error exits with 2, unlike the
    // content errors (1).
    if (argc < 4)
    {
        std::cerr << "usage: orvek_factory_generator <digest table> <output folder> <file name>...\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Relative arguments are resolved against the working directory. Only the output folder is
    // created; the table's folder must exist.
    const auto digestTable = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const juce::File folder (cwd.getChildFile (juce::String::fromUTF8 (argv[2])));
    folder.createDirectory();

    // The program reads each file's digest from this table instead of hashing
    // its embedded bytes at every start.
    juce::String digests;

    // Files are made in argument order. The first failure exits with 1 before the table is
    // written, so the old table stays as it was.
    for (int i = 3; i < argc; ++i)
    {
        const auto name = juce::String::fromUTF8 (argv[i]);
        juce::MemoryBlock bytes;
        bool made = false;

        try
        {
            // An exception leaves made false, so a failed read-back also ends in the "no factory
            // content" message.
            made = makeFile (name, bytes);
        }
        catch (const std::exception& e)
        {
            std::cerr << e.what() << "\n";
        }

        if (! made)
        {
            std::cerr << "no factory content is defined for \"" << name << "\"\n";
            return 1;
        }

        if (bytes.isEmpty())
        {
            std::cerr << "the bank writers produced nothing for \"" << name << "\"\n";
            return 1;
        }

        // The name is written into a C string literal in the table, which EmbeddedFactoryFiles
        // includes into its digests array; a quote or backslash would break that literal.
        if (name.containsAnyOf ("\"\\"))
        {
            std::cerr << "a factory file name cannot hold a quote or a backslash: " << name << "\n";
            return 1;
        }

        // One initialiser line per file, with the MD5 of the exact bytes. It is added before the
        // unchanged check, so the table lists every file, written or not.
        digests << "{ \"" << name << "\", \"" << juce::MD5 (bytes).toHexString() << "\" },\n";

        const auto file = folder.getChildFile (name);

        // Unchanged files keep their time, so the embedding step does not run again for nothing.
        juce::MemoryBlock existing;
        // Whole contents are compared, so a file differing in any byte is rewritten.
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
            continue;

        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    // Rewritten only when it changes, so the table's user is not compiled again for nothing.
    if (digestTable.loadFileAsString() != digests && ! digestTable.replaceWithText (digests))
    {
        std::cerr << "cannot write " << digestTable.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
