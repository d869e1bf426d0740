/*
 * Tests the name-entry alert window: which message validateNames reports for a set of names, how
 * its editors limit typed and pasted text, and which button or key ends the modal loop. Two test
 * subclasses supply the names through collectNames, one reading editors called name0, name1 and so
 * on in order, the other returning a fixed list. Messages are observed through a StatusTexts
 * object made in each scope. Modal behaviour is driven by posting the steps to the message queue
 * before entering runModalLoop, so they run inside the loop.
 */
#include "widgets/MyAlertWindow.h"
#include "banks/state/StatusText.h"
#include "support/MessagePump.h"
#include "support/NameWindowTesting.h"

#include <gtest/gtest.h>

using namespace namewindows;

namespace
{
/** A name window whose editors are the names, in order. */
struct EditorNamesWindow : MyAlertWindow
{
    // The limit passed here is the one the editor test depends on: with 16, twenty typed letters
    // keep sixteen.
    explicit EditorNamesWindow (int maxLength) : MyAlertWindow ("Rename Patch", {}, maxLength) {}

    void collectNames() override
    {
        // Clearing first keeps a second collection from appending to the names of the first.
        names.clear();
        // The loop ends at the first index with no editor, so with name0 and name2 only name0 is
        // collected.
        for (int i = 0; auto* editor = getTextEditor ("name" + juce::String (i)); ++i)
            names.push_back (editor->getText());
    }
};

/** A name window that checks fixed names. */
struct FixedNamesWindow : MyAlertWindow
{
    // A limit of 16 is what makes the 17-letter case below too long while a 16-letter name passes.
    FixedNamesWindow (std::vector<juce::String> fixed) : MyAlertWindow ("t", {}, 16), fixedNames (std::move (fixed)) {}
    void collectNames() override { names = fixedNames; }
    std::vector<juce::String> fixedNames;
};

/** Runs the window modally with the steps done from inside its loop. */
int runWith (MyAlertWindow& window, std::function<void()> steps)
{
    // The posted steps run only once runModalLoop is dispatching messages, so checks such as
    // isCurrentlyModal see the window as modal.
    juce::MessageManager::callAsync (std::move (steps));
    return window.runModalLoop();
}
}

TEST (MyAlertWindow, ChecksEachNameForIllegalCharactersThenLengthThenEmptiness)
{
    const juce::String illegal = MyAlertWindow::illegalCharactersText;
    EXPECT_EQ (illegal, "The new name contains illegal characters. \\/:*?\"<>|~ and non-ASCII characters are not allowed.");

    struct Case { std::vector<juce::String> names; juce::String text; };
    // An empty expected text means the names pass; the order of the cases pins the order of the
    // checks, characters before length before emptiness.
    const Case cases[] = {
        { { "Bright Pad" }, {} },
        { { "   " }, {} },                                   // blanks are not empty
        { { "" }, MyAlertWindow::emptyText },
        { { "a~b" }, illegal },
        { { "a\"b" }, illegal },
        { { "a|b" }, illegal },
        { { juce::CharPointer_UTF8 ("caf\xc3\xa9") }, illegal },
        { { "ABCDEFGHIJKLMNOPQ" }, MyAlertWindow::tooLongText },
        { { "ABCDEFGHIJKLMNOP:" }, illegal },                 // too long and illegal: illegal first
        { { "Good", "" }, MyAlertWindow::emptyText },         // the second name fails
        { { "", "a*b" }, MyAlertWindow::emptyText },          // the first failure ends the check
    };

    for (const auto& c : cases)
    {
        // Made before the window, so it collects every message the check posts, and none from the
        // previous case.
        StatusTexts status;
        FixedNamesWindow window (c.names);
        // validateNames returns true exactly when no message is expected; the first name labels a
        // failing case.
        EXPECT_EQ (window.validateNames(), c.text.isEmpty()) << c.names[0];
        // A failing case posts exactly one message, even with several bad names.
        EXPECT_EQ (status.texts, c.text.isEmpty() ? juce::StringArray() : juce::StringArray (c.text)) << c.names[0];
    }
}

TEST (MyAlertWindow, EditorRefusesTypingPastTheLimitAndCutsAPasteToItsByteWidth)
{
    EditorNamesWindow window (16);
    auto* typed = window.addNameEditor ("name0", "", "Single Name:");
    auto* pasted = window.addNameEditor ("name1", "", "Upper Name:");
    ASSERT_NE (pasted, nullptr);

    // Twenty letters against a limit of 16: the editor keeps the first sixteen and drops the rest.
    typed->insertTextAtCaret ("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ (typed->getText(), "ABCDEFGHIJKLMNOP");

    // Nine accented letters: nine characters but eighteen bytes.
    pasted->insertTextAtCaret (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9")));
    pumpMessages();   // the editor tells of a change asynchronously
    // Sixteen bytes is eight two-byte letters; a ninth would make eighteen, past the limit, so it
    // is cut whole.
    EXPECT_EQ (pasted->getText().getNumBytesAsUTF8(), (size_t) 16);
    EXPECT_EQ (pasted->getText().length(), 8);

    StatusTexts status;
    // The typed sixteen-letter name is valid, so the refusal comes from the pasted name's
    // non-ASCII letters, not from its length.
    EXPECT_FALSE (window.validateNames());
    EXPECT_EQ (status.texts, juce::StringArray (MyAlertWindow::illegalCharactersText));
}

TEST (MyAlertWindow, OkAndReturnCloseOnlyOnAValidNameAndCancelClosesWithoutChecking)
{
    {
        StatusTexts status;
        EditorNamesWindow window (16);
        auto* editor = window.addNameEditor ("name0", "a/b", "Single Name:");
        window.addEnterKeyListener();

        bool stayedOpen = false;
        // runModalLoop returns 1 when a valid name closes the window and 0 on cancel.
        const int result = runWith (window, [&]
        {
            // The slash in the starting name makes OK refuse, so the window is still modal on the
            // next line.
            findButton (window, "    OK    ")->onClick();   // refused: the window stays
            stayedOpen = window.isCurrentlyModal();
            editor->setText ("a b", false);
            // Return, with a valid name now in the editor, closes the window with 1.
            window.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), editor);
        });

        EXPECT_TRUE (stayedOpen);
        EXPECT_EQ (result, 1);
        // Only the refused OK posted a message; the accepted return key posted none.
        EXPECT_EQ (status.texts, juce::StringArray (MyAlertWindow::illegalCharactersText));
        EXPECT_EQ (window.getNames(), std::vector<juce::String> { "a b" });
    }
    {
        StatusTexts status;
        EditorNamesWindow window (16);
        window.addNameEditor ("name0", "", "Single Name:");
        window.addEnterKeyListener();

        // The name is empty, so a check would post a message; the empty status list shows cancel
        // closes without one.
        const int result = runWith (window, [&] { findButton (window, "CANCEL")->triggerClick(); });
        EXPECT_EQ (result, 0);
        EXPECT_TRUE (status.texts.isEmpty());
    }
}
