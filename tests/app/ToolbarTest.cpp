#include "app/Toolbar.h"
#include "app/ToolbarCommands.h"
#include "banks/files/FactoryFiles.h"
#include "banks/state/SharedState.h"
#include "banks/state/StatusText.h"
#include "banks/files/UserFolders.h"
#include "browser/BankCommands.h"
#include "app/ProgressDialog.h"
#include "resources/Embedded.h"
#include "support/Artefacts.h"
#include "support/LineScope.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>
#include <atomic>

namespace
{
/** Stands in for the main editor: the window picture under the toolbar. */
struct EditorStandIn : public juce::Component, public juce::MessageListener
{
    // The 1440 by 900 size is the area the resize cover is later expected to fill.
    EditorStandIn() { setSize (1440, 900); }

    void paint (juce::Graphics& g) override
    {
        // Painting the real window picture gives the snapshot checks the dark bar behind the
        // buttons.
        g.drawImageAt (Embedded::picture (juce::String ("window_") + Embedded::lineName (g_isMordaLine)), 0, 0);
    }

    void handleMessage (const juce::Message&) override {}
};

// One row per button. The tooltip is only a prefix checked with startsWith, so the short "Export -
// " row passes whatever text follows it.
struct Expected
{
    Toolbar::Command command;
    juce::Rectangle<int> bounds;
    const char* tooltip;
};

// The row order is also the order in which clicks are fired and compared. Gaps such as 665 + 76 =
// 741 against 757 leave a 16 pixel separator between groups.
const Expected table[] = {
    { Toolbar::newSingleBank, { 437, 14, 76, 70 }, "New Single Bank - Create a new Single bank." },
    { Toolbar::newMultiBank,  { 513, 14, 76, 70 }, "New Multi Bank - Create a new Multi bank." },
    { Toolbar::importBank,    { 589, 14, 76, 70 }, "Import - Browse for a new bank to import." },
    { Toolbar::exportBanks,   { 665, 14, 76, 70 }, "Export - " },
    { Toolbar::renamePatch,   { 757, 14, 56, 70 }, "Rename - Change selected patch name." },
    { Toolbar::cutPatches,    { 813, 14, 56, 70 }, "Cut (Ctrl + X) - Cut the highlighted patch(es)." },
    { Toolbar::copyPatches,   { 869, 14, 56, 70 }, "Copy (Ctrl + C) - Copy the highlighted patch(es)." },
    { Toolbar::pastePatches,  { 925, 14, 56, 70 }, "Paste (Ctrl + V) - Paste the highlighted patch(es)." },
    { Toolbar::deletePatches, { 981, 14, 56, 70 }, "Delete (Delete) - Delete the highlighted patch(es)." },
    { Toolbar::backupUnit,    { 1053, 14, 56, 70 }, "Backup Unit - Backup all banks." },
    { Toolbar::restoreUnit,   { 1109, 14, 56, 70 }, "Restore Unit - Restore all banks." },
    { Toolbar::refresh,       { 1165, 14, 56, 70 }, "Refresh - Refresh both browsers." },
    { Toolbar::updateDevice,  { 1221, 14, 56, 70 }, "Update Device - Update device firmware." },
};
}

TEST (Toolbar, ThirteenButtonsWithTheirPlacesTooltipsPicturesAndClicks)
{
    EditorStandIn editor;
    Toolbar toolbar (editor);
    std::vector<Toolbar::Command> clicked;
    toolbar.onCommand = [&clicked] (Toolbar::Command c) { clicked.push_back (c); };

    // Building twice on the same toolbar also checks that the second build replaces the first
    // one's buttons.
    for (const bool large : { false, true })
    {
        toolbar.build (large);
        SCOPED_TRACE (large ? "large set" : "small set");
        // There are 14 children: the 13 buttons plus the resize cover.
        EXPECT_EQ (editor.getNumChildComponents(), 14) << "a rebuild replaces the buttons";

        for (const auto& row : table)
        {
            auto* button = toolbar.getButton (row.command);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getBounds(), row.bounds) << row.tooltip;
            EXPECT_TRUE (button->getTooltip().startsWith (row.tooltip));
            EXPECT_TRUE (button->isVisible() && button->isEnabled());
            // Only the pictures change size. For the large set, a 76 by 70 button holds a 152 by
            // 140 picture, while its bounds stay as listed in the table.
            EXPECT_EQ (button->getNormalImage().getBounds(), (large ? row.bounds * 2 : row.bounds).withZeroOrigin());
            // The pressed picture is held while the button is down, and only then.
            button->setState (juce::Button::buttonDown);
            EXPECT_EQ (button->getDownImage().getBounds(), button->getNormalImage().getBounds());
            // A pressed picture equal to the normal one would make the pressed look invisible.
            EXPECT_FALSE (button->getNormalImage() == button->getDownImage()) << "a pressed picture of its own";
            button->setState (juce::Button::buttonNormal);
            EXPECT_TRUE (button->getNormalImage() == button->getDownImage()) << "no pressed picture held";
            // The corner point is tested so that transparent edges of a picture cannot make parts
            // of the button unclickable.
            EXPECT_TRUE (static_cast<juce::Component*> (button)->hitTest (0, 0)) << "the whole rectangle is clickable";
        }

        auto* cover = toolbar.getResizeCover();
        EXPECT_EQ (cover->getBounds(), juce::Rectangle<int> (0, 0, 1440, 900));
        EXPECT_FALSE (cover->isVisible());
        EXPECT_TRUE (cover->isAlwaysOnTop());
        // The cover carries no picture and no tooltip while hidden.
        EXPECT_FALSE (cover->getNormalImage().isValid()) << "no picture held until a drag shows the cover";
        EXPECT_EQ (cover->getTooltip(), juce::String());

        // Every button starts its own command; the cover starts none.
        clicked.clear();
        for (const auto& row : table)
            toolbar.getButton (row.command)->triggerClick();
        // The cover is clicked too, so the size check below proves it adds no command: 13 clicks
        // give exactly 13 entries.
        cover->triggerClick();
        // Pumping gives any asynchronously delivered command the chance to arrive before counting.
        pumpMessages();
        ASSERT_EQ (clicked.size(), std::size (table));
        for (size_t i = 0; i < clicked.size(); ++i)
            EXPECT_EQ (clicked[i], table[i].command);

        // Both picture sets, as the window shows them at 100 and 150 percent.
        const auto area = juce::Rectangle<int> (420, 0, 880, 100);
        // The large set is drawn at 1.5 to match a window at 150 percent.
        const auto scale = large ? 1.5f : 1.0f;
        const auto strip = editor.createComponentSnapshot (area, true, scale);
        saveTestArtefact (strip, large ? "toolbar-large-set-150" : "toolbar-small-set-100");

        // Each button shows its symbol and caption in light strokes on the dark bar.
        const auto light = [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.7f; };
        for (const auto& row : table)
        {
            // The button is mapped into strip pixels. For newSingleBank, (437, 14) minus (420, 0)
            // gives (17, 14); scaled by 1.5 this is about (26, 21, 114, 105), which is trimmed by
            // 6 on each side to leave the edges out.
            const auto place = ((row.bounds - area.getPosition()).toFloat() * scale).toNearestInt().reduced (6);
            // The lower bound proves a symbol is drawn. The upper bound rules out a button that is
            // a solid light block.
            EXPECT_GT (pixels::count (strip, place, light), 60) << row.tooltip;
            EXPECT_LT (pixels::count (strip, place, light), place.getWidth() * place.getHeight() / 2) << row.tooltip;
        }

        // A pressed button shows its pressed picture: the same place looks different.
        auto* copy = toolbar.getButton (Toolbar::copyPatches);
        const auto copyArea = copy->getBounds().expanded (4);
        // Scale 2 renders the large pictures at their own pixel size, so none of their detail is
        // averaged away.
        const auto copyScale = large ? 2.0f : 1.0f;
        copy->setState (juce::Button::buttonNormal);   // the clicks above leave it lit
        const auto normal = editor.createComponentSnapshot (copyArea, true, copyScale);
        copy->setState (juce::Button::buttonDown);
        const auto pressed = editor.createComponentSnapshot (copyArea, true, copyScale);
        saveTestArtefact (pressed, large ? "toolbar-copy-pressed-large" : "toolbar-copy-pressed-small");
        int changed = 0;
        for (int y = 0; y < pressed.getHeight(); ++y)
            for (int x = 0; x < pressed.getWidth(); ++x)
                changed += pixels::isNear (pressed.getPixelAt (x, y), normal.getPixelAt (x, y), 2) ? 0 : 1;
        EXPECT_GT (changed, 30);
        copy->setState (juce::Button::buttonNormal);
    }
}

//==============================================================================
class ToolbarCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The line is selected before the folders are created, because the import check later
        // looks its folder up through getLineFolders.
        selectLine (false);
        ASSERT_TRUE (createDataFolders());
        setStatusTextSink ([this] (const juce::String& text) { texts.add (text); });

        // Recording takes the lock because some commands run their callback off the message
        // thread.
        auto record = [this] (const char* what) { return [this, what] { const juce::ScopedLock l (lock); calls.add (what); }; };
        // The bank type is recorded as a number; the first test expects single as 0 and multi as
        // 1.
        commands.panes.createNewBank = [this] (int type) { calls.add ("new " + juce::String (type)); };
        commands.panes.renameSelectedPatch = record ("rename");
        commands.panes.cutSelection = record ("cut");
        commands.panes.pasteSelection = record ("paste");
        commands.panes.deleteSelection = record ("delete");
        commands.panes.reloadComputerPanes = record ("reload computer");
        commands.panes.reloadInstrumentPanes = record ("reload instrument");
        commands.panes.clearTilesSelections = record ("clear tiles");
        commands.openUpdater = record ("updater");
    }

    // The global dialogs and status sink are reset because both hold lambdas capturing this
    // fixture. ProgressDialog is a shared instance and is deleted so later tests start without it.
    void TearDown() override
    {
        setBankCommandDialogs ({});
        setStatusTextSink (nullptr);
        ProgressDialog::deleteInstance();
    }

    // The calls are returned as a copy taken under the lock.
    juce::StringArray getCalls() { const juce::ScopedLock l (lock); return calls; }

    EditorStandIn editor;
    // ToolbarCommands replaces this pointer with each new wait window; the tests watch it through
    // weak pointers.
    std::shared_ptr<CommonWaitWindow> waitWindow;
    // Declared after editor and waitWindow, so both exist before the commands take them.
    ToolbarCommands commands { editor, waitWindow };
    juce::CriticalSection lock;
    juce::StringArray calls, texts;
};

TEST_F (ToolbarCommandsTest, EachButtonStartsItsCommand)
{
    commands.run (Toolbar::newSingleBank);
    commands.run (Toolbar::newMultiBank);
    commands.run (Toolbar::renamePatch);
    commands.run (Toolbar::updateDevice);
    EXPECT_EQ (getCalls(), juce::StringArray ({ "new 0", "new 1", "rename", "updater" }));
    // None of these four commands writes a status text.
    EXPECT_TRUE (texts.isEmpty());

    // Backup and Restore without a unit say so; Restore still reloads the instrument panes.
    calls.clear();
    commands.run (Toolbar::backupUnit);
    commands.run (Toolbar::restoreUnit);
    // No unit is connected during tests, so both commands report it.
    EXPECT_EQ (texts, juce::StringArray ({ "Please connect to Tarqatrone first.", "Please connect to Tarqatrone first." }));
    EXPECT_EQ (getCalls(), juce::StringArray ({ "reload instrument" }));

    // An import that copied a bank reloads the computer panes afterwards; a cancelled one does not.
    const auto bank = juce::File::createTempFile ("Imported.tarqa");
    ASSERT_TRUE (createEmptyBankFile (bank.getFullPathName()));
    juce::StringArray chosen;
    BankCommandDialogs dialogs;
    // The dialog returns whatever chosen holds at call time; an empty list acts as a cancelled
    // import.
    dialogs.chooseImportFiles = [&chosen] (const juce::String&, const juce::String&, const juce::File&) { return chosen; };
    setBankCommandDialogs (dialogs);

    calls.clear();
    commands.run (Toolbar::importBank);
    pumpMessages();
    EXPECT_TRUE (getCalls().isEmpty());
    chosen = { bank.getFullPathName() };
    commands.run (Toolbar::importBank);
    // The reload is posted to the message loop, so it appears only after pumping.
    EXPECT_TRUE (getCalls().isEmpty()) << "reloaded later, not inside the command";
    pumpMessages();
    EXPECT_EQ (getCalls(), juce::StringArray ("reload computer"));
    // The import copied the bank into the packs folder, so that copy is removed as well as the
    // source.
    juce::File (getFolderPath (getLineFolders(), FolderKeys::packs)).getChildFile (bank.getFileName()).deleteFile();
    bank.deleteFile();

    // Refresh clears the tiles, then reloads the computer panes and looks for the unit.
    calls.clear();
    texts.clear();
    commands.run (Toolbar::refresh);
    // Clearing the tiles happens at once; the reload and the unit search follow through the
    // message loop.
    EXPECT_EQ (getCalls(), juce::StringArray ("clear tiles"));
    pumpMessages();
    EXPECT_EQ (getCalls(), juce::StringArray ({ "clear tiles", "reload computer" }));
    EXPECT_EQ (texts, juce::StringArray ("Tarqatrone not detected!"));
}

TEST_F (ToolbarCommandsTest, PatchCommandsRunInAModalWaitWindowWhichTheNextOneReplaces)
{
    // These are atomics because the job's thread and the message thread both touch them.
    std::atomic<bool> offMessageThread { false }, modal { false }, done { false };
    juce::WaitableEvent looked;
    commands.panes.copySelection = [&]
    {
        offMessageThread = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        // The modal check is posted back to the message thread, where modal state is kept.
        juce::MessageManager::callAsync ([&] { modal = juce::Component::getCurrentlyModalComponent() != nullptr; done = true; looked.signal(); });
        // The job lasts until the message thread has looked for the window: the
        // window's timer closes it as soon as the job has ended.
        looked.wait (20000);
    };

    commands.run (Toolbar::copyPatches);
    // A weak pointer observes the window without keeping it alive, so expiry shows that the
    // toolbar let go of it.
    std::weak_ptr<CommonWaitWindow> first = waitWindow;
    ASSERT_FALSE (first.expired());
    // The test waits for both the check and the window's closing before the next command is
    // started.
    pumpMessagesUntil ([&] { return done && juce::Component::getCurrentlyModalComponent() == nullptr; });
    EXPECT_TRUE (offMessageThread);
    EXPECT_TRUE (modal) << "the toolbar takes no clicks while the command runs";

    for (auto command : { Toolbar::cutPatches, Toolbar::pastePatches, Toolbar::deletePatches })
    {
        commands.run (command);
        EXPECT_TRUE (first.expired()) << "the new window released the one before";
        first = waitWindow;
        // Each command must record its call and close its window before the loop moves on.
        pumpMessagesUntil ([&] { return getCalls().size() > 0 && juce::Component::getCurrentlyModalComponent() == nullptr; });
        calls.clear();
    }
}

// The editor sets every command; one it missed is a wiring error that must
// show up in the log rather than as a button that silently does nothing.
TEST_F (ToolbarCommandsTest, ACommandLeftUnsetIsReportedAndRunsNothing)
{
    // Every callback is emptied, so each command below meets an unset one.
    commands.panes = {};
    commands.openUpdater = nullptr;
    LogCapture log;

    commands.run (Toolbar::newSingleBank);
    commands.run (Toolbar::renamePatch);
    commands.run (Toolbar::updateDevice);
    commands.run (Toolbar::refresh);
    pumpMessages();

    // Refresh reports two names: clearTilesSelections at once and reloadComputerPanes after the
    // pump.
    for (const char* what : { "createNewBank", "renameSelectedPatch", "openUpdater", "clearTilesSelections", "reloadComputerPanes" })
        EXPECT_TRUE (log.contains ("ToolbarCommands: nothing is wired (" + juce::String (what) + ")"))
            << what << " in: " << log.lines().joinIntoString (" | ");
}
