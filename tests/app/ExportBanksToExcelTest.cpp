/*
 * Runs exportBanksToExcel twice with a scripted chooser: in the first round the bank chooser
 * answers with a name that is not UTF-8, and in the second it answers with a good bank while the
 * folder chooser gives that name. Each round waits for the modal alert, checks its text and that
 * its sentence draws inside the box, then closes it. It then checks that no wait window was made
 * and that the owner got no message. At the end the folder still holds only the one bank file.
 */
#include "app/ExportBanksToExcel.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/SharedState.h"
#include "support/Artefacts.h"
#include "support/HostileShapes.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/StandInChooser.h"
#include "widgets/FileChooserDialog.h"

#include <gtest/gtest.h>

namespace
{
// Counts the messages posted to it; a refused name must leave it at zero.
struct CountingOwner : juce::MessageListener
{
    void handleMessage (const juce::Message&) override   { ++results; }
    int results = 0;
};
}

TEST (ExportBanksToExcel, AChosenNameThatIsNotUtf8IsSaidInABoxAndNothingIsWritten)
{
    selectLine (false);
    resetSettings();

    // createTempFile only gives an unused name; createDirectory makes it the folder that holds the
    // bank and receives the hostile name.
    const auto banks = juce::File::createTempFile ("export");
    ASSERT_TRUE (banks.createDirectory());
    const auto bank = banks.getChildFile ("demo.tarqa");
    ASSERT_TRUE (bank.replaceWithText ("bank"));
    const auto hostile = banks.getFullPathName().toStdString() + "/" + shapes::overlongUtf8FileName();
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    const auto shown = banks.getFullPathName() + "/" + replacement + replacement + juce::String::repeatedString ("A", 200) + ".tarqa";

    // The bank chooser's answer refused, then the folder chooser's (after a good bank).
    const std::vector<std::pair<const char*, std::string>> choosers {
        { "banks", hostile + "\n" },
        { "folder", bank.getFullPathName().toStdString() + "\n" },
    };

    for (const auto& [what, answer] : choosers)
    {
        // The script answers any --directory call with the contents of the folder file written
        // below, so the folder chooser returns the hostile name too.
        StandInChooser chooser (answer, 0, "zenity",
                                "case \"$*\" in *--directory*) printf '%s\\n' \"$(/bin/cat \"$dir/folder\")\"; exit 0;; esac");
        chooser.folder.getChildFile ("folder").replaceWithData (hostile.data(), hostile.size());

        CountingOwner owner;
        std::shared_ptr<CommonWaitWindow> waitWindow;
        exportBanksToExcel (owner, waitWindow);

        juce::AlertWindow* box = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&box]
        {
            box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            return box != nullptr;
        })) << what;

        EXPECT_TRUE (box->getDescription().endsWith (FileChooserDialog::notUtf8Text (shown))) << what;
        const auto picture = box->createComponentSnapshot (box->getLocalBounds());
        saveTestArtefact (picture, juce::String ("export-refused-") + what);
        // A 12-pixel strip at the right edge with no light pixel shows the sentence is not cut off
        // at the box's border.
        const auto light = [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.8f; };
        EXPECT_GT (pixels::count (picture, picture.getBounds(), light), 1000) << what << ": the sentence shows";
        EXPECT_EQ (pixels::count (picture, picture.getBounds().removeFromRight (12), light), 0) << what << ": the sentence stays inside the box";

        box->exitModalState (0);
        pumpMessages();
        EXPECT_EQ (waitWindow, nullptr) << what << ": no export started";
        EXPECT_EQ (owner.results, 0) << what;
    }

    // One file means neither round turned the refused name into a file.
    EXPECT_EQ (banks.getNumberOfChildFiles (juce::File::findFiles), 1);
    banks.deleteRecursively();
    resetSettings();
}
