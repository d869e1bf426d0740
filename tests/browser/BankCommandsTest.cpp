/*
 * Tests the bank commands that import bank files into the Packs folder, create new empty single or
 * multi banks, refuse unit commands while no unit is connected, and check the paths a desktop
 * chooser hands back, plus the tables of backup endings. Each parameterised test runs once per
 * line: false is Tarqatrone and true is Mordatrone. SetUp selects that line, wipes both lines'
 * documents trees, rebuilds the data folders and routes every status text into texts. Questions
 * are answered through the ScriptedBankDialogs members. Each recorded question in asked is a
 * "|"-joined string whose first part is the title and whose last part is the start folder.
 */
#include "browser/BankCommands.h"

#include "banks/BankFileTestSupport.h"
#include "banks/files/FactoryFiles.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/StatusText.h"
#include "banks/files/UserFolders.h"
#include "fakes/ScriptedBankDialogs.h"
#include "support/HostileShapes.h"
#include "support/StandInChooser.h"
#include "widgets/FileChooserDialog.h"
#include "link/transport/MidiDeviceBase.h"
#include "support/LineScope.h"

#include <gtest/gtest.h>

namespace
{
using banktest::Bytes;

// Builds a StringArray from a brace list, so a whole sequence of status texts can be compared in
// one EXPECT_EQ.
juce::StringArray strings (std::initializer_list<juce::String> items)
{
    juce::StringArray array;
    for (const auto& item : items)
        array.add (item);
    return array;
}

// The folder of the line selected at the time of the call, so its result follows any later
// selectLine.
juce::File lineFolder (FolderKey key)
{
    return juce::File (getFolderPath (getLineFolders(), key));
}

// The whole content of a file; for a missing file the load fails and the empty block is returned,
// which comparisons below rely on.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** The commands over a fresh documents tree, with the questions answered by
    script and the status texts recorded. */
class BankCommandsTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The line is selected first because the folder lookups and createDataFolders below work
        // on the selected line's folders.
        selectLine (GetParam());
        resetSettings();
        // Deleting the parent of each line's patch folder removes that line's whole documents
        // tree, so no file from an earlier case survives into this one.
        for (auto* folders : { &g_tarqaFolders, &g_mordaFolders })
            juce::File (getFolderPath (*folders, FolderKeys::patch)).getParentDirectory().deleteRecursively();
        ASSERT_TRUE (createDataFolders());
        outside.createDirectory();

        // Records every status text in the order it is posted; tests compare texts against exact
        // sequences.
        setStatusTextSink ([this] (const juce::String& text) { texts.add (text); });

    }

    void TearDown() override
    {
        // The sink is cleared before anything else, so no later status text reaches this fixture's
        // array.
        setStatusTextSink (nullptr);
        outside.deleteRecursively();
        resetSettings();
        // Leaves the Tarqatrone line (false) selected for whatever runs next.
        selectLine (false);
    }

    // This line's single and multi bank endings as the program spells them; the Mordatrone ones
    // start with a capital, which is why the chooser check further down lowercases the multi
    // ending.
    juce::String single() const   { return GetParam() ? ".Mordatrone" : ".tarqa"; }
    juce::String multi() const    { return GetParam() ? ".Mordatronemulti" : ".tarqamulti"; }

    /** A bank file of the current line with one patch in slot 3. */
    juce::File bankFile (const juce::String& name, bool isMulti = false)
    {
        const auto file = outside.getChildFile (name);

        // Multi banks are written empty, while single banks get one patch in slot 3, so a copied
        // single bank can be told from a fresh one.
        if (isMulti)
        {
            EXPECT_TRUE (createEmptyBankFile (file.getFullPathName()));
        }
        else
        {
            auto bank = std::make_unique<TarqaDat>();
            // Patch 7 of the current line's test data; only the Tarqatrone one carries the name
            // "IMPORTED".
            const auto patch = GetParam() ? banktest::mordaPatch (7) : banktest::tarqaPatch (7, "IMPORTED");
            if (GetParam())
                bank->setMordaPatchData (3, patch.data(), (int) patch.size());
            else
                bank->setTarqaPatchData (3, patch.data(), (int) patch.size());
            EXPECT_TRUE (bank->saveToFile (file.getFullPathName()));
        }

        return file;
    }

    juce::File fileWith (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = outside.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // createTempFile yields a unique path that does not exist yet; SetUp creates it as a directory
    // that serves as the folder outside the documents tree.
    juce::File outside { juce::File::createTempFile ("chosen") };
    juce::StringArray texts;
    ScriptedBankDialogs dialogs;
    // Aliases into the scripted dialogs: asked collects each question shown, answer is the single
    // chosen path, importAnswer is the multi-selection of the import chooser, and yes is the reply
    // to a YES/NO box.
    juce::StringArray& asked = dialogs.asked;
    juce::String& answer = dialogs.answer;
    juce::StringArray& importAnswer = dialogs.importAnswer;
    bool& yes = dialogs.yes;
};

// The lambda names the two instances after the line, so false shows as Tarqatrone and true as
// Mordatrone.
INSTANTIATE_TEST_SUITE_P (Lines, BankCommandsTest, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mordatrone" : "Tarqatrone"; });
}

TEST_P (BankCommandsTest, ImportCopiesOnlyBanksOfThisLineAndNeverOverwrites)
{
    const auto packs = lineFolder (FolderKeys::packs);
    const auto good = bankFile ("Good" + single());
    const auto goodMulti = bankFile ("Multi" + multi(), true);
    const auto taken = bankFile ("Taken" + single());
    // A file already in Packs under the same name as a chosen bank; it must still read "mine"
    // after the import.
    ASSERT_TRUE (packs.getChildFile ("Taken" + single()).replaceWithText ("mine"));

    juce::MemoryBlock damaged = bytesOf (good);
    // Half of a valid bank, so the file starts correctly but is cut short.
    damaged.setSize (damaged.getSize() / 2);
    const auto cut = fileWith ("Cut" + single(), damaged);
    // Sixteen bytes of text that start like a zip archive but are not one.
    const auto text = fileWith ("Text" + single(), juce::MemoryBlock ("PK but not a zip", 16));
    // A valid single bank saved under the multi ending; the ending decides what it is checked as,
    // and it is refused.
    const auto singleAsMulti = fileWith ("Swapped" + multi(), bytesOf (good));

    // A bank of the other line under this line's name.
    selectLine (! GetParam());
    const auto otherBank = outside.getChildFile ("OtherLine" + single());
    {
        auto bank = std::make_unique<TarqaDat>();
        ASSERT_TRUE (bank->saveToFile (otherBank.getFullPathName()));
    }
    selectLine (GetParam());

    // Eight chosen files give seven texts in the same order: each file yields one text, except
    // "Gone", which does not exist and yields none.
    importAnswer = { good.getFullPathName(), taken.getFullPathName(), cut.getFullPathName(),
                     outside.getChildFile ("Gone" + single()).getFullPathName(), text.getFullPathName(),
                     otherBank.getFullPathName(), singleAsMulti.getFullPathName(), goodMulti.getFullPathName() };

    EXPECT_TRUE (importBank());

    EXPECT_EQ (texts, strings ({ "Import completed!", "Already imported previously!",
                                           notABankText ("Cut" + single()), notABankText ("Text" + single()),
                                           notABankText ("OtherLine" + single()), notABankText ("Swapped" + multi()),
                                           "Import completed!" }));
    EXPECT_TRUE (bytesOf (packs.getChildFile ("Good" + single())) == bytesOf (good));
    EXPECT_TRUE (bytesOf (packs.getChildFile ("Multi" + multi())) == bytesOf (goodMulti));
    EXPECT_EQ (packs.getChildFile ("Taken" + single()).loadFileAsString(), "mine");
    for (auto* refused : { "Cut", "Text", "OtherLine", "Gone" })
        EXPECT_FALSE (packs.getChildFile (refused + single()).exists()) << refused;
    EXPECT_FALSE (packs.getChildFile ("Swapped" + multi()).exists());
    // Exactly three entries remain in Packs: Good, Multi and the "Taken" file that was there
    // before.
    EXPECT_EQ (packs.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), 3);

    // The chooser offered this line's endings in the Packs folder; its folder is remembered on disk.
    EXPECT_TRUE (asked[0].startsWith (GetParam() ? "Choose one or more banks (.mordatrone & .mordatronemulti) to import.|"
                                                 : "Choose one or more banks (.tarqa & .tarqamulti) to import.|"));
    EXPECT_TRUE (asked[0].contains ("*" + single() + ";") && asked[0].contains ("*" + multi().toLowerCase()));
    EXPECT_TRUE (asked[0].endsWith ("|" + packs.getFullPathName()));
    // After a successful import the folder the banks came from is written to the settings file.
    EXPECT_TRUE (getSettingsFile().loadFileAsString().contains (outside.getFullPathName()));
}

TEST_P (BankCommandsTest, ImportStartsInTheRememberedFolderUnlessItBelongsToTheOtherLine)
{
    const auto& otherLine = GetParam() ? g_tarqaFolders : g_mordaFolders;
    const auto packs = lineFolder (FolderKeys::packs).getFullPathName();

    // Each pair is a remembered path and the folder the chooser must open in: the outside folder
    // is used as it is, while the other line's user folder, a vanished folder and an empty path
    // all fall back to Packs.
    for (const auto& [remembered, expected] : { std::pair (outside.getFullPathName(), outside.getFullPathName()),
                                                std::pair (getFolderPath (otherLine, FolderKeys::user), packs),
                                                std::pair (outside.getChildFile ("gone").getFullPathName(), packs),
                                                std::pair (juce::String(), packs) })
    {
        setLastImportBankPath (remembered);
        asked.clear();
        // importAnswer is never set here, so the chooser yields nothing and importBank reports
        // false.
        EXPECT_FALSE (importBank()) << "nothing chosen";
        EXPECT_TRUE (asked[0].endsWith ("|" + expected)) << remembered;
        // The remembered path is checked to be exactly what was set, so a cancelled import writes
        // nothing back.
        EXPECT_EQ (getLastImportBankPath(), remembered) << "a cancelled import remembers nothing";
    }
}

TEST_P (BankCommandsTest, NewBanksAreEmptyBanksOfTheChosenKind)
{
    const auto user = lineFolder (FolderKeys::user);
    const auto name100 = juce::String::repeatedString ("n", 100);

    // type 0 makes a single bank and 1 a multi bank; chosen is the scripted answer, written is the
    // file expected on disk (empty when refused), and text is the expected status text.
    struct Case { int type; juce::String chosen; juce::String written; juce::String text; };
    // A 100-character name is accepted while 101 characters are refused with fileNameTooLong; a
    // name without an ending gets this line's multi ending, and an upper-cased ending is written
    // in the line's own spelling.
    const Case cases[] = {
        { 0, user.getChildFile (name100 + single()).getFullPathName(), name100 + single(), {} },
        { 1, user.getChildFile (name100 + "x" + multi()).getFullPathName(), {}, BankCommandTexts::fileNameTooLong },
        { 1, user.getChildFile ("NoEnding").getFullPathName(), "NoEnding" + multi(), {} },
        { 0, user.getChildFile ("Shout" + single().toUpperCase()).getFullPathName(), "Shout" + single(), {} },
    };

    for (const auto& c : cases)
    {
        answer = c.chosen;
        texts.clear();
        asked.clear();
        const auto path = createBankFile (c.type);

        // A non-empty path is expected even for the refused long name, so the caller still reloads
        // its panes.
        EXPECT_TRUE (path.isNotEmpty()) << c.chosen << ": the panes reload even after a refusal";
        EXPECT_EQ (texts.joinIntoString ("|"), c.text) << c.chosen;
        EXPECT_TRUE (asked[0].startsWith (c.type == 1 ? "Create New Multi Bank|" : "Create New Single Bank|"));
        EXPECT_TRUE (asked[0].endsWith ("|" + user.getFullPathName()));

        if (c.written.isNotEmpty())
        {
            const auto file = user.getChildFile (c.written);
            EXPECT_EQ (path, file.getFullPathName());
            ASSERT_TRUE (file.existsAsFile()) << c.written;
            // A fresh empty bank loads with result 0 through the reader of its kind.
            if (c.type == 0)
                EXPECT_EQ (std::make_unique<TarqaDat>()->load (path), 0);
            else
                EXPECT_EQ (std::make_unique<MultiTarqaDat>()->load (path), 0);
        }
    }
    // The refused 101-character name left no file behind.
    EXPECT_FALSE (user.getChildFile (name100 + "x" + multi()).exists());

    // An existing bank chosen again (the chooser warned) becomes empty.
    const auto existing = bankFile ("Full" + single());
    answer = existing.getFullPathName();
    EXPECT_EQ (createBankFile (0), existing.getFullPathName());
    auto reread = std::make_unique<TarqaDat>();
    ASSERT_EQ (reread->load (existing.getFullPathName()), 0);
    EXPECT_EQ (reread->countPatches(), 0);

    // A typed name without its ending that is taken asks first; NO keeps the bank.
    const auto kept = bankFile ("Kept" + single());
    // The path without its ending is typed; the returned path is exactly what was typed, and two
    // questions are asked, the chooser and then the YES/NO box, whose NO leaves the one patch in
    // place.
    answer = kept.getFullPathName().dropLastCharacters (single().length());
    yes = false;
    asked.clear();
    EXPECT_EQ (createBankFile (0), answer);
    EXPECT_EQ (asked.size(), 2);
    ASSERT_EQ (reread->load (kept.getFullPathName()), 0);
    EXPECT_EQ (reread->countPatches(), 1);

    // An empty answer stands for a cancelled chooser: no path comes back and no bank is made.
    answer = {};
    EXPECT_EQ (createBankFile (1), juce::String());
}

TEST_P (BankCommandsTest, UnitCommandsWithoutAUnitOnlySaySo)
{
    // With no unit connected, each command posts one sentence and never opens the chooser, even
    // though an answer is scripted.
    const auto expected = GetParam() ? "Please connect to Mordatrone first." : "Please connect to Tarqatrone first.";
    answer = bankFile ("x" + single()).getFullPathName();

    // 5 and 1 are models of the two lines, as the backup table test below maps them.
    backupUnit (GetParam() ? 5 : 1);
    restoreUnit (GetParam() ? 5 : 1);

    EXPECT_EQ (texts, strings ({ expected, expected }));
    EXPECT_TRUE (asked.isEmpty());
}

TEST_P (BankCommandsTest, TheDesktopChoosersPathsAreCheckedBeforeUse)
{
    // The program's own choosers, with a stand-in zenity answering.
    setBankCommandDialogs ({});
    const auto packs = lineFolder (FolderKeys::packs);
    const auto user = lineFolder (FolderKeys::user);
    const auto good = bankFile ("Good" + single());

    {
        StandInChooser chooser (good.getFullPathName().toStdString() + "\n");
        EXPECT_TRUE (importBank());
        EXPECT_TRUE (bytesOf (packs.getChildFile ("Good" + single())) == bytesOf (good));
        // The chooser's --filename argument is the Packs folder with a trailing slash, so it opens
        // inside that folder.
        EXPECT_TRUE (chooser.arguments().contains ("--filename=" + packs.getFullPathName() + "/"));
    }

    // A name that opens with an overlong NUL is refused with a sentence, and
    // nothing is read, written or remembered.
    const auto name = shapes::overlongUtf8FileName (single().toRawUTF8());
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    const auto refusal = FileChooserDialog::notUtf8Text (outside.getFullPathName() + "/" + replacement + replacement
                                                         + juce::String::repeatedString ("A", 200) + single());
    StandInChooser chooser (outside.getFullPathName().toStdString() + "/" + name + "\n");
    // Snapshots taken before the steps, so the checks at the end can show that nothing was
    // remembered or created.
    const auto remembered = getLastImportBankPath();
    const auto usersBanks = user.getNumberOfChildFiles (juce::File::findFiles);

    // Five commands that each go through a chooser; every one must return an empty string and post
    // exactly the one refusal text.
    const std::vector<std::pair<const char*, std::function<juce::String()>>> steps {
        { "import", [] { return juce::String (importBank() ? "imported" : ""); } },
        { "new bank", [] { return createBankFile (0); } },
        { "restore", [] { return chooseRestoreFile (GetParam() ? 5 : 1); } },
        { "save", [] { return chooseSaveFile ("Backup Unit", "*.x", {}); } },
        { "open", [] { return chooseExistingFile ("Restore Unit", "*.x", {}); } },
    };

    for (const auto& [what, step] : steps)
    {
        texts.clear();
        EXPECT_EQ (step(), juce::String()) << what;
        EXPECT_EQ (texts, strings ({ refusal })) << what;
    }

    EXPECT_EQ (getLastImportBankPath(), remembered);
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFiles), usersBanks);
}

TEST (BankCommandTables, BackupKindsFollowTheModel)
{
    // Each tuple is a model, the ending of its backup files, and whether its backup holds multi
    // banks; model -1 falls back to tarqabackup without multis.
    for (const auto& [model, extension, multis] : { std::tuple (1, "tarqabackup", false), std::tuple (2, "tarqabackup", false),
                                                    std::tuple (3, "tarqaztrbackup", true), std::tuple (4, "tarqabackup", false),
                                                    std::tuple (5, "Mordatronebackup", true), std::tuple (6, "Mordatronebackup", true),
                                                    std::tuple (-1, "tarqabackup", false) })
    {
        EXPECT_EQ (backupExtensionFor (model), extension) << model;
        EXPECT_EQ (backupHoldsMultis (model), multis) << model;
    }

    // The pattern lists the ending as written, in lower case and in upper case, joined with
    // semicolons.
    EXPECT_EQ (caseBlindPattern ({ "Mordatrone" }), "*.Mordatrone;*.mordatrone;*.MORDATRONE");
}
