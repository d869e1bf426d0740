/*
 * Tests the settings store: global setters and getters, a snapshot struct, and one XML file at
 * getSettingsFile that saveSettings writes and loadSettings reads. Every test starts and ends on
 * line false, with settings reset and the settings folder deleted, so no test sees another's file.
 * The tests cover a round trip of every key, the root name and attribute order written, how
 * loading treats missing, broken or odd files, a save that cannot write, and the per-line export
 * folders with their fallback to the line's own folders.
 */
#include "banks/files/SettingsStore.h"
#include "banks/files/UserFolders.h"
#include "support/LineScope.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
// The attribute names in the order the saved file must hold them. Its length is also the number of
// attributes written when only start values are set.
const char* const keyOrder[] {
    "lastSizeFactor", "last_localPath_L", "last_localPath_R", "last_localPath_ML", "last_localPath_MR",
    "last_ImportBankPath", "last_connectMidiInName", "last_connectMidiOutName", "last_selectDat", "last_selectUI",
    "last_selectBankExport", "last_selectBankExportMordatrone", "last_exportExcelDir", "last_exportExcelDirMordatrone",
    "last_localPath_L_Mordatrone", "last_localPath_R_Mordatrone", "last_localPath_ML_Mordatrone",
    "last_localPath_MR_Mordatrone", "last_selectDatMordatrone",
};

class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        selectLine (false);
        resetSettings();
        // The whole folder is removed, not just the file, since some tests create it and one puts
        // a plain file in its place.
        getSettingsFile().getParentDirectory().deleteRecursively();
    }

    void TearDown() override
    {
        selectLine (false);
        resetSettings();
        getSettingsFile().getParentDirectory().deleteRecursively();
    }

    // The bytes as they stand: some cases are not plain text.
    static void writeSettingsFile (const char* bytes)
    {
        ASSERT_TRUE (getSettingsFile().getParentDirectory().createDirectory());
        // std::strlen stops at the first zero byte, so no case can hold one. An ASSERT here
        // returns only from this helper, but it still fails the test.
        ASSERT_TRUE (getSettingsFile().replaceWithData (bytes, std::strlen (bytes)));
    }

    // Lists the root's attribute names in file order; the list is empty when the file does not
    // parse.
    static juce::StringArray attributeNamesInFile()
    {
        juce::StringArray names;

        if (auto root = juce::parseXML (getSettingsFile()))
            for (int i = 0; i < root->getNumAttributes(); ++i)
                names.add (root->getAttributeName (i));

        return names;
    }
};

// Sets every key through its own setter to a value no other key has.
void setEveryKey()
{
    setLastSizeFactor (125);
    setLastLocalPathL ("/banks/l");
    setLastLocalPathR ("/banks/r");
    setLastLocalPathML ("/banks/ml");
    setLastLocalPathMR ("/banks/mr");
    setLastImportBankPath (juce::String::fromUTF8 ("/import/B\xc3\xa4nke & \"quotes\" <x>"));
    setLastMidiPortNames ("TARQATRONE In", "TARQATRONE Out");
    setLastSelectDat ("/fw/tarqa.dat");
    setLastSelectUI ("MORDATRONE");
    selectLine (false);
    setLastBankExportDir ("/export/banks-t");
    setLastExcelExportDir ("/export/sheets-t");
    selectLine (true);
    setLastBankExportDir ("/export/banks-m");
    setLastExcelExportDir ("/export/sheets-m");
    selectLine (false);
    setLastLocalPathLMorda ("/m/l");
    setLastLocalPathRMorda ("/m/r");
    setLastLocalPathMLMorda ("/m/ml");
    setLastLocalPathMRMorda ("/m/mr");
    setLastSelectDatMorda ("/fw/morda.firmware");
}

void expectEqual (const SettingsStore& a, const SettingsStore& b)
{
    EXPECT_EQ (a.lastSizeFactor, b.lastSizeFactor);
    // Text fields are compared through a table of member pointers, so a new text key needs only
    // one entry here; lastSizeFactor is outside the table and compared on its own.
    const juce::String SettingsStore::*texts[] {
        &SettingsStore::lastLocalPathL, &SettingsStore::lastLocalPathR, &SettingsStore::lastLocalPathML,
        &SettingsStore::lastLocalPathMR, &SettingsStore::lastImportBankPath, &SettingsStore::lastMidiInName,
        &SettingsStore::lastMidiOutName, &SettingsStore::lastSelectDat, &SettingsStore::lastSelectUI,
        &SettingsStore::lastBankExportDir, &SettingsStore::lastBankExportDirMorda, &SettingsStore::lastExcelExportDir,
        &SettingsStore::lastExcelExportDirMorda, &SettingsStore::lastLocalPathLMorda, &SettingsStore::lastLocalPathRMorda,
        &SettingsStore::lastLocalPathMLMorda, &SettingsStore::lastLocalPathMRMorda, &SettingsStore::lastSelectDatMorda,
    };

    for (auto text : texts)
        EXPECT_EQ (a.*text, b.*text);
}

TEST_F (Settings, EveryKeySurvivesSaveAndLoad)
{
    setEveryKey();
    // The snapshot is taken before saving; reset and load must then rebuild it exactly.
    const auto saved = getSettingsSnapshot();
    ASSERT_TRUE (saveSettings());

    resetSettings();
    loadSettings();
    expectEqual (getSettingsSnapshot(), saved);

    // The file holds the keys in their fixed order under the root "Config".
    auto root = juce::parseXML (getSettingsFile());
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("Config"));
    // The names must equal keyOrder exactly, so an extra, missing or reordered attribute fails.
    EXPECT_EQ (attributeNamesInFile(), juce::StringArray (keyOrder, (int) std::size (keyOrder)));
    EXPECT_EQ (root->getStringAttribute ("last_exportExcelDirMordatrone"), "/export/sheets-m");
}

TEST_F (Settings, StartValuesAreWrittenToo)
{
    // No setter has run, so this shows that start values are saved too, with -1 as the size
    // factor's start value.
    ASSERT_TRUE (saveSettings());
    auto root = juce::parseXML (getSettingsFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumAttributes(), (int) std::size (keyOrder));
    EXPECT_EQ (root->getStringAttribute ("lastSizeFactor"), "-1");
    EXPECT_TRUE (root->hasAttribute ("last_selectUI"));

    const auto text = getSettingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The file is written with CRLF line ends.
    EXPECT_TRUE (text.contains ("\r\n"));
}

// An expected size factor of -1 means the start value was kept because the file was ignored. 0
// means a Config root was read but gave no number.
struct LoadCase
{
    const char* name;
    const char* fileText;   // nullptr: no file
    int expectedSizeFactor;
    const char* expectedImportPath;
};

class SettingsLoad : public Settings, public ::testing::WithParamInterface<LoadCase> {};

TEST_P (SettingsLoad, ReadsWhatTheFileHolds)
{
    const auto& c = GetParam();

    // With no text there is no file, because SetUp deleted the folder.
    if (c.fileText != nullptr)
        writeSettingsFile (c.fileText);

    loadSettings();
    EXPECT_EQ (getLastSizeFactor(), c.expectedSizeFactor);
    EXPECT_EQ (getLastImportBankPath(), c.expectedImportPath);
    // No case sets the MIDI input name, so loading must not fill a key the file lacks.
    EXPECT_EQ (getLastMidiInName(), "");
}

// Text that does not parse, text that is cut off, and a root other than Config are all ignored
// whole. A readable Config root replaces the start value even when the key is missing, giving 0.
// The number is read from its leading digits: " +12abc" gives 12 and "big" gives 0. A byte order
// mark alone counts as no file, and one before a Config root is skipped.
INSTANTIATE_TEST_SUITE_P (Files, SettingsLoad, ::testing::Values (
    LoadCase { "NoFile", nullptr, -1, "" },
    LoadCase { "NotXml", "lastSizeFactor=80 \x01\x02 <Config", -1, "" },
    LoadCase { "CutOff", "<?xml version=\"1.0\"?>\r\n<Config lastSizeFactor=\"80\" last_Import", -1, "" },
    LoadCase { "OtherRoot", "<Settings lastSizeFactor=\"80\" last_ImportBankPath=\"/x\"/>", -1, "" },
    LoadCase { "NoSizeFactor", "<Config last_ImportBankPath=\"/x\"/>", 0, "/x" },
    LoadCase { "LeadingDigits", "<Config lastSizeFactor=\" +12abc\"/>", 12, "" },
    LoadCase { "Negative", "<Config lastSizeFactor=\"-7\"/>", -7, "" },
    LoadCase { "NotANumber", "<Config lastSizeFactor=\"big\"/>", 0, "" },
    LoadCase { "OnlyAByteOrderMark", "\xef\xbb\xbf", -1, "" },
    LoadCase { "ByteOrderMarkFirst", "\xef\xbb\xbf<Config lastSizeFactor=\"70\"/>", 70, "" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (Settings, FailedWriteIsReportedAndKeepsTheValues)
{
    // A file where the settings folder belongs: nothing can be written below it.
    const auto folder = getSettingsFile().getParentDirectory();
    // A plain file is written where the settings folder belongs, after creating that folder's
    // parent.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory() && folder.replaceWithText ("in the way"));
    setLastSizeFactor (90);

    EXPECT_FALSE (saveSettings());
    // The failed save returns false and leaves the values in memory as they were.
    EXPECT_EQ (getLastSizeFactor(), 90);
    folder.deleteFile();
}

TEST_F (Settings, ExportFoldersFollowTheLineAndFallBack)
{
    const auto tarqaSheets = juce::File::createTempFile ("sheets");
    ASSERT_TRUE (tarqaSheets.createDirectory());
    setLastExcelExportDir (tarqaSheets.getFullPathName());

    selectLine (true);
    // On line true, setting a folder that does not exist leaves the other line's field as it was;
    // the getter then falls back to that line's Patch folder.
    setLastExcelExportDir ("/no/such/folder");
    EXPECT_EQ (getSettingsSnapshot().lastExcelExportDir, tarqaSheets.getFullPathName());
    EXPECT_EQ (getLastExcelExportDir(), getFolderPath (g_mordaFolders, FolderKeys::patch));
    // The bank export folder was never set on this line, so it falls back to the line's packs
    // folder.
    EXPECT_EQ (getLastBankExportDir(), getFolderPath (g_mordaFolders, FolderKeys::packs));

    selectLine (false);
    EXPECT_EQ (getLastExcelExportDir(), tarqaSheets.getFullPathName());

    // Deleted since: back to the line's Patch folder, while the file keeps the remembered text.
    tarqaSheets.deleteRecursively();
    EXPECT_EQ (getLastExcelExportDir(), getFolderPath (g_tarqaFolders, FolderKeys::patch));
    ASSERT_TRUE (saveSettings());
    // The fallback happens only when reading, so the saved file still holds the deleted path.
    EXPECT_EQ (juce::parseXML (getSettingsFile())->getStringAttribute ("last_exportExcelDir"),
               tarqaSheets.getFullPathName());
}
} // namespace
