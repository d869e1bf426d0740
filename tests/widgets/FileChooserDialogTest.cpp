/*
 * Tests FileChooserDialog::show in two situations. With no desktop chooser program on PATH, it
 * falls back to JUCE's own dialog, which FrameworkChooserAnswer answers from a timer. Answers from
 * a desktop chooser that cannot be used come back as a refusal sentence with no paths. Each
 * StandInChooser sets PATH for one case and restores it when it goes.
 */
#include "widgets/FileChooserDialog.h"
#include "support/Artefacts.h"
#include "support/StandInChooser.h"

#include <gtest/gtest.h>

namespace
{
/** Answers JUCE's own chooser once it shows: picks a file name, or cancels. */
struct FrameworkChooserAnswer : juce::Timer
{
    explicit FrameworkChooserAnswer (juce::String name) : fileName (std::move (name))   { startTimer (5); }

    void timerCallback() override
    {
        // Until JUCE's chooser box is the modal component, each tick returns and the 5 ms timer
        // keeps polling.
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

        if (box == nullptr)
            return;

        stopTimer();
        title = box->getName();
        saveTestArtefact (box->createComponentSnapshot (box->getLocalBounds()), "file-chooser-fallback");

        if (auto* browser = findBrowser (*box))
            browser->setFileName (fileName);

        // An empty name cancels with result 0; otherwise the name typed into the browser is
        // confirmed with 1.
        box->exitModalState (fileName.isEmpty() ? 0 : 1);
    }

    // Depth-first search for the first FileBrowserComponent among the box's descendants.
    static juce::FileBrowserComponent* findBrowser (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
                return browser;

            if (auto* inner = findBrowser (*child))
                return inner;
        }

        return nullptr;
    }

    juce::String fileName, title;
};
}

TEST (FileChooserDialog, JucesOwnChooserShowsOnlyWhereNoDesktopChooserStarts)
{
    const auto folder = juce::File::createTempFile ("chooser-start");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("good.dat").replaceWithText ("x"));
    // No program is written and PATH holds only the empty folder, so no desktop chooser can start.
    const StandInChooser noChooser ("", 0, nullptr, {}, true);

    for (const juce::String answer : { "good.dat", "" })
    {
        FrameworkChooserAnswer answering (answer);
        const auto result = FileChooserDialog::show (FileChooserDialog::Mode::openFile, "Select file", "*.dat", folder);

        EXPECT_EQ (answering.title, "Select file");
        EXPECT_TRUE (result.refusal.isEmpty());
        // A cancel gives no paths and no refusal; a picked name gives its full path inside the
        // folder.
        EXPECT_EQ (result.paths, answer.isEmpty() ? juce::StringArray() : juce::StringArray (folder.getChildFile (answer).getFullPathName()));
    }

    folder.deleteRecursively();
}

TEST (FileChooserDialog, AnswersItCannotUseAreRefusedWithASentenceSayingWhy)
{
    const struct { const char* what; std::string answer; juce::String refusal; } cases[] {
        { "a relative path", "banks/x.tarqa\n",
          "\"banks/x.tarqa\" cannot be used: the chooser gave a relative path, not a full one. Please choose it again." },
        { "a name zenity could not convert", "(null)\n",
          "The name of the chosen file or folder is not valid UTF-8, so it cannot be used. Please rename it and try again." },
        { "a name cut inside a character", "/tmp/\xc3\n",
          "\"/tmp/" + juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd")) + "\" cannot be used: its name is not valid UTF-8. Please rename it and try again." },
    };

    for (const auto& c : cases)
    {
        const StandInChooser chooser (c.answer);
        // Each case's chooser prints its answer bytes; the call must return no paths and exactly
        // the expected refusal.
        const auto result = FileChooserDialog::show (FileChooserDialog::Mode::openFile, "Select file", "*.dat", {});

        EXPECT_TRUE (result.paths.isEmpty()) << c.what;
        EXPECT_EQ (result.refusal, c.refusal) << c.what;
    }
}
