/*
 * Defines the shared constant tables: the colour palette, the category lists, the line tags, the
 * factory-file tables and the firmware extensions, all built during static initialisation. Colour
 * numbers 1..32 map to palette entries 0..31 and are turned into ARGB by parsing the entry's text.
 * makeFactoryTable builds each factory table from embedded bytes and their build-time digests. The
 * digest list is then derived from the bank table. Because objects in one file are initialised in
 * the order they are defined, the tables must stay above the list that reads them.
 */
#include "banks/model/ConstantTables.h"

const juce::StringArray g_colourPalette {
    "0xffc10000", "0xffff6666", "0xffED4A24", "0xffFF6D5A", "0xffFF7300", "0xffFF9852", "0xffFFBC00", "0xffFFD576",
    "0xffFFF100", "0xffFFF364", "0xff8CDD0E", "0xffC0DB61", "0xff00AA45", "0xff5FC95F", "0xff00DBA1", "0xff76E2C0",
    "0xff00EDFF", "0xff95EFEF", "0xff0098ED", "0xff72B8E8", "0xff0042E5", "0xff6A80EF", "0xff5523C1", "0xff897CCE",
    "0xff8700C6", "0xffC187F9", "0xffDB00A2", "0xffE561CC", "0xffEA1B6F", "0xffF476A9", "0xff9FA0A0", "0xffC9CACA"
};

// For example, 0 gives false, 1 and 32 give true, and 33 gives false.
bool hasColour (int colourNumber)
{
    // A literal bound, so the answer holds before the palette itself is built.
    return colourNumber >= 1 && colourNumber <= 32;
}

juce::uint32 colourArgbForNumber (int colourNumber)
{
    // Rejected numbers return 0 (no colour) without indexing the palette; colour number 1 reads
    // entry 0.
    if (! hasColour (colourNumber))
        return 0;

    // Read as the framework's colour-from-string reads the palette texts.
    return juce::CharacterFunctions::HexParser<juce::uint32>::parse (g_colourPalette[colourNumber - 1].getCharPointer());
}

const juce::StringArray g_tarqaSingleCategories {
    "Ambient", "Arp", "Bass", "BassLead", "Brass", "Chord", "Drum", "E-piano", "Fx", "FxMusic",
    "Keys", "Lead", "Organ", "Pad", "Perc", "Rhythmic", "Sequence", "Strings", "Vocal"
};

const juce::StringArray g_tarqaMultiCategories {
    "Ambient", "ArpPad", "ArpBass", "ArpFx", "Bass", "BassAnlg", "BassDark", "BassFM", "BassLead",
    "BrassSyn", "BrassSlo", "BrasStab", "ChordArp", "ChordHit", "ChordPad", "Clav", "Drum", "E-piano",
    "Fx", "FxMusic", "Keys", "Lead", "LeadAnlg", "LeadDigi", "Modular", "Organ", "PadAnalg", "PadDigi",
    "PercNoiz", "PercPtch", "Plucked", "Rhythmic", "Sequence", "Stringed", "StrngPad", "Vocal"
};

const juce::StringArray g_mordaCategories {
    "Ambient", "Arp", "Bass", "Bass Lead", "Brass", "Clav", "Drum", "E-piano", "Fx", "Keys",
    "Lead", "Mallet", "Organ", "Pad", "Percussion", "Plucked", "Rhythmic", "Sequence", "Strings", "Vocal"
};

// The morda flag wins: (true, true) and (false, true) both give the Mordatrone list, so multi only
// chooses between the two Tarqa lists.
const juce::StringArray& getCategoryList (bool multi, bool morda)
{
    if (morda)
        return g_mordaCategories;

    return multi ? g_tarqaMultiCategories : g_tarqaSingleCategories;
}

const char* const g_tarqaLineTag = "TARQATRONE";
const char* const g_mordaLineTag = "MORDATRONE";

//==============================================================================
// findEmbeddedFactoryFile lives with the embedded files (resources/factory), so
// the tool that writes them can use the bank model before they exist.

namespace
{
// Makes exactly one record per given name, in the given order, whether or not the build holds that
// file, so each table's size and positions stay fixed.
std::vector<FactoryFileRecord> makeFactoryTable (std::initializer_list<const char*> fileNames)
{
    std::vector<FactoryFileRecord> table;

    for (auto* fileName : fileNames)
    {
        FactoryFileRecord record;
        record.fileName = fileName;
        // findEmbeddedFactoryFile fills record.size through its reference parameter.
        record.data = findEmbeddedFactoryFile (record.fileName, record.size);
        const auto* digest = findEmbeddedFactoryDigest (record.fileName);

        // Hashing these megabytes here would cost every start and keep them all in memory.
        if (record.data != nullptr && record.size > 0 && digest != nullptr)
        {
            record.md5 = digest;
        }
        else
        {
            // Bytes without a build-time digest are discarded too, so a record either has data,
            // size and md5 together or has none of them; md5 then stays empty.
            record.data = nullptr;
            record.size = 0;
        }

        table.push_back (record);
    }

    return table;
}

// The names' order here is the table's order and the position each entry keeps.
const std::vector<FactoryFileRecord> tarqaFactoryBanks = makeFactoryTable ({
    "Single Factory Bank A 2.0.tarqa",
    "Single Factory Bank B 2.0.tarqa",
    "Single Factory Bank C 2.0.tarqa",
    "Single Factory Bank D 2.0.tarqa",
    "Single Factory Bank E 2.0.tarqa",
    "Single Factory Bank Vessic.tarqa",
    "Single Factory Bank Galdrimoor.tarqa",
    "Single Factory Bank Pellistrand.tarqa",
    "Single INIT Bank.tarqa",
    "Multi Factory Bank M1-U.tarqa",
    "Multi Factory Bank M1-L.tarqa",
    "Multi Factory Bank M2-U.tarqa",
    "Multi Factory Bank M2-L.tarqa",
    "Multi INIT Bank-U.tarqa",
    "Multi INIT Bank-L.tarqa",
    "Multi Factory Bank M1.tarqamulti",
    "Multi Factory Bank M2.tarqamulti",
    "Multi INIT Bank.tarqamulti"
});

const std::vector<FactoryFileRecord> tarqaFactoryBackups = makeFactoryTable ({
    "Pramvale Brovane Corvelle All INIT Wipeout.tarqabackup",
    "Pramvale Brovane Corvelle Factory Restore.tarqabackup",
    "Zentar All INIT Wipeout.tarqaztrbackup",
    "Zentar Factory Restore.tarqaztrbackup"
});

const std::vector<FactoryFileRecord> mordaFactoryBanks = makeFactoryTable ({
    "Single Factory Bank A.Mordatrone",
    "Single Factory Bank B.Mordatrone",
    "Single Factory Bank C.Mordatrone",
    "Single Factory Bank D.Mordatrone",
    "Single INIT Bank.Mordatrone",
    "Multi Factory Bank M1-L.Mordatrone",
    "Multi Factory Bank M1-U.Mordatrone",
    "Multi Factory Bank M2-L.Mordatrone",
    "Multi Factory Bank M2-U.Mordatrone",
    "Multi INIT Bank-L.Mordatrone",
    "Multi INIT Bank-U.Mordatrone",
    "Multi Factory Bank M1.Mordatronemulti",
    "Multi Factory Bank M2.Mordatronemulti",
    "Multi INIT Bank.Mordatronemulti"
});

const std::vector<FactoryFileRecord> mordaFactoryBackups = makeFactoryTable ({
    "MT All INIT Wipeout.Mordatronebackup",
    "MT Factory Restore.Mordatronebackup"
});

// Missing records add their empty md5 as well, so the list has one entry per bank record; this is
// why isFactoryDigest rejects an empty text first.
juce::StringArray makeDigestList (const std::vector<FactoryFileRecord>& banks)
{
    juce::StringArray digests;

    for (auto& record : banks)
        digests.add (record.md5);

    return digests;
}

// Must be defined after tarqaFactoryBanks, whose contents it reads during initialisation.
const juce::StringArray tarqaFactoryDigests = makeDigestList (tarqaFactoryBanks);
}

// Bound to objects of this file, so they are valid from the start; the tables
// themselves are filled in this file's order above.
const std::vector<FactoryFileRecord>& g_tarqaFactoryBanks = tarqaFactoryBanks;
const std::vector<FactoryFileRecord>& g_tarqaFactoryBackups = tarqaFactoryBackups;
const std::vector<FactoryFileRecord>& g_mordaFactoryBanks = mordaFactoryBanks;
const std::vector<FactoryFileRecord>& g_mordaFactoryBackups = mordaFactoryBackups;
const juce::StringArray& g_tarqaFactoryDigests = tarqaFactoryDigests;

bool isFactoryDigest (const juce::String& md5Hex)
{
    // A record without content has no digest; an empty text must never mark a bank.
    if (md5Hex.isEmpty())
        return false;

    // The comparison ignores no case and the stored digests are lowercase, so the uppercase form
    // of a stored digest gives false.
    return g_tarqaFactoryDigests.contains (md5Hex, false);
}

// Extensions are held without a leading dot.
const juce::StringArray g_firmwareExtensions { "dat" };
const juce::StringArray g_mordaFirmwareExtensions { "firmware", "system" };
