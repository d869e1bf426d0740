/*
 * Tests that name windows opened inside the program's main window take typed keys into their first
 * field, for each line (Mordatrone or Tarqatrone) at 60% and 150% size. SetUp writes a one-patch
 * bank and settings that point the left pane at it. It then opens the main window and waits until
 * the first tile reads "Old Name". JoinWatcher listens on the editor to see whether a name window
 * was already visible when it became a child. expectTypingReaches is handed to whenOpen; it types
 * through the window's peer, checks the field's text and its pixels in a snapshot, then confirms
 * with Return.
 */
#include "app/OrvekManagerApplication.h"
#include "app/TarqatroneManagerGui.h"
#include "banks/ManagerTestSupport.h"
#include "banks/files/SettingsStore.h"
#include "banks/files/UserFolders.h"
#include "banks/model/TarqaDat.h"
#include "browser/AuthorRenameAlertWindow.h"
#include "browser/MyTableviewBox.h"
#include "browser/PatchRenameAlertWindow.h"
#include "support/Artefacts.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"
#include "support/NameWindowTesting.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

using namespace namewindows;

namespace
{
/** The program's main window on a line and at a size, its left pane showing
    a bank file whose first slot holds "Old Name". */
class NameWindowsInMainWindow : public ::testing::TestWithParam<std::tuple<bool, int>>
{
protected:
    void SetUp() override
    {
        // The parameter is (Mordatrone line, size percent); for example (true, 150) picks the
        // Mordatrone folders and the file "Typing.Mordatrone".
        const auto [morda, percent] = GetParam();
        selectLine (morda);

        bankFile = juce::File (getFolderPath (morda ? g_mordaFolders : g_tarqaFolders, FolderKeys::user))
                       .getChildFile (morda ? "Typing.Mordatrone" : "Typing.tarqa");
        bankFile.getParentDirectory().createDirectory();
        // The bank must exist before the settings name it as the last local path, so the editor
        // finds it when the window opens.
        ASSERT_TRUE (managertest::saveOnePatchBank (bankFile, morda, "Old Name"));

        // Reset first so only the size, line and path set below differ from defaults; all are
        // saved before the window is built, which reads them at start.
        resetSettings();
        setLastSizeFactor (percent);
        setLastSelectUI (morda ? "MORDATRONE" : "TARQATRONE");
        if (morda)
            setLastLocalPathLMorda (bankFile.getFullPathName());
        else
            setLastLocalPathL (bankFile.getFullPathName());
        ASSERT_TRUE (saveSettings());

        window = std::make_unique<OrvekManagerApplication::MainWindow> ("ORVEK Manager");
        editor = dynamic_cast<TarqatroneManagerGui*> (window->getContentComponent());
        ASSERT_NE (editor, nullptr);
        // The bank loads through messages, so the fixture pumps them until the first slot's name
        // shows up.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return leftModel().getEntryName (0) == "Old Name"; }));
        editor->addComponentListener (&joins);
    }

    void TearDown() override
    {
        // SetUp's ASSERTs can return before editor is set, so the listener is removed only if one
        // was added.
        if (editor != nullptr)
            editor->removeComponentListener (&joins);

        // The window goes first; the saved size factor changed the global scale, which later tests
        // share, so it is put back to 1.
        window = nullptr;
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        selectLine (false);
        bankFile.deleteFile();
        resetSettings();
        saveSettings();
    }

    MyTableviewModel& leftModel() const { return *editor->getLeftBrowser()->tilesView->model; }

    /** What a name window shows right after it opened, with what was typed in it. */
    void expectTypingReaches (MyAlertWindow& nameWindow, const juce::String& editorName, const juce::String& typed,
                              const juce::String& picture)
    {
        auto* field = nameWindow.getTextEditor (editorName);
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (nameWindow.getParentComponent(), editor);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), field) << picture;

        // Shown as a window of its own first, it would take the system's keyboard
        // focus away with it, and keys would go nowhere. (The system's focus
        // itself is not asked: other tests' windows share the display.)
        EXPECT_FALSE (joins.joinedWhileVisible) << picture;
        // Keys go through the peer as real key presses would, reaching whichever component has
        // focus.
        auto* peer = nameWindow.getPeer();
        ASSERT_NE (peer, nullptr);

        const auto before = field->getText();
        // Each character becomes a KeyPress whose key code and text character are that character.
        for (auto character : typed)
            peer->handleKeyPress (juce::KeyPress ((int) character, {}, character));
        EXPECT_EQ (field->getText(), before + typed) << picture;

        // The window as the user sees it inside the main window: the typed name in its field.
        const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        // The snapshot covers the editor's 1440 x 900 design area at the global scale, so at 150%
        // the image is 2160 x 1350 pixels.
        const auto image = editor->createComponentSnapshot ({ 0, 0, 1440, 900 }, true, scale);
        saveTestArtefact (image, picture);
        // The field's bounds are moved into editor coordinates and scaled to image pixels; a 200 x
        // 24 field at 150% covers 300 x 36.
        const auto fieldArea = (editor->getLocalArea (field, field->getLocalBounds()).toFloat() * scale).toNearestInt();
        const auto fieldColour = field->findColour (juce::TextEditor::backgroundColourId);
        const auto textColour = field->findColour (juce::TextEditor::textColourId);
        // Background must cover more than four rows' worth of the field's width; text gets a wider
        // tolerance, since its glyph edges are blended.
        EXPECT_GT (pixels::count (image, fieldArea, pixels::near (fieldColour, 24)), fieldArea.getWidth() * 4) << picture;
        EXPECT_GT (pixels::count (image, fieldArea, pixels::near (textColour, 60)), 10) << picture;

        // Return confirms the window, so the rename it asked for goes ahead.
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

    juce::String pictureName (const juce::String& kind) const
    {
        const auto [morda, percent] = GetParam();
        // For example "name-window-typed-toolbar-mordatrone-150".
        return "name-window-typed-" + kind + (morda ? "-mordatrone-" : "-tarqatrone-") + juce::String (percent);
    }

    /** Sees each name window join the main editor, and whether it was already showing then. */
    struct JoinWatcher : juce::ComponentListener
    {
        void componentChildrenChanged (juce::Component& parent) override
        {
            // Only a name window that is new to the list and already visible sets the flag; one
            // that joins hidden and shows later does not.
            for (auto* child : parent.getChildren())
                if (dynamic_cast<MyAlertWindow*> (child) != nullptr && ! children.contains (child) && child->isVisible())
                    joinedWhileVisible = true;

            // Kept so the next call can tell which children are new; it starts empty, so the first
            // call judges every child.
            children = parent.getChildren();
        }

        juce::Array<juce::Component*> children;
        bool joinedWhileVisible = false;
    };

    JoinWatcher joins;
    juce::File bankFile;
    std::unique_ptr<OrvekManagerApplication::MainWindow> window;
    TarqatroneManagerGui* editor = nullptr;
};
}

TEST_P (NameWindowsInMainWindow, KeysTypedIntoAFreshRenameWindowReachTheNameField)
{
    // Opened from the toolbar with the first tile selected; typed and confirmed with Return.
    auto* tiles = editor->getLeftBrowser()->tilesView.get();
    tiles->selectTile (0, {}, false);
    // The click is handled later as a message, so the whenOpen call after it is still in time for
    // the window.
    editor->getToolbar()->getButton (Toolbar::renamePatch)->triggerClick();   // handled as a message, as a click is
    whenOpen ([&] (MyAlertWindow& nameWindow) { expectTypingReaches (nameWindow, "Multi Name", " A", pictureName ("toolbar")); });
    // Return appended " A" to "Old Name"; the new name reaches the model through messages.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return leftModel().getEntryName (0) == "Old Name A"; }))
        << leftModel().getEntryName (0);

    // Opened by a double click on the tile.
    whenOpen ([&] (MyAlertWindow& nameWindow) { expectTypingReaches (nameWindow, "Multi Name", "B", pictureName ("tile")); });
    auto& tile = tiles->getTile (0);
    const auto centre = tile.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // A synthetic double click at the tile's centre with a left button held and a click count of
    // 2.
    tile.mouseDoubleClick ({ juce::Desktop::getInstance().getMainMouseSource(), centre,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &tile, &tile, now, centre, now, 2, false });
    EXPECT_TRUE (pumpMessagesUntil ([this] { return leftModel().getEntryName (0) == "Old Name AB"; }))
        << leftModel().getEntryName (0);
}

TEST_P (NameWindowsInMainWindow, MultiAndDesignerWindowsTakeTypedKeysInTheirFirstField)
{
    whenOpen ([&] (MyAlertWindow& nameWindow) { expectTypingReaches (nameWindow, "Multi Name", "Z", pictureName ("multi")); });
    // Only the first of the three fields is typed into, so "Up" and "Low" come back unchanged.
    EXPECT_EQ (runPatchRenameWindow ("Rename Patch", { "Multi", "Up", "Low" }, 16, true),
               (std::vector<juce::String> { "MultiZ", "Up", "Low" }));

    whenOpen ([&] (MyAlertWindow& nameWindow) { expectTypingReaches (nameWindow, "New Author", "e", pictureName ("designer")); });
    EXPECT_EQ (runAuthorRenameWindow ("Rename Author", "Ann", 16), std::vector<juce::String> { "Anne" });
}

// Four instances: each line at 60 and 150, named for example "Mordatrone60".
INSTANTIATE_TEST_SUITE_P (LinesAndSizes, NameWindowsInMainWindow,
                          ::testing::Combine (::testing::Bool(), ::testing::Values (60, 150)),
                          [] (const auto& info)
                          {
                              return std::string (std::get<0> (info.param) ? "Mordatrone" : "Tarqatrone")
                                   + std::to_string (std::get<1> (info.param));
                          });
