/*
 * Builds the search bar: a 656×40 strip holding the tiles/list switch, three find fields (text,
 * category list, colour bar) that share one 290×28 slot, the find-by combo and SEARCH. The find-by
 * choice decides which field is visible. SEARCH, Return in the text field, a category pick or a
 * colour pick each switch the view to the list and then pass a search kind, text and colour to the
 * listeners through requestSearch. Choices are told apart by the find-by item's text, because its
 * ids shift with the item list.
 */
#include "MySearchComponent_v2.h"

#include "widgets/MyFileBrowserLookAndFeel.h"
#include "banks/model/ConstantTables.h"
#include "banks/state/LinePolicy.h"
#include "resources/Embedded.h"

namespace
{
const char* const findByTooltip = "Find By - Search for matching patch(s).";

// Gives both combos the same black look; the popup look is set only when the shared
// g_comboPopupLook exists, otherwise the default look stays.
void styleCombo (CustomComboBox& combo)
{
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
    combo.setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    combo.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    combo.setFont (juce::Font (24.0f));
    combo.setTooltip (findByTooltip);
    if (g_comboPopupLook != nullptr)
        combo.setLookAndFeel (g_comboPopupLook);
}
}

MySearchComponent_v2::MySearchComponent_v2()
{
    // Every child below gets fixed coordinates in this 656×40 area; there is no resized override
    // to lay them out again.
    setSize (656, 40);

    viewSwitch.setBounds (0, 0, 92, 40);
    viewSwitch.setTooltip ("Tiles View / List View Selector - Switch view for the browser.");
    viewSwitch.addListener (this);
    addAndMakeVisible (viewSwitch);

    searchButton.setPaneButtonLook ("SEARCH", "Search - Search patches by type/name.");
    searchButton.setBounds (590, 6, 68, 28);
    searchButton.addListener (this);
    addAndMakeVisible (searchButton);

    findByCombo.setBounds (460, 6, 130, 28);
    styleCombo (findByCombo);
    findByCombo.addItem ("Patch Name", 1);
    findByCombo.addItem ("Category", 2);
    findByCombo.addItem ("Color", 3);
    // Selecting without notification keeps comboBoxChanged from running here; the text field,
    // visible by default, already matches "Patch Name".
    findByCombo.setSelectedId (1, juce::dontSendNotification);
    findByCombo.addListener (this);
    addAndMakeVisible (findByCombo);

    textField.setBounds (140, 6, 290, 28);
    textField.setMultiLine (false);
    textField.setFont (juce::Font (16.0f));
    textField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    textField.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    textField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textField.setTooltip (findByTooltip);
    // Return leaves the field and clicks SEARCH; triggerClick is asynchronous, so the search runs
    // later through buttonClicked.
    textField.onReturnKey = [this]
    {
        textField.giveAwayKeyboardFocus();
        searchButton.triggerClick();
    };
    textField.onEscapeKey = [this] { textField.giveAwayKeyboardFocus(); };
    addAndMakeVisible (textField);

    // The category combo and the colour bar take the text field's exact bounds and start hidden;
    // showOnly keeps one of the three visible.
    categoryCombo.setBounds (140, 6, 290, 28);
    styleCombo (categoryCombo);
    categoryCombo.addListener (this);
    addChildComponent (categoryCombo);

    // The picture is scaled to the 290×28 slot and used for both button states; fillColourIndex 1
    // is the colour a Color search sends until another is picked.
    const auto bar = Embedded::picture ("colour_bar").rescaled (290, 28);
    colourButton.setPictures (bar, bar);
    colourButton.fillColourIndex = 1;
    colourButton.setBounds (140, 6, 290, 28);
    colourButton.addListener (this);
    addChildComponent (colourButton);
}

MySearchComponent_v2::~MySearchComponent_v2()
{
    // An open colour call-out is closed because its chooser reports to this bar; the look-and-feel
    // pointers are then cleared so the combos no longer refer to the shared popup look.
    if (colourCallOut != nullptr)
        colourCallOut->dismiss();
    findByCombo.setLookAndFeel (nullptr);
    categoryCombo.setLookAndFeel (nullptr);
}

void MySearchComponent_v2::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffd3d3d3));
    // The labels fill the gaps: "Find" at x 100–140, left of the field slot, and "by" at x
    // 430–460, between the slot's end (140+290=430) and the find-by combo.
    g.drawText ("Find", 100, 6, 40, 28, juce::Justification::centred, false);
    g.drawText ("by", 430, 6, 30, 28, juce::Justification::centred, false);
}

void MySearchComponent_v2::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getMouseDownPosition();
    // The hit box matches the find-by combo's bounds: x from 460 to 460+130−1 = 589 and y from 6
    // to 6+28−1 = 33.
    if (position.x >= 460 && position.x <= 589 && position.y >= 6 && position.y <= 33)
        findByCombo.showPopup();
}

void MySearchComponent_v2::showOnly (juce::Component& shown)
{
    for (auto* field : { (juce::Component*) &textField, (juce::Component*) &categoryCombo, (juce::Component*) &colourButton })
        field->setVisible (field == &shown);
}

void MySearchComponent_v2::setFindByMode (bool favourites)
{
    // Items are rebuilt and id 1 is reselected without notification, so the text field is shown
    // directly because comboBoxChanged will not run.
    findByCombo.clear (juce::dontSendNotification);

    juce::StringArray items { "Patch Name" };
    if (! favourites)
    {
        items.add ("Category");
        if (LinePolicy::current().hasDesigners())
            items.add ("Designer");
        items.add ("Color");
    }
    // Ids run from 1 in list order, so "Color" is id 3 without designers and 4 with them; this is
    // why the handlers compare item text, not ids.
    findByCombo.addItemList (items, 1);
    findByCombo.setSelectedId (1, juce::dontSendNotification);
    showOnly (textField);
}

void MySearchComponent_v2::refreshCategoryList (bool multi, bool secondLine)
{
    refreshCategoryList (getCategoryList (multi, secondLine));
}

void MySearchComponent_v2::refreshCategoryList (const juce::StringArray& list)
{
    // An equal count is taken as up to date: entries are not compared one by one, and the current
    // choice stays.
    if (categoryCombo.getNumItems() == list.size())
        return;

    categoryCombo.clear (juce::dontSendNotification);
    categoryCombo.addItemList (list, 1);
    categoryCombo.setSelectedId (1, juce::dontSendNotification);
}

void MySearchComponent_v2::clearSearchText()
{
    textField.clear();   // clears the undo history too
}

void MySearchComponent_v2::switchToList()
{
    if (viewSwitch.getShowType() == 0)
        viewSwitch.setShowType (1);
}

void MySearchComponent_v2::requestSearch (int kind, const juce::String& text, int colour)
{
    // The checker ends the listener loop if a listener deletes this bar during its call.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (Listener& listener) { listener.searchRequested (kind, text, colour); });
}

void MySearchComponent_v2::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == &findByCombo)
    {
        const auto findBy = findByCombo.getText();
        // A Designer search also takes free text, so it shares the text field with Patch Name.
        if (findBy == "Patch Name" || findBy == "Designer")
            showOnly (textField);
        else if (findBy == "Category")
            showOnly (categoryCombo);
        else if (findBy == "Color")
            showOnly (colourButton);
    }
    else if (combo == &categoryCombo)
    {
        // Picking a category searches at once, without SEARCH.
        switchToList();
        requestSearch (2, categoryCombo.getText(), 0);
    }
}

void MySearchComponent_v2::buttonClicked (juce::Button* button)
{
    if (button == &searchButton)
    {
        switchToList();

        // The kind follows the find-by text; for example "Color" sends kind 4 with the bar's
        // fillColourIndex and no text, and any unknown text falls back to kind 5.
        const auto findBy = findByCombo.getText();
        if (findBy == "Patch Name")
            requestSearch (1, textField.getText(), 0);
        else if (findBy == "Category")
            requestSearch (2, categoryCombo.getText(), 0);
        else if (findBy == "Designer")
            requestSearch (3, textField.getText(), 0);
        else if (findBy == "Color")
            requestSearch (4, {}, colourButton.fillColourIndex);
        else
            requestSearch (5, {}, 0);
    }
    else if (button == &colourButton)
    {
        auto chooser = std::make_unique<MyColourSelected>();
        chooser->addListener (this);
        // The call-out owns the chooser; only a SafePointer to the box is kept, and it reads null
        // once the box is gone.
        auto& box = juce::CallOutBox::launchAsynchronously (std::move (chooser), colourButton.getScreenBounds(), nullptr);
        colourCallOut = &box;
    }
}

void MySearchComponent_v2::showTypeChanged (int type)
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [type] (Listener& listener) { listener.viewTypeChanged (type); });
}

void MySearchComponent_v2::colourSelected (int colourNumber)
{
    if (colourCallOut != nullptr)
        colourCallOut->dismiss();

    colourButton.fillColourIndex = colourNumber;
    colourButton.repaint();
    switchToList();
    requestSearch (4, {}, colourNumber);
}
