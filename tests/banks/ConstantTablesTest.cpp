/*
 * Checks the shared constant tables: the colour palette and its lookup, the three category lists
 * and how one is chosen, the names and order of the factory bank and backup tables, and the
 * factory digests. The digest test compares each digest with the MD5 of the embedded bytes and
 * checks that only digests from the Tarqatrone bank table count as factory digests. Each test
 * reads the tables directly and depends on no other test.
 */
#include "banks/model/ConstantTables.h"

#include <juce_cryptography/juce_cryptography.h>
#include <gtest/gtest.h>

TEST (ConstantTables, ColourNumbersOutsideThePaletteHaveNoColour)
{
    // The palette holds 32 entries, which fixes the valid colour numbers at 1 to 32.
    EXPECT_EQ (g_colourPalette.size(), 32);
    EXPECT_EQ (colourArgbForNumber (1), 0xffc10000u);
    EXPECT_EQ (colourArgbForNumber (32), 0xffc9cacau);
    EXPECT_EQ (colourArgbForNumber (13), 0xff00aa45u);

    // Colour numbers come from files and the instrument: anything but 1..32 is no colour.
    for (int number : { 0, 33, 255, 256, 65535, -1 })
    {
        // Zero, values just past the palette, wide values and negatives must all give no colour
        // and an ARGB of zero.
        EXPECT_FALSE (hasColour (number)) << number;
        EXPECT_EQ (colourArgbForNumber (number), 0u) << number;
    }

    // Every number in range has a colour whose top byte, the alpha, is 0xff.
    for (int number = 1; number <= 32; ++number)
        EXPECT_TRUE (hasColour (number) && (colourArgbForNumber (number) >> 24) == 0xffu) << number;
}

TEST (ConstantTables, CategoryListsAndTheirChoice)
{
    EXPECT_EQ (g_tarqaSingleCategories.size(), 19);
    EXPECT_EQ (g_tarqaMultiCategories.size(), 36);
    EXPECT_EQ (g_mordaCategories.size(), 20);
    EXPECT_EQ (g_tarqaSingleCategories[13], "Pad");
    EXPECT_EQ (g_tarqaMultiCategories[35], "Vocal");
    EXPECT_EQ (g_mordaCategories[3], "Bass Lead");

    // Addresses are compared, so getCategoryList must return the tables themselves rather than
    // copies.
    EXPECT_EQ (&getCategoryList (false, false), &g_tarqaSingleCategories);
    EXPECT_EQ (&getCategoryList (true, false), &g_tarqaMultiCategories);
    EXPECT_EQ (&getCategoryList (false, true), &g_mordaCategories);
    // The second flag takes priority: with it set, the Mordatrone list comes back whatever the
    // first flag says.
    EXPECT_EQ (&getCategoryList (true, true), &g_mordaCategories);
}

TEST (ConstantTables, FactoryTablesKeepTheirNamesAndOrder)
{
    // ASSERT rather than EXPECT, so the fixed indexes used below are known to be in range.
    ASSERT_EQ (g_tarqaFactoryBanks.size(), 18u);
    ASSERT_EQ (g_tarqaFactoryBackups.size(), 4u);
    ASSERT_EQ (g_mordaFactoryBanks.size(), 14u);
    ASSERT_EQ (g_mordaFactoryBackups.size(), 2u);

    EXPECT_EQ (g_tarqaFactoryBanks.front().fileName, "Single Factory Bank A 2.0.tarqa");
    EXPECT_EQ (g_tarqaFactoryBanks[8].fileName, "Single INIT Bank.tarqa");
    EXPECT_EQ (g_tarqaFactoryBanks[13].fileName, "Multi INIT Bank-U.tarqa");
    EXPECT_EQ (g_tarqaFactoryBanks[14].fileName, "Multi INIT Bank-L.tarqa");
    EXPECT_EQ (g_tarqaFactoryBanks.back().fileName, "Multi INIT Bank.tarqamulti");
    EXPECT_EQ (g_tarqaFactoryBackups[3].fileName, "Zentar Factory Restore.tarqaztrbackup");
    EXPECT_EQ (g_mordaFactoryBanks[5].fileName, "Multi Factory Bank M1-L.Mordatrone");
    EXPECT_EQ (g_mordaFactoryBanks.back().fileName, "Multi INIT Bank.Mordatronemulti");
    EXPECT_EQ (g_mordaFactoryBackups[0].fileName, "MT All INIT Wipeout.Mordatronebackup");
}

// Holds whether or not the build embeds factory content: every digest is the
// lowercase MD5 of its record's bytes, and only bank digests mark a factory bank.
TEST (ConstantTables, FactoryDigestsComeFromTheEmbeddedBytes)
{
    // There is one digest per Tarqatrone factory bank, so the digest at index i belongs to the
    // bank at index i.
    ASSERT_EQ (g_tarqaFactoryDigests.size(), 18);

    for (size_t i = 0; i < g_tarqaFactoryBanks.size(); ++i)
    {
        const auto& record = g_tarqaFactoryBanks[i];
        EXPECT_EQ (g_tarqaFactoryDigests[(int) i], record.md5);

        // A record without embedded bytes must have a size of zero and an empty digest, and it is
        // not checked any further.
        if (record.data == nullptr)
        {
            EXPECT_EQ (record.size, 0);
            EXPECT_TRUE (record.md5.isEmpty());
            continue;
        }

        // Digests are JUCE's lowercase hex MD5 of exactly size bytes.
        EXPECT_EQ (record.md5, juce::MD5 (record.data, (size_t) record.size).toHexString());
        EXPECT_TRUE (isFactoryDigest (record.md5)) << record.fileName;
        // The match is case-sensitive, so the uppercase form of a real digest is not recognised.
        EXPECT_FALSE (isFactoryDigest (record.md5.toUpperCase())) << record.fileName;
    }

    // A digest from a backup or from any Mordatrone table must never be taken for a factory bank.
    for (auto* table : { &g_tarqaFactoryBackups, &g_mordaFactoryBanks, &g_mordaFactoryBackups })
    {
        for (auto& record : *table)
        {
            if (record.md5.isNotEmpty())
            {
                EXPECT_FALSE (isFactoryDigest (record.md5)) << record.fileName;
            }
        }
    }
}

TEST (ConstantTables, NoTextWithoutContentIsAFactoryDigest)
{
    // Neither an empty string nor the MD5 of no data may match a factory digest.
    EXPECT_FALSE (isFactoryDigest ({}));
    EXPECT_FALSE (isFactoryDigest (juce::MD5().toHexString()));
    EXPECT_FALSE (isFactoryDigest (juce::MD5 (juce::MemoryBlock()).toHexString()));
}
