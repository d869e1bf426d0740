/*
 * Tests renaming a slot of a bank file through the list view's rename window, once for each line
 * chosen by the bool parameter. Each test saves a bank into a temporary folder and opens it in the
 * BankDatManager singleton as a single or multi pane. It then attaches a MyTableListComponent
 * whose model follows that pane, and queues window steps with whenOpen before renameSlot opens the
 * window. Results are checked by loading the written file back, or by comparing its bytes or inode
 * to show that no save happened.
 */
#include "browser/MyTableListComponent.h"
#include "browser/MyTableviewModel.h"
#include "banks/manager/BankDatManager.h"
#include "banks/ManagerTestSupport.h"
#include "support/LineScope.h"
#include "support/NameWindowTesting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace managertest;

using namespace namewindows;

namespace
{
/** A bank file of each line opened in the bank slot manager and shown by a
    list view, renamed through the real rename windows. */
class RenameIntoBankFile : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The parameter picks the line, which also picks the file extension in open; TearDown sets
        // it back to false so later suites start from the same line.
        selectLine (GetParam());
        // createTempFile gives a fresh path that does not exist yet, and createDirectory turns it
        // into the folder the banks are saved in; TearDown deletes it with everything inside.
        folder = juce::File::createTempFile ("rename");
        folder.createDirectory();
    }

    void TearDown() override
    {
        // The list goes first because its model follows the manager singleton deleted on the next
        // line.
        list = nullptr;
        BankDatManager::deleteInstance();
        folder.deleteRecursively();
        selectLine (false);
    }

    template <typename Bank>
    void open (Bank& bank, const juce::String& name)
    {
        // For example, a multi bank named "Multis" on the Morda line becomes
        // "Multis.Mordatronemulti", and a single bank named "Singles" on the other line becomes
        // "Singles.tarqa".
        file = folder.getChildFile (name + (g_isMordaLine ? ".Mordatrone" : ".tarqa") + (multi ? "multi" : ""));
        ASSERT_TRUE (bank.saveToFile (file.getFullPathName()));

        auto* manager = BankDatManager::getInstance();
        // The manager returns the pane index the file opened in; a negative index fails the
        // assertion below and ends this helper early.
        const int pane = multi ? manager->openMultiFile (file.getFullPathName()) : manager->openSingleFile (file.getFullPathName());
        ASSERT_GE (pane, 0);
        list = std::make_unique<MyTableListComponent>();
        // The model gets no tiles box and this list, so it drives the list view.
        list->model = std::make_unique<MyTableviewModel> (nullptr, list.get());
        list->model->follow (manager, nullptr);
        list->model->pane = pane;
        // Announcing the reload and pumping messages lets the model fill its rows from the pane
        // before any rename is attempted.
        manager->notifyPaneReloaded (pane);
        flushMessages();
    }

    /** Renames slot with steps done on the open window. */
    void rename (int slot, std::function<void (MyAlertWindow&)> steps)
    {
        // Steps are registered before renameSlot because the window runs modally inside that call;
        // the flush afterwards lets queued work from the accepted rename run.
        whenOpen (std::move (steps));
        list->model->renameSlot (slot);
        flushMessages();
    }

    // Set by a test before open, to choose both the extension and which open call is used.
    bool multi = false;
    juce::File folder, file;
    std::unique_ptr<MyTableListComponent> list;
};
}

TEST_P (RenameIntoBankFile, MultiRenamedWithNamePartsWritesAllThreeNames)
{
    multi = true;
    MultiTarqaDat bank;
    // Slot 4 starts with the multi name M7 and upper name U7, as the first checks in the window
    // confirm.
    putMulti (bank, 4, 7);
    open (bank, "Multis");

    rename (4, [] (MyAlertWindow& window)
    {
        EXPECT_EQ (window.getTextEditor ("Multi Name")->getText(), "M7");
        EXPECT_EQ (window.getTextEditor ("Upper Name")->getText(), "U7");
        window.getTextEditor ("Multi Name")->setText ("Night Choir", false);
        // Custom component 0 is the name-parts toggle; turning it on derives the part names from
        // the multi name, giving the "-U" and "-L" names checked below.
        dynamic_cast<juce::ToggleButton*> (window.getCustomComponent (0))->setToggleState (true, juce::sendNotificationSync);
        pressOk (window);
    });

    MultiTarqaDat written;
    ASSERT_EQ (written.load (file.getFullPathName()), 0);
    EXPECT_EQ (written.getPatchName (4), "Night Choir");
    EXPECT_EQ (written.upperPart.getPatchName (4), "Night Choir-U");
    EXPECT_EQ (written.lowerPart.getPatchName (4), "Night Choir-L");
}

TEST_P (RenameIntoBankFile, RefusedNamesChangeNothingAndReturnConfirmsAValidOne)
{
    TarqaDat bank;
    putPatch (bank, 2, "P", 3);
    open (bank, "Singles");
    // Raw bytes are kept so that the refused attempts can be shown to write nothing at all.
    const auto before = bytesOf (file);

    StatusRecorder status;
    rename (2, [] (MyAlertWindow& window)
    {
        auto* editor = window.getTextEditor ("Multi Name");
        // An empty name, one containing "~", and one given as UTF-8 escape bytes; the status check
        // below shows the last two are both refused as illegal characters.
        for (const auto& refused : { juce::String(), juce::String ("A~B"), juce::String (juce::CharPointer_UTF8 ("\xc3\x85ngel")) })
        {
            editor->setText (refused, false);
            pressOk (window);
            // A refusal keeps the window open, so the next name is typed into the same editor.
            EXPECT_TRUE (window.isCurrentlyModal());
        }
        pressCancel (window);
    });
    EXPECT_EQ (bytesOf (file), before);
    // One status message per refusal, in the order they were tried.
    EXPECT_EQ (status.take(), said ("The new name is empty.", MyAlertWindow::illegalCharactersText,
                                    MyAlertWindow::illegalCharactersText));

    rename (2, [] (MyAlertWindow& window)
    {
        auto* editor = window.getTextEditor ("Multi Name");
        editor->setText ("Glass Bells", false);
        // Return in the name editor accepts just as OK does.
        window.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), editor);
    });
    TarqaDat written;
    ASSERT_EQ (written.load (file.getFullPathName()), 0);
    EXPECT_EQ (written.getPatchName (2), "Glass Bells");
}

namespace
{
/** Which file the path names: a save replaces the file with a new one. */
ino_t fileIdentity (const juce::File& file)
{
    // The inode number identifies the file; if stat fails the assertion records it and the zeroed
    // struct yields 0.
    struct stat info {};
    EXPECT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    return info.st_ino;
}
}

TEST_P (RenameIntoBankFile, TheSameNamesWriteNoFile)
{
    // Both kinds run in one body, so each pass drops the previous list and manager before opening
    // its own bank.
    for (bool isMulti : { false, true })
    {
        SCOPED_TRACE (isMulti ? "multi" : "single");
        multi = isMulti;
        list = nullptr;
        BankDatManager::deleteInstance();

        MultiTarqaDat multiBank;
        TarqaDat singleBank;
        putMulti (multiBank, 4, 7);
        putPatch (singleBank, 4, "P", 7);

        if (isMulti)
            open (multiBank, "Unchanged");
        else
            open (singleBank, "Unchanged");

        // Inode of the file as first saved; a later save that replaces the file gives it a new
        // inode.
        const auto written = fileIdentity (file);
        StatusRecorder status;
        // OK with the names unchanged, then Return with them unchanged, must both leave the file
        // untouched.
        rename (4, [] (MyAlertWindow& window) { pressOk (window); });
        rename (4, [] (MyAlertWindow& window)
        {
            window.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), window.getTextEditor ("Multi Name"));
        });
        // Waiting for edit jobs means any save queued in the background would already have
        // replaced the file before the comparison.
        BankDatManager::getInstance()->waitForEditJobs();
        EXPECT_EQ (fileIdentity (file), written);
        EXPECT_TRUE (status.take().empty());

        // A new name is written, so the check above would have seen a save.
        rename (4, [] (MyAlertWindow& window)
        {
            window.getTextEditor ("Multi Name")->setText ("Other", false);
            pressOk (window);
        });
        BankDatManager::getInstance()->waitForEditJobs();
        // A real change does replace the file, which proves the inode comparison above can detect
        // a save.
        EXPECT_NE (fileIdentity (file), written);
    }
}

// Runs every test once with false and once with true as the line parameter.
INSTANTIATE_TEST_SUITE_P (Lines, RenameIntoBankFile, ::testing::Values (false, true));
