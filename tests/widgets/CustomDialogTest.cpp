/*
 * Tests the modal dialogs drawn over the main editor: where the panel, title and close button sit,
 * and how dialogs stack and close. It also covers how keys are kept from the editor and focus
 * given back, how dragging the darkened area moves the window, and what happens with no main
 * window. DialogTestApp hosts a KeyRecordingEditor in a window, so any key that gets past a dialog
 * lands in its keys list. Open dialogs are tracked in the global openDialogs, which the tests
 * inspect after each close.
 */
#include "widgets/ApplicationDelegate.h"
#include "widgets/CustomDialogComponent.h"
#include "support/Artefacts.h"
#include "support/DialogHostApp.h"
#include "support/MessagePump.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
/** Stands for the main editor: remembers the keys that reach it. */
struct KeyRecordingEditor : juce::Component
{
    KeyRecordingEditor()
    {
        setWantsKeyboardFocus (true);
        setSize (1440, 900);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key);
        // Returning true consumes every key, so a key counted here reached the editor itself.
        return true;
    }

    juce::Array<juce::KeyPress> keys;
};

using DialogTestApp = DialogHostApp<KeyRecordingEditor>;

struct Content : juce::Component
{
    Content (int w, int h, bool* deletedFlag = nullptr) : deleted (deletedFlag)
    {
        setWantsKeyboardFocus (true);
        setSize (w, h);
    }

    ~Content() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    // Optional flag set on destruction, so a test can see whether a dialog deleted its content.
    bool* deleted;
};

}

TEST (CustomDialog, CentresItsPanelInTheDesignAreaWithTitleAndCloseButton)
{
    DialogTestApp app;
    auto* dialog = showCustomDialog (new Content (600, 400), true, "Firmware\nUpdater", 33, true);
    ASSERT_NE (dialog, nullptr);

    EXPECT_EQ (dialog->getParentComponent(), &app.editor);
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 1440, 900));
    // The panel is the content plus a 40-pixel title strip: 600 x 440, centred in 1440 x 900. That
    // gives x = (1440 - 600) / 2 = 420 and y = (900 - 440) / 2 = 230, with the content starting at
    // 230 + 40 = 270.
    EXPECT_EQ (dialog->getPanelArea(), juce::Rectangle<int> (420, 230, 600, 440));
    EXPECT_EQ (dialog->getContentComponent()->getBounds(), juce::Rectangle<int> (420, 270, 600, 400));
    // The newline in the given title is shown as a space.
    EXPECT_EQ (dialog->getTitleLabel().getText(), "Firmware Updater");
    EXPECT_EQ (dialog->getTitleLabel().getBounds(), juce::Rectangle<int> (430, 240, 400, 20));
    ASSERT_NE (dialog->getCloseButton(), nullptr);
    EXPECT_EQ (dialog->getCloseButton()->getBounds(), juce::Rectangle<int> (990, 240, 20, 20));

    const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
    saveTestArtefact (image, "custom-dialog");
    // Alpha 0xc0 is the dimming over the editor. The pixels one step outside each panel edge (x
    // 419 and 1020, y 229 and 670) are the frame colour.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0xc0);                  // the darkened window
    EXPECT_EQ (image.getPixelAt (419, 500), juce::Colour (0xff909090));    // the frame, just outside the panel
    EXPECT_EQ (image.getPixelAt (1020, 500), juce::Colour (0xff909090));
    EXPECT_EQ (image.getPixelAt (700, 229), juce::Colour (0xff909090));
    EXPECT_EQ (image.getPixelAt (700, 670), juce::Colour (0xff909090));
    EXPECT_EQ (image.getPixelAt (900, 262), juce::Colour (0xff151515));    // the title strip
    EXPECT_EQ (image.getPixelAt (900, 300), juce::Colour (0xff000000));    // the panel under the content

    // Centred title, no strip, no close button.
    auto* plain = showCustomDialog (new Content (300, 200), false, "Plain", 36, false);
    ASSERT_NE (plain, nullptr);
    // Without the strip the panel is just the content: (1440 - 300) / 2 = 570 and (900 - 200) / 2
    // = 350. The 400-wide title is centred on x 720, so it starts at 520.
    EXPECT_EQ (plain->getPanelArea(), juce::Rectangle<int> (570, 350, 300, 200));
    EXPECT_EQ (plain->getTitleLabel().getBounds(), juce::Rectangle<int> (520, 360, 400, 20));
    EXPECT_EQ (plain->getCloseButton(), nullptr);
}

TEST (CustomDialog, StacksClosesInOrderAndOnlyClosesItsOwn)
{
    DialogTestApp app;
    bool firstGone = false, secondGone = false;

    auto* first = showCustomDialog (new Content (600, 400, &firstGone), true, "First", 33, true);
    auto* second = showCustomDialog (new Content (200, 100, &secondGone), true, "Second", 33, true);
    ASSERT_EQ (openDialogs.size(), 2);
    // A second dialog is parented to the first, not to the editor, and openDialogs lists them in
    // opening order.
    EXPECT_EQ (second->getParentComponent(), first);
    EXPECT_EQ (openDialogs.getLast(), second);

    // Neither null nor a component that is no open dialog changes anything.
    Content stranger (10, 10);
    // Both calls must leave the two open dialogs untouched.
    closeCustomDialog (nullptr);
    closeCustomDialog (&stranger);
    EXPECT_EQ (openDialogs.size(), 2);

    // The close button closes its own dialog with its content.
    second->getCloseButton()->triggerClick();
    // The checks follow a message pump, so a close that is posted rather than done at once is
    // covered too.
    pumpMessages();
    EXPECT_TRUE (secondGone);
    EXPECT_FALSE (firstGone);
    ASSERT_EQ (openDialogs.size(), 1);
    EXPECT_EQ (openDialogs.getFirst(), first);

    showCustomDialog (new Content (200, 100, &secondGone), false, {}, 33, false);
    // The flag is still true from the earlier close, so it is reset to catch this dialog's
    // deletion only.
    secondGone = false;
    closeAllCustomDialogs();
    EXPECT_TRUE (firstGone);
    EXPECT_TRUE (secondGone);
    EXPECT_TRUE (openDialogs.isEmpty());
}

TEST (CustomDialog, NewestClosesFirstAtExit)
{
    DialogTestApp app;
    juce::StringArray closed;

    struct Announcing : Content
    {
        Announcing (juce::StringArray& log, juce::String n) : Content (100, 100), closedLog (log), name (std::move (n)) {}
        ~Announcing() override { closedLog.add (name); }
        juce::StringArray& closedLog;
        juce::String name;
    };

    showCustomDialog (new Announcing (closed, "older"), true, {}, 33, true);
    showCustomDialog (new Announcing (closed, "newer"), true, {}, 33, true);
    closeAllCustomDialogs();
    // The log order shows that closeAllCustomDialogs deletes the newest dialog first.
    EXPECT_EQ (closed, juce::StringArray ({ "newer", "older" }));
}

TEST (CustomDialog, TakesEveryKeyAndGivesTheFocusBack)
{
    DialogTestApp app;
    app.editor.grabKeyboardFocus();
    ASSERT_TRUE (app.editor.hasKeyboardFocus (false));

    auto* dialog = showCustomDialog (new Content (300, 200), true, "Keys", 33, true);
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->getContentComponent()->hasKeyboardFocus (false));

    auto* peer = app.window->getPeer();
    ASSERT_NE (peer, nullptr);
    // Keys go in through the window's peer as real key events would, so focus alone decides where
    // they land.
    peer->handleKeyPress (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 'c'));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_TRUE (app.editor.keys.isEmpty());

    closeCustomDialog (dialog);
    // Closing gives the focus back to the editor, which held it before, and keys reach it again.
    EXPECT_TRUE (app.editor.hasKeyboardFocus (false));
    peer->handleKeyPress (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 'c'));
    EXPECT_EQ (app.editor.keys.size(), 1);
}

TEST (CustomDialog, FocusIsNotGivenBackToAComponentThatWentAway)
{
    DialogTestApp app;
    auto focusable = std::make_unique<Content> (10, 10);
    app.editor.addAndMakeVisible (*focusable);
    focusable->grabKeyboardFocus();

    auto* dialog = showCustomDialog (new Content (300, 200), true, {}, 33, true);
    // The component that held the focus is deleted while the dialog is open, so the focus recorded
    // for it is gone.
    focusable = nullptr;
    closeCustomDialog (dialog);   // must not touch the deleted component
    EXPECT_TRUE (openDialogs.isEmpty());
}

TEST (CustomDialog, DraggingTheDarkenedAreaMovesTheMainWindow)
{
    DialogTestApp app;
    auto* dialog = showCustomDialog (new Content (300, 200), true, {}, 33, true);
    ASSERT_NE (dialog, nullptr);

    const auto startWindow = app.window->getScreenPosition();
    const juce::Point<float> downAt (50.0f, 50.0f);
    // The desktop mouse position and the event both move by (30, 20), and the window must end up
    // offset by exactly that.
    juce::Desktop::setMousePosition (dialog->localPointToGlobal (downAt).roundToInt());
    dialog->mouseDown (leftMouseEvent (*dialog, downAt, downAt, false));

    juce::Desktop::setMousePosition (dialog->localPointToGlobal (downAt + juce::Point<float> (30.0f, 20.0f)).roundToInt());
    dialog->mouseDrag (leftMouseEvent (*dialog, downAt + juce::Point<float> (30.0f, 20.0f), downAt, true));
    dialog->mouseUp (leftMouseEvent (*dialog, downAt + juce::Point<float> (30.0f, 20.0f), downAt, true));

    EXPECT_EQ (app.window->getScreenPosition(), startWindow + juce::Point<int> (30, 20));
}

TEST (CustomDialog, WithoutAMainWindowNothingOpens)
{
    bool gone = false;
    // With no main window, nullptr comes back and the content passed in is deleted at once, as the
    // flag shows.
    EXPECT_EQ (showCustomDialog (new Content (10, 10, &gone), true, {}, 33, true), nullptr);
    EXPECT_TRUE (gone);
    EXPECT_TRUE (openDialogs.isEmpty());

    // A listener with no target forwards nothing.
    WindowDragMouseListener listener;
    Content c (10, 10);
    // No expectation follows: these calls must simply do nothing without a window to move.
    listener.mouseDown (leftMouseEvent (c, {}, {}, false));
    listener.mouseDrag (leftMouseEvent (c, { 5.0f, 5.0f }, {}, true));
}
