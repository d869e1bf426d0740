/*
 * Exercises the location bar and the search bar on their own, with no pane around them. Recorder
 * listeners turn each callback into a line of text, so a test can compare the whole sequence of
 * notices in one check. Tests drive the bars through their public members with synchronous
 * notification, so most effects are visible as soon as the call returns. The asynchronous location
 * test pumps messages before it reads any log. Rendered snapshots are checked with pixel
 * predicates that sort colours by brightness or by hue. Location tests work in temp folders and
 * delete them at the end.
 */
#include "browser/MyPathCombobox_v2.h"
#include "browser/MySearchComponent_v2.h"
#include "banks/state/StatusText.h"
#include "support/Artefacts.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

namespace
{
// Logs each search-bar callback as one line. The text is put in quotes so that an empty search
// shows as '' and can still be told apart from a missing field.
struct SearchRecorder : MySearchComponent_v2::Listener
{
    void viewTypeChanged (int type) override { log.add ("view " + juce::String (type)); }
    void searchRequested (int kind, juce::String text, int colour) override
    {
        log.add ("search " + juce::String (kind) + " '" + text + "' " + juce::String (colour));
    }
    juce::StringArray log;
};

// Logs the combo's selected id as it stands at the moment of the call. deleteOnCall lets a test
// destroy the bar from inside a callback and then check whether any further listener is still
// called.
struct PathRecorder : MyPathCombobox_v2::Listener
{
    void pathChanged (MyPathCombobox_v2* bar) override
    {
        log.add ("path " + juce::String (bar->pathCombo.getSelectedId()));
        if (deleteOnCall != nullptr)
            deleteOnCall->reset();
    }
    void sourceChanged (int source) override
    {
        log.add ("source " + juce::String (source));
        if (deleteOnCall != nullptr)
            deleteOnCall->reset();
    }
    juce::StringArray log;
    // Null by default. When set, each callback resets the pointed-to unique_ptr after logging,
    // which destroys the bar mid-notification.
    std::unique_ptr<MyPathCombobox_v2>* deleteOnCall = nullptr;
};

// Reads the texts in index order, covering only the items the combo counts in getNumItems.
juce::StringArray itemTexts (juce::ComboBox& combo)
{
    juce::StringArray texts;
    for (int i = 0; i < combo.getNumItems(); ++i)
        texts.add (combo.getItemText (i));
    return texts;
}

// Selects by the visible text, because the order of the list differs between modes. Synchronous
// notification makes the bar react before this returns. If no item matches, nothing changes; if
// several match, the last one stays selected.
void selectFindBy (MySearchComponent_v2& bar, const juce::String& text)
{
    for (int i = 0; i < bar.findByCombo.getNumItems(); ++i)
        if (bar.findByCombo.getItemText (i) == text)
            bar.findByCombo.setSelectedItemIndex (i, juce::sendNotificationSync);
}
}

namespace
{
// Thresholds on perceived brightness are loose so that anti-aliased text edges still count. orange
// asks for high red, green in a middle band and low blue.
bool light (juce::Colour c)   { return c.getPerceivedBrightness() > 0.75f; }
bool dark (juce::Colour c)    { return c.getPerceivedBrightness() < 0.3f; }
bool orange (juce::Colour c)  { return c.getRed() > 190 && c.getGreen() > 40 && c.getGreen() < 140 && c.getBlue() < 90; }
}

// The expected kinds trace the choices: Patch Name sends 1, Category 2, Designer 3 and Color 4. A
// search made from the tiles first reports a switch to view 1.
TEST (MySearchComponent_v2, SearchSendsTheKindOfTheFindByChoiceAfterSwitchingToTheList)
{
    // With the other line selected and a second argument of true, refreshCategoryList offers
    // Designer as well.
    selectLine (true);
    MySearchComponent_v2 bar;
    SearchRecorder recorder;
    bar.addListener (&recorder);
    bar.setFindByMode (false);
    bar.refreshCategoryList (false, true);
    EXPECT_EQ (itemTexts (bar.findByCombo), juce::StringArray ("Patch Name", "Category", "Designer", "Color"));

    bar.textField.setText ("pad");
    bar.buttonClicked (&bar.searchButton);
    // "view 1" comes before the search, so the list is shown before its contents are filtered.
    EXPECT_EQ (recorder.log, juce::StringArray ("view 1", "search 1 'pad' 0"));

    recorder.log.clear();
    selectFindBy (bar, "Designer");
    EXPECT_TRUE (bar.textField.isVisible());
    bar.buttonClicked (&bar.searchButton);
    selectFindBy (bar, "Color");
    EXPECT_TRUE (bar.colourButton.isVisible());
    EXPECT_FALSE (bar.textField.isVisible());
    bar.buttonClicked (&bar.searchButton);   // no colour chosen yet: colour 1
    selectFindBy (bar, "Category");
    EXPECT_TRUE (bar.categoryCombo.isVisible());
    // Choosing a category searches at once, with no button press, and sends the category's own
    // text.
    bar.categoryCombo.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (recorder.log, juce::StringArray ("search 3 'pad' 0", "search 4 '' 1",
                                                "search 2 '" + bar.categoryCombo.getText() + "' 0"));

    // A colour chosen while the tiles are shown switches to the list first.
    recorder.log.clear();
    bar.viewSwitch.setShowType (0);
    bar.colourSelected (7);
    // The first "view 0" comes from setShowType itself; the colour choice then adds "view 1"
    // before its search.
    EXPECT_EQ (recorder.log, juce::StringArray ("view 0", "view 1", "search 4 '' 7"));
    EXPECT_EQ (bar.colourButton.fillColourIndex, 7);
    // Restores the default line so that later tests do not inherit the other one.
    selectLine (false);
}

// The category combo is refilled only when the requested count differs from the current one. A
// refill selects id 1 again, while a repeated call with the same count keeps the user's choice.
TEST (MySearchComponent_v2, FindByListsFollowTheLineAndTheFavouritesAndCategoriesRefillOnlyOnANewCount)
{
    MySearchComponent_v2 bar;
    bar.setFindByMode (false);
    EXPECT_EQ (itemTexts (bar.findByCombo), juce::StringArray ("Patch Name", "Category", "Color"));
    bar.setFindByMode (true);
    EXPECT_EQ (itemTexts (bar.findByCombo), juce::StringArray ("Patch Name"));
    EXPECT_TRUE (bar.textField.isVisible());

    bar.refreshCategoryList (false, false);
    // 19 entries for false and 36 for true, as the two calls below show.
    EXPECT_EQ (bar.categoryCombo.getNumItems(), 19);
    bar.categoryCombo.setSelectedId (5, juce::dontSendNotification);
    bar.refreshCategoryList (false, false);
    EXPECT_EQ (bar.categoryCombo.getSelectedId(), 5);   // untouched
    bar.refreshCategoryList (true, false);
    EXPECT_EQ (bar.categoryCombo.getNumItems(), 36);
    EXPECT_EQ (bar.categoryCombo.getSelectedId(), 1);

    // A component with no size paints nothing, so the bar gets bounds before any snapshot is
    // taken.
    bar.setBounds (0, 0, 656, 40);
    bar.setFindByMode (false);
    saveScaledSnapshots (bar, "search-bar", { 1.0f });

    // An empty black field to type in, the find-by choice in light text, the button's caption in dark text on light grey.
    const auto picture = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    // reduced (3) leaves out the field's border, so every pixel that remains must be close to
    // black.
    const auto field = bar.getLocalArea (&bar.textField, bar.textField.getLocalBounds()).reduced (3);
    EXPECT_EQ (pixels::count (picture, field, pixels::near (juce::Colours::black, 12)), field.getWidth() * field.getHeight());
    const auto findBy = bar.getLocalArea (&bar.findByCombo, bar.findByCombo.getLocalBounds());
    // Trims a square the height of the combo off the right side, so that only the text area is
    // counted.
    EXPECT_GT (pixels::count (picture, findBy.withTrimmedRight (findBy.getHeight()), light), 40);
    const auto button = bar.getLocalArea (&bar.searchButton, bar.searchButton.getLocalBounds()).reduced (3);
    // At least a third of the button must be light, and there must also be some dark caption
    // pixels on it.
    EXPECT_GT (pixels::count (picture, button, light), button.getWidth() * button.getHeight() / 3);
    EXPECT_GT (pixels::count (picture, button, dark), 20);
}

TEST (MyPathCombobox_v2, RecordsLocationsShowsPathsBelowTheRootAndRevealsOnlyExistingFiles)
{
    MyPathCombobox_v2 bar;
    auto& menu = *bar.pathCombo.getRootMenu();
    // Item ids are handed out in order from 1: the second location becomes id 2 and keeps its bank
    // 18 and kind 8. An unknown id gives itemId -1 and an empty path.
    bar.addLocation (menu, 0, "Bank A", 1);
    bar.addLocation (menu, 18, "Favorites", 8);

    const auto found = bar.getLocation (2);
    EXPECT_EQ (found.itemId, 2);
    EXPECT_EQ (found.kind, 8);
    EXPECT_EQ (found.bank, 18);
    EXPECT_EQ (bar.getLocation (3).itemId, -1);
    EXPECT_TRUE (bar.getLocation (3).path.isEmpty());

    // createTempFile only picks an unused name; createDirectory on a child below it turns that
    // name into a folder.
    const auto folder = juce::File::createTempFile ("patch");
    folder.getChildFile ("User").createDirectory();
    const auto bank = folder.getChildFile ("User/My Bank.tarqa");
    bank.replaceWithText ("x");

    // A path under the root is shown with the root cut off. When the root differs only in case, no
    // match is made and the full path is shown.
    bar.setPathText (bank.getFullPathName(), folder.getFullPathName());
    EXPECT_EQ (bar.getDisplayedPath(), "/User/My Bank.tarqa");
    bar.setPathText (bank.getFullPathName(), folder.getFullPathName().toUpperCase());   // case counts
    EXPECT_EQ (bar.getDisplayedPath(), bank.getFullPathName());

    juce::Array<juce::File> revealed;
    bar.revealFile = [&] (const juce::File& file) { revealed.add (file); };
    // A unit bank label, a folder, a missing file and an existing file: only the last one reaches
    // revealFile.
    for (const auto& shown : { juce::String ("Bank M3-L"), folder.getFullPathName(),
                               folder.getChildFile ("gone.tarqa").getFullPathName(), bank.getFullPathName() })
    {
        bar.setPathText (shown, {});
        bar.buttonClicked (&bar.revealButton);
    }
    EXPECT_EQ (revealed, juce::Array<juce::File> { bank });

    bar.setBounds (0, 0, 656, 28);
    bar.setPathText (bank.getFullPathName(), folder.getFullPathName());
    saveScaledSnapshots (bar, "location-bar", { 1.0f });

    // The path in light text, and the computer half of the source switch lit in orange, the other not.
    const auto picture = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    const auto path = bar.getLocalArea (&bar.pathCombo, bar.pathCombo.getLocalBounds());
    EXPECT_GT (pixels::count (picture, path, light), 60);
    const auto source = bar.getLocalArea (&bar.sourceSwitch, bar.sourceSwitch.getLocalBounds());
    // The left half of the source switch is the computer side, and only that half may hold orange.
    const auto computerHalf = source.withWidth (source.getWidth() / 2);
    EXPECT_GT (pixels::count (picture, computerHalf, orange), computerHalf.getWidth() * computerHalf.getHeight() / 3);
    EXPECT_EQ (pixels::count (picture, source.withTrimmedLeft (source.getWidth() / 2), orange), 0);
    folder.deleteRecursively();
}

TEST (MyPathCombobox_v2, RevealSaysSoWhenNothingCouldOpenTheFolder)
{
    // The temp name serves as a folder that does not exist yet; create() makes it and the bank
    // file only after the path text is set, and the reveal checks the file when clicked.
    const auto bank = juce::File::createTempFile ("reveal").getChildFile ("Bank.tarqa");
    juce::StringArray texts;
    // Captures the status text into the local array. The sink is cleared at the end so that no
    // later status text reaches this lambda once texts is gone.
    setStatusTextSink ([&texts] (const juce::String& text) { texts.add (text); });

    MyPathCombobox_v2 bar;
    bar.revealFile = [] (const juce::File& file) { MyPathCombobox_v2::showFolderOf (file, "orvek-no-such-opener"); };
    bar.setPathText (bank.getFullPathName(), {});
    ASSERT_TRUE (bank.create().wasOk());
    bar.buttonClicked (&bar.revealButton);
    // The failure report arrives later, so messages are pumped until some text comes in. ASSERT
    // stops the test if none ever does.
    ASSERT_TRUE (pumpMessagesUntil ([&texts] { return ! texts.isEmpty(); }));
    EXPECT_EQ (texts, juce::StringArray (MyPathCombobox_v2::folderNotOpenedText (bank.getParentDirectory())));

    setStatusTextSink (nullptr);
    bank.getParentDirectory().deleteRecursively();
}

TEST (MyPathCombobox_v2, ChoicesReachTheListenerAsynchronouslyAndADeletedBarEndsTheCalls)
{
    auto bar = std::make_unique<MyPathCombobox_v2>();
    auto& menu = *bar->pathCombo.getRootMenu();
    juce::PopupMenu sub;
    bar->addLocation (menu, 0, "Bank A", 1);
    // Bank B sits in a sub-menu but still takes the next id, 2.
    bar->addLocation (sub, 1, "Bank B", 1);
    menu.addSubMenu ("More", sub);
    // The combo finds items in sub-menus too.
    bar->pathCombo.setSelectedId (2, juce::sendNotificationAsync);

    // Listeners added after the asynchronous select still receive it, because the notice is only
    // delivered when messages are pumped.
    PathRecorder first, second;
    bar->addListener (&first);
    bar->addListener (&second);
    EXPECT_TRUE (first.log.isEmpty());
    pumpMessages();
    EXPECT_EQ (first.log, juce::StringArray ("path 2"));

    // targetChanged reaches the listeners synchronously: second has the line without any pumping.
    bar->targetChanged (1);
    EXPECT_EQ (second.log, juce::StringArray ("path 2", "source 1"));

    // Clearing a selected combo posts one more notice, with no selection.
    first.log.clear();
    // Clearing the locations empties the list and queues a notice whose selected id is 0.
    bar->clearLocations();
    EXPECT_TRUE (bar->getLocations().empty());
    pumpMessages();
    EXPECT_EQ (first.log, juce::StringArray ("path 0"));

    first.log.clear();
    second.log.clear();
    second.deleteOnCall = &bar;   // ListenerList calls the last added first
    // second is called first and deletes the bar, so first must receive nothing after that.
    bar->targetChanged (0);
    EXPECT_EQ (bar, nullptr);
    EXPECT_TRUE (first.log.isEmpty());
}
