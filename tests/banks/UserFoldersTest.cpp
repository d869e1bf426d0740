/*
 * Tests the user data folder maps and the bank file listing. Folder paths come from one of two
 * key-to-name maps under the user's documents folder, and selectLine chooses which map
 * getLineFolders returns. createDataFolders makes every folder of both maps. getBankFilePatterns
 * lists bank files of one kind, or sub-folders, under a folder and skips hidden entries. Names
 * that are not readable text are left out and reported once per folder through the status text
 * sink, and an atomic save must still work beside such a name.
 */
#include "banks/files/AtomicFile.h"
#include "banks/files/UserFolders.h"
#include "banks/state/StatusText.h"
#include "support/HostileFiles.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
juce::File documents()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

TEST (UserFolders, PathsLieUnderTheDocumentsFolder)
{
    EXPECT_EQ (getFolderPath (g_tarqaFolders, FolderKeys::packs),
               documents().getChildFile ("ORVEK").getChildFile ("Tarqatrone").getChildFile ("Patch")
                   .getChildFile ("Packs").getFullPathName());
    EXPECT_EQ (getFolderPath (g_mordaFolders, FolderKeys::logs),
               documents().getChildFile ("ORVEK/Mordatrone/Logs").getFullPathName());

    // Keys a map does not hold give no path at all.
    EXPECT_EQ (getFolderPath (g_tarqaFolders, FolderKeys::logs), "");
    EXPECT_EQ (getFolderPath (g_mordaFolders, 5), "");

    // The test compares addresses, so getLineFolders must hand back the global maps themselves,
    // with selectLine(true) picking the second one.
    selectLine (true);
    EXPECT_EQ (&getLineFolders(), &g_mordaFolders);
    selectLine (false);
    EXPECT_EQ (&getLineFolders(), &g_tarqaFolders);
}

TEST (UserFolders, CreatesTheElevenFoldersOnce)
{
    // The whole tree is removed first so the call really creates each folder rather than finding
    // it there.
    documents().getChildFile ("ORVEK").deleteRecursively();
    ASSERT_TRUE (createDataFolders());

    int count = 0;
    for (const auto* folders : { &g_tarqaFolders, &g_mordaFolders })
        for (const auto& entry : *folders)
        {
            EXPECT_TRUE (juce::File (getFolderPath (*folders, entry.first)).isDirectory()) << entry.second;
            ++count;
        }
    // Eleven is the number of entries over both maps together, and each one must now be a
    // directory.
    EXPECT_EQ (count, 11);

    // A second run finds everything there, leaves what the user put in it and still succeeds.
    const auto userFile = juce::File (getFolderPath (g_tarqaFolders, FolderKeys::user)).getChildFile ("mine.tarqa");
    ASSERT_TRUE (userFile.replaceWithText ("x"));
    EXPECT_TRUE (createDataFolders());
    EXPECT_TRUE (userFile.existsAsFile());
    documents().getChildFile ("ORVEK").deleteRecursively();
}

class BankFileListing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("listing");
        ASSERT_TRUE (folder.createDirectory());

        // The names cover case and number order, both extensions of each line, a hidden file and a
        // hidden folder, a leftover temporary name, a bare name with no extension and files two
        // levels down.
        for (auto name : { "bank 10.tarqa", "Bank 2.tarqa", "bank 1.tarqa", "LOUD.TARQA", "multi.tarqamulti",
                           ".demo.tarqa_temp1a2b.tarqa", "notes.txt", "a.Mordatrone", "b.mordatrone",
                           "c.Mordatronemulti", "tarqa", "Sub/deep 3.tarqa", "Sub/Inner/deeper.tarqa",
                           ".hidden/secret.tarqa" })
        {
            const auto file = folder.getChildFile (name);
            // Parent folders are made first because some names hold a sub-path.
            ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText ("x")) << name;
        }
    }

    void TearDown() override { EXPECT_TRUE (hostile::removeTree (folder)); }

    // Full paths are turned into paths relative to the fixture folder, so expectations do not
    // depend on the temporary location.
    juce::StringArray names (bool recursive, int kind) const
    {
        juce::StringArray result;

        for (const auto& path : getBankFilePatterns (folder.getFullPathName(), recursive, kind))
            result.add (juce::File (path).getRelativePathFrom (folder));

        return result;
    }

    juce::File folder;
};

TEST_F (BankFileListing, FilesComeInNaturalOrderWithoutHiddenOnes)
{
    // Numbers sort by value and case is ignored, so bank 10 follows Bank 2, and the extension
    // match ignores case too. Hidden entries, the temporary, notes.txt and the bare tarqa are all
    // left out.
    EXPECT_EQ (names (false, BankFileKind::tarqaSingle),
               juce::StringArray ({ "bank 1.tarqa", "Bank 2.tarqa", "bank 10.tarqa", "LOUD.TARQA" }));
    EXPECT_EQ (names (true, BankFileKind::tarqaSingle),
               juce::StringArray ({ "bank 1.tarqa", "Bank 2.tarqa", "bank 10.tarqa", "Sub/deep 3.tarqa",
                                    "Sub/Inner/deeper.tarqa", "LOUD.TARQA" }));
    EXPECT_EQ (names (false, BankFileKind::tarqaMulti), juce::StringArray ({ "multi.tarqamulti" }));
    EXPECT_EQ (names (false, BankFileKind::mordaSingle), juce::StringArray ({ "a.Mordatrone", "b.mordatrone" }));
    EXPECT_EQ (names (false, BankFileKind::mordaMulti), juce::StringArray ({ "c.Mordatronemulti" }));
    // No file in the tree has the backup kind, so even a recursive listing is empty.
    EXPECT_TRUE (names (true, BankFileKind::mordaBackup).isEmpty());
}

TEST_F (BankFileListing, OtherKindsListSubFolders)
{
    // A kind with no extension of its own, here 9 and -1 as well, falls back to listing
    // sub-folders. The hidden folder is never listed, and the recursive list puts the deeper
    // folder first.
    for (auto kind : { BankFileKind::subFolders, 9, -1 })
    {
        EXPECT_EQ (names (false, kind), juce::StringArray ({ "Sub" })) << kind;
        EXPECT_EQ (names (true, kind), juce::StringArray ({ "Sub/Inner", "Sub" })) << kind;
    }
}

TEST_F (BankFileListing, MissingFolderListsNothing)
{
    EXPECT_TRUE (getBankFilePatterns (folder.getChildFile ("gone").getFullPathName(), true, 0).isEmpty());
    // An empty path lists nothing as well.
    EXPECT_TRUE (getBankFilePatterns ("", true, 0).isEmpty());
}
} // namespace

TEST_F (BankFileListing, NamesThatAreNotTextAreLeftOutAndSaidOnce)
{
    // The same file in each folder the program lists, and in a sub-folder.
    const auto badName = hostile::overlongUtf8FileName();
    ASSERT_TRUE (hostile::createFileNamed (folder, badName));
    ASSERT_TRUE (hostile::createFileNamed (folder.getChildFile ("Sub"), badName));

    juce::StringArray texts;
    setStatusTextSink ([&texts] (const juce::String& text) { texts.add (text); });

    // Two rounds show that a folder already reported is not reported a second time.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ (names (false, BankFileKind::tarqaSingle),
                   juce::StringArray ({ "bank 1.tarqa", "Bank 2.tarqa", "bank 10.tarqa", "LOUD.TARQA" }));
        EXPECT_EQ (names (true, BankFileKind::tarqaSingle),
                   juce::StringArray ({ "bank 1.tarqa", "Bank 2.tarqa", "bank 10.tarqa", "Sub/deep 3.tarqa",
                                        "Sub/Inner/deeper.tarqa", "LOUD.TARQA" }));
        EXPECT_EQ (names (true, BankFileKind::subFolders), juce::StringArray ({ "Sub/Inner", "Sub" }));
    }

    // Messages are pumped before the sink is cleared, so texts delivered through the message loop
    // are counted too.
    pumpMessages();
    setStatusTextSink (nullptr);
    EXPECT_EQ (texts, juce::StringArray (juce::String (unreadableNameText (folder.getFullPathName())),
                                         unreadableNameText (folder.getChildFile ("Sub").getFullPathName())))
        << "one text for each folder holding such a file, not one per listing";
}

TEST_F (BankFileListing, SavingBesideANameThatIsNotTextWorks)
{
    // The save looks for its own stale temporary files in the same folder.
    const auto badPath = folder.getFullPathName().toStdString() + "/" + hostile::overlongUtf8FileName();
    ASSERT_TRUE (hostile::createFileNamed (folder, hostile::overlongUtf8FileName()));

    const auto bank = folder.getChildFile ("bank 1.tarqa");
    EXPECT_TRUE (replaceFileAtomically (bank, "new", 3));
    EXPECT_EQ (bank.loadFileAsString(), "new");
    EXPECT_EQ (::access (badPath.c_str(), F_OK), 0) << "the other file stays";
}
