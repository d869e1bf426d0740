/*
 * Tests the patch and author rename windows, both built directly and run modally through their
 * runner functions. Direct tests construct a PatchRenameAlertWindow from the old names and a multi
 * flag, then inspect its editors, its name-parts toggle and the names it collects. Runner tests
 * queue steps with whenOpen and check the vector the runner returns, which holds the accepted
 * names and is empty on cancel. Refusals are checked through the status texts they post, and
 * snapshots of the windows are saved as test artefacts.
 */
#include "browser/AuthorRenameAlertWindow.h"
#include "browser/PatchRenameAlertWindow.h"
#include "support/Artefacts.h"
#include "support/NameWindowTesting.h"

#include <gtest/gtest.h>

using namespace namewindows;

namespace
{
// Snapshot of the whole window, including child components, at scale 1, stored under the given
// artefact name.
void saveWindow (MyAlertWindow& window, const juce::String& name)
{
    saveTestArtefact (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), name);
}

/** Runs a rename through its runner, with steps done on the open window. */
template <typename Run>
std::vector<juce::String> renameWith (Run run, std::function<void (MyAlertWindow&)> steps)
{
    // Steps must be queued first, because run blocks inside the modal window until it is accepted
    // or cancelled.
    whenOpen (std::move (steps));
    return run();
}
}

TEST (PatchRenameAlertWindow, SinglePatchHasOneEditorAndNoToggle)
{
    // The last argument false makes a single-patch window: only the "Multi Name" editor is
    // created.
    PatchRenameAlertWindow window ("Rename Patch", {}, { "Warm Pad" }, 16, false);
    ASSERT_NE (window.getTextEditor ("Multi Name"), nullptr);
    EXPECT_EQ (window.getTextEditor ("Multi Name")->getText(), "Warm Pad");
    EXPECT_EQ (window.getTextEditor ("Upper Name"), nullptr);
    // The toggle exists as a member, but a single-patch window never adds it as a child.
    EXPECT_FALSE (window.partsToggle.isShowing() || window.partsToggle.getParentComponent() != nullptr);
    EXPECT_EQ (window.getTextEditor ("Lower Name"), nullptr);
    saveWindow (window, "rename-single");
}

TEST (PatchRenameAlertWindow, NamePartsToggleFillsGreysAndLocksPartsThenUnlocks)
{
    // The 16-character multi name shows how derived part names are shortened.
    PatchRenameAlertWindow window ("Rename Patch", {}, { "ABCDEFGHIJKLMNOP", "Up", "Low" }, 16, true);
    auto* upper = window.getTextEditor ("Upper Name");
    auto* lower = window.getTextEditor ("Lower Name");
    ASSERT_NE (upper, nullptr);
    ASSERT_NE (lower, nullptr);
    EXPECT_EQ (window.partsToggle.getParentComponent(), &window);

    // Turning the toggle on fills both parts from the multi name: its first 14 characters plus
    // "-U" or "-L", so "ABCDEFGHIJKLMNOP" gives "ABCDEFGHIJKLMN-U", 16 characters long.
    window.partsToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (upper->getText(), "ABCDEFGHIJKLMN-U");
    EXPECT_EQ (lower->getText(), "ABCDEFGHIJKLMN-L");
    EXPECT_TRUE (upper->isReadOnly());
    // The grey background marks a part editor as locked while the toggle is on.
    EXPECT_EQ (lower->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff808080));
    saveWindow (window, "rename-multi-parts-named");

    // Names come back in the order multi, upper, lower, and the multi name keeps all 16
    // characters.
    window.collectNames();
    EXPECT_EQ (window.getNames(), (std::vector<juce::String> { "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMN-U", "ABCDEFGHIJKLMN-L" }));

    // Turning the toggle off unlocks the part editors and restores their colour, but keeps the
    // derived text.
    window.partsToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (upper->isReadOnly());
    EXPECT_EQ (upper->getText(), "ABCDEFGHIJKLMN-U");
    EXPECT_NE (upper->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff808080));
}

TEST (PatchRenameAlertWindow, RunnerReturnsAcceptedNamesAndStaysOpenOnRefusedOnes)
{
    struct Case { juce::String typed; juce::String refusal; };
    // Each case types one refused name, which must post exactly its own refusal text.
    const Case cases[] = {
        { "", MyAlertWindow::emptyText },
        { "Bad/Name", MyAlertWindow::illegalCharactersText },
        { juce::CharPointer_UTF8 ("Na\xc3\xafve"), MyAlertWindow::illegalCharactersText },
    };

    for (const auto& c : cases)
    {
        // Records the status texts posted while this case runs.
        StatusTexts status;
        bool stayedOpen = false;
        const auto names = renameWith ([] { return runPatchRenameWindow ("Rename Patch", { "Old" }, 16, false); },
                                       [&] (MyAlertWindow& window)
                                       {
                                           window.getTextEditor ("Multi Name")->setText (c.typed, false);
                                           pressOk (window);
                                           // Read right after OK to show that the refused name
                                           // left the window open.
                                           stayedOpen = window.isCurrentlyModal();
                                           window.getTextEditor ("Multi Name")->setText ("New Name", false);
                                           // A valid name then accepted with Return becomes the
                                           // runner's only result.
                                           window.keyPressed (juce::KeyPress (juce::KeyPress::returnKey),
                                                              window.getTextEditor ("Multi Name"));
                                       });
        EXPECT_TRUE (stayedOpen) << c.typed;
        EXPECT_EQ (status.texts, juce::StringArray (c.refusal)) << c.typed;
        EXPECT_EQ (names, std::vector<juce::String> { "New Name" }) << c.typed;
    }

    // Typing a name and then cancelling still returns no names.
    const auto cancelled = renameWith ([] { return runPatchRenameWindow ("Rename Patch", { "Old" }, 16, false); },
                                       [] (MyAlertWindow& window)
                                       {
                                           window.getTextEditor ("Multi Name")->setText ("Unused", false);
                                           pressCancel (window);
                                       });
    EXPECT_TRUE (cancelled.empty());
}

TEST (PatchRenameAlertWindow, MultiRenameWithNamePartsReturnsAllThreeNames)
{
    juce::Component editor;
    editor.setBounds (0, 0, 1440, 900);
    // With a dialog parent set, the runner places its window inside this editor component instead
    // of on the desktop.
    MyAlertWindow::setDialogParent (&editor);

    const auto accepted = renameWith ([] { return runPatchRenameWindow ("Rename Patch", { "Multi", "U", "L" }, 16, true); },
                                      [&] (MyAlertWindow& window)
                                      {
                                          EXPECT_EQ (window.getParentComponent(), &editor);
                                          // The runner's window is a PatchRenameAlertWindow, so
                                          // the cast gives access to its parts toggle.
                                          auto& rename = dynamic_cast<PatchRenameAlertWindow&> (window);
                                          window.getTextEditor ("Multi Name")->setText ("Strings Wide", false);
                                          rename.partsToggle.setToggleState (true, juce::sendNotificationSync);
                                          pressOk (window);
                                      });
    EXPECT_EQ (accepted, (std::vector<juce::String> { "Strings Wide", "Strings Wide-U", "Strings Wide-L" }));
    // After the runner returns, no window remains inside the editor.
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    // Reset so that later tests open their windows without a parent.
    MyAlertWindow::setDialogParent (nullptr);
}

TEST (AuthorRenameAlertWindow, RefusesAnEmptyDesignerAndAcceptsALaterValidOne)
{
    StatusTexts status;
    bool stayedOpen = false;
    // The author window has a single "New Author" editor prefilled with the current author.
    const auto names = renameWith ([] { return runAuthorRenameWindow ("Rename Author", "Ann", 16); },
                                   [&] (MyAlertWindow& window)
                                   {
                                       saveWindow (window, "rename-author");
                                       EXPECT_EQ (window.getTextEditor ("New Author")->getText(), "Ann");
                                       window.getTextEditor ("New Author")->setText ("", false);
                                       // An empty designer is refused with the empty-name text,
                                       // and the window stays open for the next attempt.
                                       pressOk (window);
                                       stayedOpen = window.isCurrentlyModal();
                                       window.getTextEditor ("New Author")->setText ("Bo", false);
                                       pressOk (window);
                                   });
    EXPECT_TRUE (stayedOpen);
    EXPECT_EQ (status.texts, juce::StringArray (MyAlertWindow::emptyText));
    EXPECT_EQ (names, std::vector<juce::String> { "Bo" });
}
