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
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

        if (box == nullptr)
            return;

        stopTimer();
        title = box->getName();
        saveTestArtefact (box->createComponentSnapshot (box->getLocalBounds()), "file-chooser-fallback");

        if (auto* browser = findBrowser (*box))
            browser->setFileName (fileName);

        box->exitModalState (fileName.isEmpty() ? 0 : 1);
    }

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
    const StandInChooser noChooser ("", 0, nullptr, {}, true);

    for (const juce::String answer : { "good.dat", "" })
    {
        FrameworkChooserAnswer answering (answer);
        const auto result = FileChooserDialog::show (FileChooserDialog::Mode::openFile, "Select file", "*.dat", folder);

        EXPECT_EQ (answering.title, "Select file");
        EXPECT_TRUE (result.refusal.isEmpty());
        EXPECT_EQ (result.paths, answer.isEmpty() ? juce::StringArray() : juce::StringArray (folder.getChildFile (answer).getFullPathName()));
    }

    folder.deleteRecursively();
}
