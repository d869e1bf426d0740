#include "BankFileTestSupport.h"

#include "banks/files/FavFile.h"
#include "banks/files/GuardedXml.h"
#include "banks/files/SettingsStore.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/ZipHelpers.h"
#include "tests/support/HostileFiles.h"

using namespace banktest;

namespace
{
    using hostile::nestedXml;

    constexpr int hostileDepth = 30000;
}

TEST (HostileXml, NestingIsMeasuredBeforeParsing)
{
    struct Case { const char* text; int depth; bool accepted; };
    const Case cases[] {
        { "<list><patch id=\"0x0001\"/></list>", 2, true },
        { "<list><patch id=\"0x0001\"/></list>", 1, false },
        { "<?xml version=\"1.0\"?>\r\n<list>\r\n  <patch id=\"a>b/\"/>\r\n</list>", 2, true },
        { "<list><!-- <a><b><c> --><![CDATA[<a><b>]]></list>", 1, true },
        { "<list><patch><x/></patch></list>", 2, false },
        { "<Config a=\"1\"/>", 1, true },
        { "<!DOCTYPE list [<!ENTITY e \"x\">]><list/>", 5, false },
        { "<list><patch", 5, false },            // a tag that never closes
        { "<list><!-- never closed", 5, false },
        { "</list><list>", 5, false },
        { "", 1, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GuardedXml::nestingWithin (c.text, std::strlen (c.text), c.depth), c.accepted) << c.text;

    const auto deep = nestedXml (hostileDepth);
    EXPECT_FALSE (GuardedXml::nestingWithin (deep.toRawUTF8(), deep.getNumBytesAsUTF8(), 64));
    EXPECT_EQ (GuardedXml::parse (deep, GuardedXml::listDepth), nullptr);
    EXPECT_NE (GuardedXml::parse ("<list><patch/></list>", GuardedXml::listDepth), nullptr);
}

TEST (HostileXml, DeepFavouritesAreRefusedAsTextAndInsideABackup)
{
    FavFile favourites;
    favourites.ids = { 7 };
    EXPECT_FALSE (favourites.loadFromXml ("<list>" + nestedXml (hostileDepth, "patch") + "</list>"));
    EXPECT_TRUE (favourites.ids.empty());

    for (bool morda : { false, true })
    {
        SCOPED_TRACE (morda ? "Mordatrone" : "Tarqatrone");
        ScopedLine line (morda);
        TempFolder temp;
        juce::ZipFile::Builder builder;
        addZipTextEntry (builder, {}, BackupFormat::favouritesEntry, nestedXml (hostileDepth));
        addZipTextEntry (builder, {}, BackupFormat::timestampEntry, "2025-01-01T12:00:00.000+08:00");
        const auto file = temp / "deep.backup";
        const auto archive = archiveOf (builder);
        file.replaceWithData (archive.getData(), archive.getSize());

        auto image = std::make_unique<UnitBackupImage>();
        EXPECT_FALSE (image->load (file.getFullPathName()));
        EXPECT_TRUE (image->favourites.ids.empty());
    }
}

TEST (HostileXml, DeepSettingsFileLeavesTheDefaults)
{
    resetSettings();
    const auto file = getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& text : { "<Config lastSizeFactor=\"80\">" + nestedXml (hostileDepth) + "</Config>",
                              juce::String ("<Config lastSizeFactor=\"80\"><x/></Config>") })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        loadSettings();
        EXPECT_EQ (getLastSizeFactor(), -1);
    }

    ASSERT_TRUE (file.replaceWithText ("<Config lastSizeFactor=\"80\"/>"));
    loadSettings();
    EXPECT_EQ (getLastSizeFactor(), 80);

    file.getParentDirectory().deleteRecursively();
    resetSettings();
}

TEST (HostileXml, DeepPatchListOfABankFileIsNeverParsed)
{
    // list.xml is an index for other tools: the bank's patches load whatever it holds.
    ScopedLine line (false);
    TempFolder temp;
    juce::ZipFile::Builder builder;
    const auto patch = tarqaPatch (3, "Kept");
    addZipEntry ({}, "03Kept.patch", (int) patch.size(), builder, patch.data());
    addZipTextEntry (builder, {}, "list.xml", nestedXml (hostileDepth));
    const auto file = temp / "deep.tarqa";
    const auto archive = archiveOf (builder);
    file.replaceWithData (archive.getData(), archive.getSize());

    auto bank = std::make_unique<TarqaDat>();
    EXPECT_EQ (bank->load (file.getFullPathName()), 0);
    EXPECT_EQ (bank->getPatchName (3), "Kept");
}
