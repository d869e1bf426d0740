/*
 * Tests the main editor window: what its construction publishes and lays out, how it switches line
 * and size, rescaling after a drag, dialogs, choosers and what is left on the screen.
 * EditorFixture writes the settings before each editor is built and puts the globals and settings
 * back in TearDown. An editor is either built on its own or as the content of the main window
 * through openWindow. Mouse position, button state and web page opening go through the editor's
 * environment hooks, and timerCallback is often called directly instead of waiting. On-screen
 * checks compare screen grabs with the components' own snapshots.
 */
#include "app/OrvekManagerApplication.h"
#include "app/TarqatroneManagerGui.h"
#include "widgets/CustomDialogComponent.h"
#include "banks/files/FavFile.h"
#include "browser/BrowserPairController.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/SharedState.h"
#include "banks/state/StatusText.h"
#include "banks/files/UserFolders.h"
#include "link/transport/MidiDeviceBase.h"
#include "support/Artefacts.h"
#include "support/HostileFiles.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"

#include "support/MouseEvents.h"
#include "support/PeerInput.h"
#include "support/Pixels.h"
#include "support/ScreenGrab.h"
#include "support/StandInChooser.h"
#include "banks/files/FactoryFiles.h"

#include <gtest/gtest.h>

namespace
{
/** A fresh start: settings as given, the line and the scale put back afterwards. */
struct EditorFixture : ::testing::Test
{
    // Must run before an editor is built, because the editor reads the saved size and line when it
    // is constructed. An ASSERT inside this helper only leaves the helper; the test goes on.
    void startWith (int sizeFactor, const juce::String& line = {})
    {
        resetSettings();
        setLastSizeFactor (sizeFactor);
        setLastSelectUI (line);
        ASSERT_TRUE (saveSettings());
    }

    // Dialogs are closed first, while the editor's state still exists. Then scale, line and model
    // are reset, and default settings are saved so the next test starts clean.
    void TearDown() override
    {
        closeAllCustomDialogs();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        selectLine (false);
        g_connectedDeviceType = -1;
        resetSettings();
        saveSettings();
    }

    /** The editor as the program has it: the content of the main window. */
    std::unique_ptr<OrvekManagerApplication::MainWindow> openWindow()
    {
        // The editor is the window's content component; editor stays valid only while the returned
        // window lives.
        auto window = std::make_unique<OrvekManagerApplication::MainWindow> ("ORVEK Manager");
        // Null when the content is not the editor, which is why callers assert on it.
        editor = dynamic_cast<TarqatroneManagerGui*> (window->getContentComponent());
        return window;
    }

    TarqatroneManagerGui* editor = nullptr;
};

/** What the display shows there now (the pointer is not part of it). */
juce::Image onScreen (juce::Rectangle<int> screenArea)
{
    // The area is given in logical units and converted to physical pixels before the grab.
    return grabScreen (juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenArea));
}

/** How much of two pictures of one size is alike, 0 to 1. */
float shareAlike (const juce::Image& a, const juce::Image& b)
{
    // Invalid or different-sized pictures count as wholly unlike, so a failed grab never passes a
    // "> 0.9" check.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return 0.0f;

    int alike = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            alike += pixels::isNear (a.getPixelAt (x, y), b.getPixelAt (x, y)) ? 1 : 0;

    // For example, 4,500 near pixels in a 100 by 50 picture give 0.9.
    return (float) alike / (float) (a.getWidth() * a.getHeight());
}

/** Runs action on the message loop, in whatever loop is turning, once condition holds. */
void whenTrue (std::function<bool()> condition, std::function<void()> action)
{
    // Each attempt posts itself again until the condition holds. The action therefore runs inside
    // whichever loop is turning, including a modal one that a test's call is blocked in. The
    // captured functions are moved into each new post.
    juce::MessageManager::callAsync ([condition = std::move (condition), action = std::move (action)]() mutable
    {
        if (condition())
            action();
        else
            whenTrue (std::move (condition), std::move (action));
    });
}

}

TEST_F (EditorFixture, BuildsTheWholeWindowAndPublishesItself)
{
    startWith (100);
    // No editor is published before one is built.
    EXPECT_EQ (theManagerGui, nullptr);

    {
        TarqatroneManagerGui gui;
        EXPECT_EQ (theManagerGui, &gui);
        EXPECT_EQ (g_midiDevice.load(), gui.getMidiDevice());
        // With no saved line the editor starts on the tarqa line, which uses the MIDI transport.
        EXPECT_EQ (gui.getMidiDevice()->getTransport(), MidiDeviceBase::midiTransport);
        EXPECT_FALSE (g_isMordaLine);

        EXPECT_EQ (gui.getVersionPanel().getBounds(), juce::Rectangle<int> (1309, 14, 110, 70));
        EXPECT_EQ (gui.getSizeSelector().getBounds(), juce::Rectangle<int> (1324, 6, 80, 30));
        EXPECT_EQ (gui.getConnectPanel().getBounds(), juce::Rectangle<int> (169, 14, 148, 70));
        EXPECT_EQ (gui.getModeSwitch().getBounds(), juce::Rectangle<int> (349, 14, 62, 70));
        EXPECT_EQ (gui.getLeftBrowser()->getBounds(), juce::Rectangle<int> (42, 116, 672, 714));
        EXPECT_EQ (gui.getRightBrowser()->getBounds(), juce::Rectangle<int> (726, 116, 672, 714));
        EXPECT_EQ (gui.getStatusLine().getBounds(), juce::Rectangle<int> (50, 835, 1342, 28));
        EXPECT_EQ (gui.getConnectPanel().getTooltip(), "Connect - Connect to device or change connection.");
        EXPECT_EQ (gui.getModeSwitch().getTooltip(),
                   "Single/Multi Mode Selector - Switch mode to manage patches and parts separately.");
        EXPECT_EQ (gui.getBackgroundPictureName(), "window_tarqa");
        EXPECT_EQ (gui.getSizeSelector().getNumItems(), 10);
        // At size 100 the list shows id 5; elsewhere ids 1, 2, 3, 5, 8 and 10 stand for 60, 70,
        // 80, 100, 130 and 150.
        EXPECT_EQ (gui.getSizeSelector().getSelectedId(), 5);
        EXPECT_EQ (gui.getVersionPanel().getSizePercent(), 100);
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);

        // The user folders of both lines with their demo banks.
        for (bool morda : { false, true })
        {
            // Construction leaves both demo banks in the user folders of both lines, not only of
            // the current one.
            const auto user = juce::File (getFolderPath (morda ? g_mordaFolders : g_tarqaFolders, FolderKeys::user));
            EXPECT_TRUE (user.getChildFile (morda ? "demo.Mordatrone" : "demo.tarqa").existsAsFile());
            EXPECT_TRUE (user.getChildFile (morda ? "demo.Mordatronemulti" : "demo.tarqamulti").existsAsFile());
        }

        // The status line shows what anyone posts.
        postStatusText ("hello");
        // The posted text only reaches the status line once the messages are pumped.
        pumpMessages();
        EXPECT_EQ (gui.getStatusLine().getText(), "hello");
    }

    // The destructor clears both published globals.
    EXPECT_EQ (theManagerGui, nullptr);
    EXPECT_EQ (g_midiDevice.load(), nullptr);

    // Gone: a text posted now is dropped without harm.
    postStatusText ("late");
    // The late text is pumped after the editor is gone and must find no status line to write to.
    pumpMessages();

    // The settings were written at the end.
    resetSettings();
    loadSettings();
    EXPECT_EQ (getLastSizeFactor(), 100);
}

TEST_F (EditorFixture, StartsOverUserFoldersHoldingANameThatIsNotText)
{
    startWith (100);
    ASSERT_TRUE (createDataFolders());
    std::vector<std::string> hostilePaths;

    for (auto key : { FolderKeys::patch, FolderKeys::packs, FolderKeys::user })
    {
        const juce::File folder (getFolderPath (g_tarqaFolders, key));
        ASSERT_TRUE (hostile::createFileNamed (folder, hostile::overlongUtf8FileName()));
        // The paths are kept as byte strings and removed with ::unlink at the end.
        hostilePaths.push_back (folder.getFullPathName().toStdString() + "/" + hostile::overlongUtf8FileName());
    }

    {
        TarqatroneManagerGui gui;
        // Not replaced at once by what the start says about the unit.
        pumpMessages();
        pumpMessages();
        EXPECT_TRUE (gui.getStatusLine().getText().startsWith ("A file with an unreadable name in "))
            << gui.getStatusLine().getText();
        // The patch folder comes first in the loop, so its name is the one reported.
        EXPECT_TRUE (gui.getStatusLine().getText().contains ("ORVEK/Tarqatrone/Patch"));
    }

    // ::unlink returns 0 only if the file was still there, so this also checks that startup left
    // it in place.
    for (const auto& path : hostilePaths)
        EXPECT_EQ (::unlink (path.c_str()), 0);
}

TEST_F (EditorFixture, StartsOnTheSavedLineAndSwitchesLineFromTheConnectPanel)
{
    // A saved line of "MORDATRONE" starts the editor on that line, with the serial transport and
    // its background.
    startWith (100, "MORDATRONE");
    TarqatroneManagerGui gui;
    EXPECT_TRUE (g_isMordaLine);
    EXPECT_EQ (gui.getMidiDevice()->getTransport(), MidiDeviceBase::serialTransport);
    EXPECT_EQ (gui.getBackgroundPictureName(), "window_morda");
    EXPECT_EQ (gui.getConnectPanel().getLineSelector().getSelectedId(), ConnectStatePanel::mordaLineId);

    // Choosing the other line in the panel saves its name, swaps transport and background, and
    // leaves a resize cover in place.
    gui.getConnectPanel().getLineSelector().setSelectedId (ConnectStatePanel::tarqaLineId, juce::sendNotificationSync);
    EXPECT_FALSE (g_isMordaLine);
    EXPECT_EQ (getLastSelectUI(), "TARQATRONE");
    EXPECT_EQ (gui.getMidiDevice()->getTransport(), MidiDeviceBase::midiTransport);
    EXPECT_EQ (gui.getBackgroundPictureName(), "window_tarqa");
    ASSERT_NE (gui.getResizeCover(), nullptr);

    gui.getConnectPanel().getLineSelector().setSelectedId (ConnectStatePanel::mordaLineId, juce::sendNotificationSync);
    EXPECT_EQ (getLastSelectUI(), "MORDATRONE");
    EXPECT_EQ (gui.getMidiDevice()->getTransport(), MidiDeviceBase::serialTransport);
}

TEST_F (EditorFixture, StartupScaleFollowsTheSavedSize)
{
    struct Case { int saved; float scale; int percent; bool large; int selectorId; };

    // Saved 80 gives scale 0.801, not 0.8, and saved 230 is clamped to 150: scale 1.5 and list id
    // 10. Only the sizes above 80 use the large mode-switch pictures, while the connect panel is
    // large in every case.
    for (const auto& c : { Case { 125, 1.25f, 125, true, 0 }, Case { 80, 0.801f, 80, false, 3 },
                           Case { 60, 0.6f, 60, false, 1 }, Case { 150, 1.5f, 150, true, 10 },
                           Case { 230, 1.5f, 150, true, 10 } })
    {
        startWith (c.saved);
        TarqatroneManagerGui gui;
        SCOPED_TRACE (c.saved);
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), c.scale);
        EXPECT_EQ (gui.getVersionPanel().getSizePercent(), c.percent);
        EXPECT_EQ (gui.getModeSwitch().hasLargePictures(), c.large);
        EXPECT_TRUE (gui.getConnectPanel().hasLargePictures());
        EXPECT_EQ (gui.getSizeSelector().getSelectedId(), c.selectorId);
    }
}

TEST_F (EditorFixture, SizeListAppliesSavesAndSwapsThePictureSet)
{
    startWith (100);
    TarqatroneManagerGui gui;
    EXPECT_TRUE (gui.getModeSwitch().hasLargePictures());

    // The click at (10, 5) on the version panel opens the size list's popup.
    gui.getVersionPanel().mouseDown (leftMouseEvent (gui.getVersionPanel(), { 10.0f, 5.0f }));
    EXPECT_TRUE (gui.getSizeSelector().isPopupActive());
    gui.getSizeSelector().hidePopup();
    juce::PopupMenu::dismissAllActiveMenus();

    // Choosing id 3 from the list gives 0.81, unlike the 0.801 that a saved 80 gives at startup,
    // and switches both panels to the small pictures.
    gui.getSizeSelector().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 0.81f);
    EXPECT_EQ (gui.getVersionPanel().getSizePercent(), 80);
    EXPECT_FALSE (gui.getModeSwitch().hasLargePictures());
    EXPECT_FALSE (gui.getConnectPanel().hasLargePictures());

    gui.getSizeSelector().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (gui.getVersionPanel().getSizePercent(), 70);
    resetSettings();
    // Loading back shows that choosing from the list saves the size at once.
    loadSettings();
    EXPECT_EQ (getLastSizeFactor(), 70);

    gui.getSizeSelector().setSelectedId (8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.3f);
    EXPECT_EQ (gui.getVersionPanel().getSizePercent(), 130);
    EXPECT_TRUE (gui.getModeSwitch().hasLargePictures());
    EXPECT_EQ (getLastSizeFactor(), 130);
}

TEST_F (EditorFixture, ADragByTheLowerBorderRescalesWhenTheButtonIsReleased)
{
    startWith (100);
    TarqatroneManagerGui gui;
    juce::Point<int> pointer;
    bool buttonDown = false;
    // The hooks replace the real pointer and button queries, so the test decides where the drag is
    // and when it ends.
    gui.environment.mouseScreenPosition = [&] { return pointer; };
    gui.environment.isMouseButtonDown = [&] { return buttonDown; };

    // Re-sized with no button held (the window opening): no drag, and nothing ticks at idle.
    pointer = { 100, gui.getScreenY() + 600 };
    // A resize with no button held starts no timer, in the editor or in the status line.
    gui.setSize (1440, 900);
    EXPECT_FALSE (gui.isTimerRunning());
    EXPECT_FALSE (gui.getStatusLine().isTimerRunning());
    buttonDown = true;
    auto* cover = gui.getResizeCover();
    ASSERT_NE (cover, nullptr);

    // By the upper part of the border: no cover, so nothing to re-scale.
    pointer = { 100, gui.getScreenY() + 499 };
    // At 499 below the editor's top the cover stays hidden; at 500 it shows, so 500 is where a
    // drag starts to count.
    gui.setSize (1500, 900);
    EXPECT_FALSE (cover->isVisible());
    EXPECT_FALSE (gui.isTimerRunning());

    pointer = { 100, gui.getScreenY() + 500 };
    // 2448 by 1530 is 1.7 times 1440 by 900. The cover reaches 10 past each edge: -10, -10, 2448 +
    // 20, 1530 + 20.
    gui.setSize (2448, 1530);
    EXPECT_TRUE (cover->isVisible());
    EXPECT_TRUE (gui.isTimerRunning());
    EXPECT_EQ (cover->getBounds(), juce::Rectangle<int> (-10, -10, 2468, 1550));
    EXPECT_EQ (cover->getNormalImage().getBounds(), juce::Rectangle<int> (0, 0, 480, 300)) << "the line's cover picture";

    // While the button is held the timer only keeps waiting; the scale is untouched.
    gui.timerCallback();   // still held
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    EXPECT_TRUE (gui.isTimerRunning());

    buttonDown = false;
    // On release the scale becomes 2448 / 1440 = 1.7. The shown percent is capped at 150, the list
    // selects nothing (id 0) because 1.7 has no entry, and 150 is saved.
    gui.timerCallback();
    EXPECT_FALSE (cover->isVisible());
    EXPECT_FALSE (gui.getResizeCover()->getNormalImage().isValid()) << "the picture goes with the cover";
    EXPECT_FALSE (gui.isTimerRunning());
    EXPECT_NEAR (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.7f, 1e-6);
    EXPECT_EQ (gui.getVersionPanel().getSizePercent(), 150);
    EXPECT_EQ (gui.getSizeSelector().getSelectedId(), 0);
    EXPECT_EQ (getLastSizeFactor(), 150);
}

TEST_F (EditorFixture, ADragWhileADialogIsOpenKeepsThePictureSet)
{
    startWith (100);
    TarqatroneManagerGui gui;
    gui.environment.mouseScreenPosition = [&] { return juce::Point<int> (0, gui.getScreenY() + 600); };
    bool buttonDown = true;
    gui.environment.isMouseButtonDown = [&] { return buttonDown; };
    // openDialogs is the global list of open dialogs that TearDown closes.
    openDialogs.add (new CustomDialogComponent (&gui, new juce::Component(), true, "open", 33, true));

    // Halving the width to 720 gives scale 0.5, shown as 60, the lowest percent. The pictures stay
    // large because a dialog is open.
    gui.setSize (720, 450);
    buttonDown = false;
    gui.timerCallback();
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 0.5f);
    EXPECT_EQ (gui.getVersionPanel().getSizePercent(), 60);
    EXPECT_TRUE (gui.getModeSwitch().hasLargePictures());
}

TEST_F (EditorFixture, ConnectedModelDecidesTheModeSwitch)
{
    startWith (100);
    TarqatroneManagerGui gui;

    for (int model : { -1, 1, 2, 3, 4, 5, 6 })
    {
        SCOPED_TRACE (model);
        // The switch is put back to mode 1 before each model, so a forced mode 0 can't carry over.
        gui.getModeSwitch().setMode (1);
        g_connectedDeviceType = model;
        HardwareVersionRecord record;
        record.model = model;
        record.firmwareVersion = 123;
        record.firmwareVersionPresent = true;
        gui.connectedDeviceChanged (record);

        // Models -1, 3, 5 and 6 keep the switch enabled and in mode 1; the others disable it and
        // force mode 0. Model -1 also gives empty firmware text.
        const auto hasMulti = model == -1 || model == 3 || model == 5 || model == 6;
        EXPECT_EQ (gui.getModeSwitch().isEnabled(), hasMulti);
        EXPECT_EQ (gui.getModeSwitch().getMode(), hasMulti ? 1 : 0);
        EXPECT_EQ (gui.getVersionPanel().getFirmwareText(), model == -1 ? "" : "1.2.3");
    }
}

TEST_F (EditorFixture, LogoOpensTheWebPage)
{
    startWith (100);
    TarqatroneManagerGui gui;
    juce::StringArray opened;
    // The hook records the URL instead of opening a browser.
    gui.environment.openWebPage = [&] (const juce::URL& url) { opened.add (url.toString (false)); };

    // (154, 84) and (29, 50) miss the logo, while (153, 84) and (30, 15) hit it, which brackets
    // its clickable area.
    gui.mouseDown (leftMouseEvent (gui, { 154.0f, 84.0f }));
    gui.mouseDown (leftMouseEvent (gui, { 29.0f, 50.0f }));
    EXPECT_TRUE (opened.isEmpty());
    gui.mouseDown (leftMouseEvent (gui, { 153.0f, 84.0f }));
    gui.mouseDown (leftMouseEvent (gui, { 30.0f, 15.0f }));
    EXPECT_EQ (opened.size(), 2);

    // Only over the logo area is the editor's tooltip set.
    gui.mouseMove (leftMouseEvent (gui, { 100.0f, 50.0f }));
    EXPECT_TRUE (gui.getTooltip().isNotEmpty());
    gui.mouseMove (leftMouseEvent (gui, { 500.0f, 50.0f }));
    EXPECT_TRUE (gui.getTooltip().isEmpty());
}

TEST_F (EditorFixture, OpenDialogsCloseBeforeTheLookAndFeelsGo)
{
    startWith (100);
    bool contentGone = false;

    struct Content : juce::Component
    {
        explicit Content (bool& flag) : gone (flag) {}
        ~Content() override { gone = true; }
        bool& gone;
    };

    {
        TarqatroneManagerGui gui;
        openDialogs.add (new CustomDialogComponent (&gui, new Content (contentGone), true, "older", 33, true));
        // The newer dialog is parented to the older one. Destroying the editor must delete both
        // dialogs, with their contents, and empty the list.
        openDialogs.add (new CustomDialogComponent (openDialogs.getLast(), new juce::Component(), true, "newer", 33, true));
    }

    EXPECT_TRUE (contentGone);
    EXPECT_TRUE (openDialogs.isEmpty());
}

TEST_F (EditorFixture, MainWindowScreenshotsOfBothLines)
{
    for (const auto* line : { "TARQATRONE", "MORDATRONE" })
    {
        startWith (100, line);
        auto window = openWindow();
        ASSERT_NE (editor, nullptr);

        // Both panes open a bank file of the line.
        EXPECT_TRUE (pumpMessagesUntil ([this] { return editor->getLeftBrowser()->currentLocation.path.isNotEmpty()
                                             && editor->getRightBrowser()->currentLocation.path.isNotEmpty(); }));

        for (auto [id, percent] : { std::pair { 1, 60 }, std::pair { 5, 100 }, std::pair { 10, 150 } })
        {
            editor->getSizeSelector().setSelectedId (id, juce::sendNotificationSync);
            const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
            // The snapshot is taken at the global scale, so its width is 1440 times that scale;
            // at() maps editor coordinates to it, for example x 100 at scale 0.6 is pixel 60.
            const auto image = editor->createComponentSnapshot ({ 0, 0, 1440, 900 }, true, scale);
            EXPECT_EQ (image.getWidth(), juce::roundToInt (1440 * scale));
            saveTestArtefact (image, "main-window-" + juce::String (line).toLowerCase() + "-" + juce::String (percent));

            // What the user sees at every size: the line's colour under the header, the first
            // tile's number and name cells, and the status line's text.
            SCOPED_TRACE (percent);
            const auto at = [&] (int x, int y) { return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
            // Each line has its own header colour.
            const auto lineColour = juce::String (line) == "MORDATRONE" ? juce::Colour (0xff04a1a2) : juce::Colour (0xffcb4c13);
            for (int x : { 100, 700, 1300 })
                EXPECT_TRUE (pixels::isNear (at (x, 101), lineColour, 24)) << x;
            EXPECT_TRUE (pixels::isNear (at (62, 235), juce::Colour (0xff525258), 12));
            EXPECT_GT (pixels::count (image, (juce::Rectangle<float> (44.0f, 205.0f, 20.0f, 30.0f) * scale).toNearestInt(), pixels::near (juce::Colour (0xffe3e3e4), 40)), 2) << "the slot number";
            EXPECT_TRUE (pixels::isNear (at (105, 220), juce::Colour (0xff36363a), 12));
            const auto statusArea = juce::Rectangle<float> (50.0f, 835.0f, 400.0f, 28.0f) * scale;
            EXPECT_GT (pixels::count (image, statusArea.toNearestInt(), pixels::near (juce::Colour (0xffb69234), 40)), 20);
        }
    }
}

TEST_F (EditorFixture, ToolbarButtonsReachThePanesThroughTheBrowserPair)
{
    startWith (100);
    TarqatroneManagerGui gui;
    pumpMessages();

    auto* toolbar = gui.getToolbar();
    ASSERT_NE (toolbar, nullptr);
    // The toolbar's buttons are children of the editor itself, and the toolbar shares the editor's
    // resize cover.
    EXPECT_EQ (toolbar->getButton (Toolbar::copyPatches)->getBounds(), juce::Rectangle<int> (869, 14, 56, 70));
    EXPECT_EQ (toolbar->getButton (Toolbar::copyPatches)->getParentComponent(), &gui);
    EXPECT_EQ (gui.getResizeCover(), toolbar->getResizeCover());
    // The global browser pair points at the editor's two panes, which is how the toolbar reaches
    // them.
    EXPECT_EQ (theBrowserPair.left, gui.getLeftBrowser());
    EXPECT_EQ (theBrowserPair.right, gui.getRightBrowser());

    // Copy with nothing selected: refused in its wait window, the text on the status line.
    toolbar->getButton (Toolbar::copyPatches)->triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&gui] { return gui.getStatusLine().getText() == "Please select one or more patches."; }));

    // A tile selected on the left, then Rename with nothing else selected reaches the model.
    gui.getLeftBrowser()->tilesView->selection.addRange ({ 0, 1 });
    // Tile 0 is selected in both panes, so Rename sees two patches and refuses with the one-patch
    // text.
    gui.getRightBrowser()->tilesView->selection.addRange ({ 0, 1 });
    toolbar->getButton (Toolbar::renamePatch)->triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&gui] { return gui.getStatusLine().getText() == "Select one patch to rename."; }));
    // Waits until any modal wait window has closed, so the next test doesn't start under it.
    pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
}

TEST_F (EditorFixture, DragsAcrossTheSmallPictureSetRescaleTheWindowBothWaysAndSaveTheSize)
{
    startWith (100);
    auto window = openWindow();
    ASSERT_NE (editor, nullptr);

    juce::Component* corner = nullptr;
    for (auto* child : window->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);

    // The pointer follows the corner, far below the editor's top: a drag by the corner.
    bool buttonDown = false;
    // The pointer follows the corner, which is far below the 500 line, so the editor treats every
    // corner drag as a drag by the border.
    editor->environment.mouseScreenPosition = [&] { return corner->getScreenBounds().getCentre(); };
    editor->environment.isMouseButtonDown = [&] { return buttonDown; };

    // Drags the window's corner by this many units, releases it and waits for the editor's timer to re-scale.
    const auto dragCornerBy = [&] (juce::Point<float> offset)
    {
        const auto start = corner->getLocalBounds().getCentre().toFloat();
        buttonDown = true;
        // The button state is set before the mouse calls because the editor's timer reads the
        // hook, not the events.
        corner->mouseDown (leftMouseEvent (*corner, start));
        corner->mouseDrag (leftMouseEvent (*corner, start + offset * 0.5f, start, true));
        corner->mouseDrag (leftMouseEvent (*corner, start + offset, start, true));
        // The cover must already show before the release; afterwards the test waits for the timer
        // to hide it and rescale.
        ASSERT_NE (editor->getResizeCover(), nullptr);
        EXPECT_TRUE (editor->getResizeCover()->isVisible());
        corner->mouseUp (leftMouseEvent (*corner, start + offset, start, true));
        buttonDown = false;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! editor->getResizeCover()->isVisible(); }));
        pumpMessages();
    };

    // What the user sees after each drag: the window's own picture and the tiles, not the cover;
    // the toolbar's Rename button from the picture set of the new size.
    const auto checkWindow = [&] (const juce::String& name)
    {
        const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        const auto image = editor->createComponentSnapshot ({ 0, 0, 1440, 900 }, true, scale);
        saveTestArtefact (image, "main-window-dragged-" + name);

        const auto at = [&] (int x, int y) { return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
        // The line's colour under the header: a thin rule, so looked for in a band at any scale.
        for (int x : { 100, 700, 1300 })
        {
            // At small scales a single pixel can miss the thin rule, so a 20 by 10 band is
            // searched for more than 4 pixels of the colour.
            const auto band = (juce::Rectangle<float> ((float) x, 96.0f, 20.0f, 10.0f) * scale).toNearestInt();
            EXPECT_GT (pixels::count (image, band, pixels::near (juce::Colour (0xffcb4c13), 40)), 4) << name << " " << x;
        }
        EXPECT_TRUE (pixels::isNear (at (62, 235), juce::Colour (0xff525258), 12)) << name;
        EXPECT_TRUE (pixels::isNear (at (105, 220), juce::Colour (0xff36363a), 12)) << name;

        // The button's layout rectangle in editor units, scaled to image pixels.
        const auto rename = (Toolbar::layoutOf (Toolbar::renamePatch).bounds.toFloat() * scale).toNearestInt();
        EXPECT_GT (pixels::count (image, rename, [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.6f; }), 20) << name;
    };

    const auto savedSize = []
    {
        // Reading the file back proves that the size was saved, not only applied.
        resetSettings();
        loadSettings();
        return getLastSizeFactor();
    };

    // From 100 % down to the smallest window: across 80 %, to the small pictures.
    dragCornerBy ({ -2000.0f, -2000.0f });
    const auto smallScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    EXPECT_LE (smallScale, 0.8f);
    EXPECT_FALSE (editor->getModeSwitch().hasLargePictures());
    EXPECT_FALSE (editor->getConnectPanel().hasLargePictures());
    // The shown percent never goes below 60, whatever scale the smallest window gives.
    EXPECT_EQ (editor->getVersionPanel().getSizePercent(), juce::jmax (60, juce::roundToInt (smallScale * 100.0f)));
    EXPECT_EQ (savedSize(), editor->getVersionPanel().getSizePercent());
    EXPECT_EQ (editor->getSizeSelector().getSelectedId(), 0);
    checkWindow ("small");
    const auto smallPictureWidth = editor->getToolbar()->getButton (Toolbar::renamePatch)->getNormalImage().getWidth();

    // And up again past 80 %: the large pictures.
    dragCornerBy ({ 900.0f, 560.0f });
    const auto largeScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    EXPECT_GT (largeScale, 0.8f);
    EXPECT_TRUE (editor->getModeSwitch().hasLargePictures());
    EXPECT_TRUE (editor->getConnectPanel().hasLargePictures());
    EXPECT_EQ (savedSize(), editor->getVersionPanel().getSizePercent());
    EXPECT_EQ (editor->getVersionPanel().getSizePercent(), juce::jlimit (60, 150, juce::roundToInt (largeScale * 100.0f)));
    checkWindow ("large");
    // The large picture set is exactly twice as wide as the small one.
    EXPECT_EQ (editor->getToolbar()->getButton (Toolbar::renamePatch)->getNormalImage().getWidth(), 2 * smallPictureWidth);
}

TEST_F (EditorFixture, AnOpenChooserHoldsTheWindowAndItsAnswerActsAtOnce)
{
    startWith (100);
    const auto window = openWindow();
    pumpMessages();
    auto& toolbar = *editor->getToolbar();
    auto& importButton = *toolbar.getButton (Toolbar::importBank);

    const auto source = juce::File::createTempFile ("chosen.tarqa");
    ASSERT_TRUE (createEmptyBankFile (source.getFullPathName()));
    // The chosen bank is expected to be copied, under the same name, into the packs folder of the
    // current line.
    const auto imported = juce::File (getFolderPath (getLineFolders(), FolderKeys::packs)).getChildFile (source.getFileName());

    // The first chooser answers once told to; any later one cancels at once,
    // so that a second chooser shows as a count rather than a hang.
    StandInChooser chooser (source.getFullPathName().toStdString() + "\n", 0, "zenity",
                            "echo opened >> \"$dir/opened\"\n"
                            "if [ \"$(wc -l < \"$dir/opened\")\" -ne 1 ]; then exit 1; fi\n"
                            "while [ ! -e \"$dir/go\" ]; do /bin/sleep 0.01; done");
    // Counts the chooser starts, one line in "opened" per start. The chooser's script exits at
    // once for any start after the first.
    const auto choosersOpened = [&chooser]
    {
        juce::StringArray lines;
        lines.addLines (chooser.folder.getChildFile ("opened").loadFileAsString());
        lines.removeEmptyStrings();
        return lines.size();
    };

    juce::StringArray texts;
    // Every status text is collected, so the checks can also prove that a text never appeared.
    setStatusTextSink ([&texts] (const juce::String& text) { texts.add (text); });

    // While it is open, the user presses the panes' Copy and Delete keys and
    // clicks Import and Backup.
    bool tried = false, importedBeforeAnswer = true, keyStartedAJob = true;
    // Runs inside the chooser's modal loop once it has started: keys and clicks that must all be
    // ignored. Creating "go" then lets the chooser answer.
    whenTrue ([&] { return choosersOpened() > 0; }, [&]
    {
        EXPECT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
        editor->getLeftBrowser()->tilesView->grabKeyboardFocus();   // the click on Import took it
        peerinput::pressKey (*editor, juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0));
        peerinput::pressKey (*editor, juce::KeyPress (juce::KeyPress::deleteKey));
        // A job started by a key would show an AlertWindow as the modal component.
        keyStartedAJob = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr;
        peerinput::click (importButton);
        peerinput::click (*toolbar.getButton (Toolbar::backupUnit));
        pumpMessages();
        importedBeforeAnswer = imported.exists();
        tried = true;
        chooser.folder.getChildFile ("go").create();
    });

    // The click returns once the chooser has answered, with the bank imported.
    peerinput::click (importButton);
    EXPECT_TRUE (tried);
    EXPECT_FALSE (importedBeforeAnswer);
    EXPECT_TRUE (imported.existsAsFile()) << "the chosen bank is imported as soon as the chooser answers";
    EXPECT_EQ (choosersOpened(), 1) << "a click on Import opened a second chooser";
    EXPECT_FALSE (keyStartedAJob) << "a pane's key started its job while the chooser was open";

    EXPECT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_TRUE (texts.contains ("Import completed!"));
    EXPECT_FALSE (texts.contains ("Please connect to Tarqatrone first.")) << "Backup ran while the chooser was open";
    EXPECT_FALSE (texts.contains ("Please select one or more patches.")) << "a pane's key ran while the chooser was open";

    // The window takes input again.
    texts.clear();
    // Once the chooser is gone, Backup runs again and refuses because no unit is connected.
    peerinput::click (*toolbar.getButton (Toolbar::backupUnit));
    pumpMessages();
    EXPECT_TRUE (texts.contains ("Please connect to Tarqatrone first."));

    // The sink is cleared before the test's strings go out of scope.
    setStatusTextSink (nullptr);
    imported.deleteFile();
    source.deleteFile();
}

TEST_F (EditorFixture, ABoxClosedWithAClickOnOkLeavesNoPictureBehind)
{
    startWith (100);
    const auto window = openWindow();
    pumpMessages();

    // Export, and a chooser that answers a path it cannot use: a box says why.
    {
        // The chooser answers a relative path, which export refuses with a box.
        const StandInChooser chooser ("banks/x.tarqa\n");
        peerinput::click (*editor->getToolbar()->getButton (Toolbar::exportBanks));
    }

    juce::AlertWindow* box = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&box]
    {
        box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return box != nullptr;
    }));
    EXPECT_TRUE (box->getDescription().contains ("relative path")) << box->getDescription();

    juce::Button* ok = nullptr;
    // The OK button is found by its text among the box's children.
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "OK")
            ok = button;
    ASSERT_NE (ok, nullptr);

    // The box on the screen as it is drawn with the pointer on OK. Other
    // tests' windows may pass over it meanwhile, so what is checked is only
    // whether this picture is there.
    peerinput::moveOnto (*ok);
    const auto boxArea = box->getScreenBounds();
    const auto drawn = box->createComponentSnapshot (box->getLocalBounds());
    // The grab is compared with the box's own snapshot until at least 90% of it matches.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shareAlike (onScreen (boxArea), drawn) > 0.9f; })) << "the box never showed";
    saveTestArtefact (onScreen (window->getScreenBounds()), "box-refusal-open");

    // Clicked, with the pointer left where the OK button was.
    juce::Component::SafePointer<juce::AlertWindow> closing (box);
    peerinput::click (*ok);
    // The SafePointer turns null once the box is deleted.
    ASSERT_TRUE (pumpMessagesUntil ([&closing] { return closing == nullptr; }));
    // Within five seconds less than half of the area may still match the box.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shareAlike (onScreen (boxArea), drawn) < 0.5f; }, 5000))
        << "the box's picture stayed on the screen";
    saveTestArtefact (onScreen (window->getScreenBounds()), "box-refusal-closed-by-click");
}

TEST_F (EditorFixture, ABoxClosedByTheProgramWithThePointerNeverOnItLeavesNoPictureBehind)
{
    startWith (100);
    const auto window = openWindow();
    pumpMessages();

    // A box that shows and goes without any input in it: what is known of it
    // is only that it took the keyboard focus as it showed.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Message", "Closed by the program.");

    juce::Component::SafePointer<juce::Component> box;
    ASSERT_TRUE (pumpMessagesUntil ([&box]
    {
        box = juce::Component::getCurrentlyModalComponent();
        return box != nullptr;
    }));

    const auto boxArea = box->getScreenBounds();
    const auto drawn = box->createComponentSnapshot (box->getLocalBounds());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shareAlike (onScreen (boxArea), drawn) > 0.9f; })) << "the box never showed";

    // The box is closed by the program, with no input ever given to it; the same screen checks
    // follow.
    box->exitModalState (0);
    ASSERT_TRUE (pumpMessagesUntil ([&box] { return box == nullptr; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shareAlike (onScreen (boxArea), drawn) < 0.5f; }, 5000))
        << "the box's picture stayed on the screen";
    saveTestArtefact (onScreen (window->getScreenBounds()), "box-closed-by-the-program");
}
