/*
 * Shows the location bar: a source switch, a reveal button, and a label that covers a hidden combo
 * box. The combo box only holds the location menu and the selected id; each menu item id is also
 * the itemId of a LocationRecord in locations, given out as 1, 2, 3 in the order items are added.
 * A click on the label shows the combo's menu as a popup, the chosen id is set on the combo
 * asynchronously, and comboBoxChanged passes it on to listeners as pathChanged; the source
 * switch's targetChanged becomes sourceChanged. Reveal hands the current file to the revealFile
 * callback.
 */
#include "MyPathCombobox_v2.h"

#include "widgets/MyFileBrowserLookAndFeel.h"
#include "banks/state/StatusText.h"
#include "platform/DesktopOpener.h"

MyPathCombobox_v2::MyPathCombobox_v2()
{
    setSize (656, 28);

    sourceSwitch.setBounds (0, 0, 92, 28);
    sourceSwitch.addListener (this);
    addAndMakeVisible (sourceSwitch);

    revealButton.setPaneButtonLook ("REVEAL", "Reveal - Open the folder in Explorer/Finder.");
    revealButton.setBounds (590, 0, 68, 28);
    revealButton.addListener (this);
    addAndMakeVisible (revealButton);

    pathCombo.setBounds (100, 0, 490, 28);
    pathCombo.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
    pathCombo.setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    pathCombo.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    pathCombo.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    pathCombo.addListener (this);
    if (g_comboPopupLook != nullptr)
        pathCombo.setLookAndFeel (g_comboPopupLook);
    // Added hidden: the label in front of it is what the user sees and clicks.
    addChildComponent (pathCombo);

    pathLabel.setBounds (100, 0, 490, 28);
    pathLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    pathLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
    pathLabel.setColour (juce::Label::outlineColourId, juce::Colours::black);
    pathLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    pathLabel.setTooltip ("Location Path - Select the bank to browse.");
    pathLabel.setMinimumHorizontalScale (1.0f);
    // Clicks on the label reach mouseDown here.
    pathLabel.addMouseListener (this, false);
    addAndMakeVisible (pathLabel);
}

MyPathCombobox_v2::~MyPathCombobox_v2()
{
    // The look and feel is detached before the combo box goes away.
    pathCombo.setLookAndFeel (nullptr);
    pathLabel.removeMouseListener (this);
}

void MyPathCombobox_v2::addLocation (juce::PopupMenu& menu, int bank, const juce::String& label, int kind)
{
    LocationRecord record;
    // Ids follow the record count, so they start at 1 and stay unique until clearLocations.
    // Example: the third location added gets id 3.
    record.itemId = (int) locations.size() + 1;
    record.kind = kind;
    record.bank = bank;
    locations.push_back (record);
    menu.addItem (record.itemId, label, true, false);
}

void MyPathCombobox_v2::addFileLocation (juce::PopupMenu& menu, const juce::String& path, int kind)
{
    LocationRecord record;
    record.itemId = (int) locations.size() + 1;
    record.kind = kind;
    record.path = path;
    // File locations carry no bank, and their menu item shows only the file name.
    record.bank = -1;
    locations.push_back (record);
    menu.addItem (record.itemId, juce::File (path).getFileName(), true, false);
}

LocationRecord MyPathCombobox_v2::getLocation (int itemId) const
{
    // Linear search by id; an unknown id gives a record with itemId -1, which pathChanged tests
    // for.
    for (const auto& record : locations)
        if (record.itemId == itemId)
            return record;

    LocationRecord none;
    none.itemId = -1;
    return none;
}

void MyPathCombobox_v2::clearLocations()
{
    pathCombo.clear (juce::sendNotificationAsync);
    // The records are cleared along with the menu, so new ids start at 1 again.
    locations.clear();
}

void MyPathCombobox_v2::setPathText (const juce::String& path, const juce::String& root)
{
    currentPath = path;
    rootFolder = root;
    // The root is removed wherever it appears in the text. Example: root /x/Patch and path
    // /x/Patch/User/a.bnk show "/User/a.bnk"; an empty root shows the text unchanged.
    pathLabel.setText (root.isEmpty() ? path : path.replace (root, {}), juce::dontSendNotification);
}

void MyPathCombobox_v2::showLocationMenu()
{
    auto* menu = pathCombo.getRootMenu();
    // With no menu items there is no popup.
    if (menu == nullptr || menu->getNumItems() == 0)
        return;

    // The bar can be deleted before the menu closes; the safe pointer then turns null. Result 0
    // means the menu was dismissed.
    juce::Component::SafePointer<MyPathCombobox_v2> safeBar (this);
    menu->showMenuAsync (juce::PopupMenu::Options()
                             .withTargetComponent (&pathLabel)
                             .withMinimumWidth (pathLabel.getWidth())
                             .withItemThatMustBeVisible (pathCombo.getSelectedId()),
                         [safeBar] (int result)
                         {
                             if (safeBar != nullptr && result != 0)
                                 safeBar->pathCombo.setSelectedId (result, juce::sendNotificationAsync);
                         });
}

void MyPathCombobox_v2::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    // Only clicks inside the label's bounds open the menu.
    if (pathLabel.getBounds().contains (position))
        showLocationMenu();
}

void MyPathCombobox_v2::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == &pathCombo)
    {
        juce::Component::BailOutChecker checker (this);
        // Calls to the remaining listeners stop if one of them deletes this bar.
        listeners.callChecked (checker, [this] (Listener& listener) { listener.pathChanged (this); });
    }
}

void MyPathCombobox_v2::targetChanged (int target)
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [target] (Listener& listener) { listener.sourceChanged (target); });
}

void MyPathCombobox_v2::buttonClicked (juce::Button* button)
{
    if (button != &revealButton)
        return;

    // Instrument banks and the favourites show a label, not a path.
    if (currentPath.isEmpty() || ! currentPath.containsAnyOf ("\\/") || ! juce::File::isAbsolutePath (currentPath))
        return;

    const juce::File file (currentPath);
    // Nothing happens when the file is missing or no revealFile callback is set.
    if (file.existsAsFile() && revealFile)
        revealFile (file);
}

void MyPathCombobox_v2::showFolderOf (const juce::File& file, const juce::String& opener)
{
    const auto folder = file.getParentDirectory();

    // The parent folder is opened with the given opener; a failed open posts a status message
    // naming the folder.
    DesktopOpener::open (folder.getFullPathName(), [folder] (bool opened)
    {
        if (! opened)
            postStatusText (folderNotOpenedText (folder));
    }, opener);
}

juce::String MyPathCombobox_v2::folderNotOpenedText (const juce::File& folder)
{
    return "Nothing could open the folder " + folder.getFullPathName() + ".";
}
