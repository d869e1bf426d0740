/*
 * Checks that each reader that opens a file by path refuses a FIFO or folder at that path, reports
 * it with notRegularFileText, and never waits on it. The readers covered are single and multi
 * banks, unit backups, the settings file, guarded XML parsing, factory file install and the
 * manager's bank panes. Each FIFO read is bracketed by a FifoWatchdog on the FIFO, finished right
 * after the read; a watchdog that fired means the read blocked. LineScope selects the line for the
 * duration of a test or loop pass, and TempFolder holds the FIFOs.
 */
#include "BankFileTestSupport.h"
#include "ManagerTestSupport.h"

#include "banks/files/BankFileSupport.h"
#include "banks/files/FactoryFiles.h"
#include "banks/files/GuardedXml.h"
#include "banks/files/SettingsStore.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/manager/BankEditTexts.h"
#include "tests/support/FifoWatchdog.h"

using namespace banktest;

// A FIFO (or device) under the name of a file the program reads must be
// refused at once: opening a FIFO for reading waits for a writer, and as the
// remembered start-up bank it would freeze the window for ever.

namespace
{
    // Chooses which loader readAs drives.
    enum class Reader { singleBank, multiBank, backup };

    struct SpecialName
    {
        const char* name;
        bool morda;
        Reader reader;
    };

    // One entry for each bank or backup extension, with the line it belongs to. The name is also
    // the FIFO's file name, so the error text must contain it.
    const SpecialName bankAndBackupNames[] {
        { "fifo.tarqa", false, Reader::singleBank },
        { "fifo.tarqamulti", false, Reader::multiBank },
        { "fifo.Mordatrone", true, Reader::singleBank },
        { "fifo.Mordatronemulti", true, Reader::multiBank },
        { "fifo.tarqabackup", false, Reader::backup },
        { "fifo.tarqaztrbackup", false, Reader::backup },
        { "fifo.Mordatronebackup", true, Reader::backup },
    };

    struct Outcome
    {
        bool read = false;
        juce::String text;
    };

    // Backups load through UnitBackupImage, whose load result is a bool. Banks use load, where 0
    // means success; TarqaDat serves single banks of both lines, as the line comes from the
    // LineScope. The bank is held as BankDatBase so its damage text can be read after either
    // branch.
    Outcome readAs (Reader reader, const juce::String& path)
    {
        if (reader == Reader::backup)
        {
            auto image = std::make_unique<UnitBackupImage>();
            const auto read = image->load (path);
            return { read, image->damageText };
        }

        std::unique_ptr<BankDatBase> bank;
        int result = 0;

        if (reader == Reader::multiBank)
        {
            auto multi = std::make_unique<MultiTarqaDat>();
            result = multi->load (path);
            bank = std::move (multi);
        }
        else
        {
            auto single = std::make_unique<TarqaDat>();
            result = single->load (path);
            bank = std::move (single);
        }

        return { result == 0, bank->getDamageText() };
    }
}

TEST (SpecialFiles, FifoUnderEveryBankAndBackupNameIsRefusedWithoutBlocking)
{
    for (const auto& special : bankAndBackupNames)
    {
        SCOPED_TRACE (special.name);
        // Each entry gets its own LineScope and TempFolder inside the loop body, apart from the
        // other entries.
        LineScope line (special.morda);
        TempFolder temp;
        const auto fifo = temp / special.name;
        ASSERT_TRUE (makeFifo (fifo));

        FifoWatchdog watchdog (fifo);
        const auto outcome = readAs (special.reader, fifo.getFullPathName());
        // finish follows the read directly, so fired reports only on the read.
        watchdog.finish();

        EXPECT_FALSE (watchdog.fired()) << "the read blocked on the FIFO";
        EXPECT_FALSE (outcome.read);
        EXPECT_EQ (outcome.text, notRegularFileText (fifo.getFullPathName()));
        // The text must match the shared wording exactly and name the file.
        EXPECT_TRUE (outcome.text.contains (special.name));
    }
}

TEST (SpecialFiles, FolderUnderABankNameIsRefusedWithTheSameText)
{
    LineScope line (true);
    TempFolder temp;
    const auto folder = temp / "folder.Mordatrone";
    ASSERT_TRUE (folder.createDirectory());

    // A folder cannot block a read, so no watchdog is needed; the refusal text is the same as for
    // a FIFO.
    const auto outcome = readAs (Reader::singleBank, folder.getFullPathName());
    EXPECT_FALSE (outcome.read);
    EXPECT_EQ (outcome.text, notRegularFileText (folder.getFullPathName()));
}

TEST (SpecialFiles, SettingsFactoryAndXmlFilesThatAreFifosAreLeftAlone)
{
    TempFolder temp;

    // The settings file is read first thing at start-up.
    resetSettings();
    const auto settings = getSettingsFile();
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    // Any settings file left behind is removed first, since the FIFO is made at that very path.
    settings.deleteFile();
    ASSERT_TRUE (makeFifo (settings));

    {
        FifoWatchdog watchdog (settings);
        loadSettings();
        watchdog.finish();
        EXPECT_FALSE (watchdog.fired()) << "loading the settings blocked on the FIFO";
    }

    // The size factor keeps its start value, so the FIFO was treated as if there were no file.
    EXPECT_EQ (getLastSizeFactor(), -1);
    settings.deleteFile();
    resetSettings();

    const auto xml = temp / "list.xml";
    ASSERT_TRUE (makeFifo (xml));

    {
        FifoWatchdog watchdog (xml);
        // parseFile is called with a depth limit and a size limit and gives null for the FIFO.
        EXPECT_EQ (GuardedXml::parseFile (xml, GuardedXml::listDepth, 4096), nullptr);
        watchdog.finish();
        EXPECT_FALSE (watchdog.fired()) << "the XML read blocked on the FIFO";
    }

    // A factory file's place taken by a FIFO: not installed, and not waited on.
    const auto factory = temp / "Factory.tarqa";
    ASSERT_TRUE (makeFifo (factory));
    const char content[] = "factory bytes";

    {
        FifoWatchdog watchdog (factory);
        EXPECT_FALSE (installFactoryFile (factory.getFullPathName(), "0123456789abcdef0123456789abcdef",
                                          content, (int) sizeof (content)));
        watchdog.finish();
        EXPECT_FALSE (watchdog.fired()) << "the factory file check blocked on the FIFO";
    }

    // The install fails and the FIFO is left in place, not replaced.
    EXPECT_TRUE (isFifo (factory));
}

//==============================================================================
namespace
{
    // ManagerFixture supplies folder, manager, status and open; the parameter picks the bank kind.
    class FifoBankPane : public managertest::ManagerFixture,
                         public ::testing::WithParamInterface<managertest::Kind> {};
}

TEST_P (FifoBankPane, OpensReadOnlyWithTheTextAndIsNeverWritten)
{
    using namespace managertest;
    const auto kind = GetParam();
    const LineScope line (isMorda (kind));
    const auto fifo = folder.getChildFile (juce::String ("start-up") + extensionOf (kind));
    ASSERT_TRUE (makeFifo (fifo));

    FifoWatchdog watchdog (fifo);
    const auto pane = open (kind, fifo);
    watchdog.finish();
    EXPECT_FALSE (watchdog.fired()) << "opening the pane blocked on the FIFO";

    // A non-negative pane index means the pane still opened, but read-only, with the damaged text
    // wrapped around the refusal text; the status line reports the same reason.
    ASSERT_GE (pane, 0);
    EXPECT_TRUE (manager->isPaneReadOnly (pane));
    const auto reason = BankEditTexts::damaged (notRegularFileText (fifo.getFullPathName()));
    EXPECT_EQ (manager->getPaneReadOnlyText (pane), reason);
    EXPECT_EQ (status.take(), said (reason));

    // Nothing is saved over the name: it stays a FIFO.
    manager->renamePatch (pane, 0, "X");
    // A rename on the read-only pane only reports the same reason again.
    EXPECT_EQ (status.take(), said (reason));
    EXPECT_TRUE (isFifo (fifo));
}

INSTANTIATE_TEST_SUITE_P (AllKinds, FifoBankPane,
                          ::testing::Values (managertest::Kind::tarqaSingle, managertest::Kind::mordaSingle,
                                             managertest::Kind::tarqaMulti, managertest::Kind::mordaMulti),
                          [] (const auto& info) { return std::string (managertest::kindName (info.param)); });
