/*
 * Implements a list row's category cell. Its combo box is added hidden and serves only for its
 * popup, while paint draws the text itself. update is called each time the cell is bound to a row.
 * It refills the items only when the single/multi kind or the line changes. A category missing
 * from the list is kept as raw text with no item selected. Picking an item writes the 0-based
 * index back through setRowCategory.
 */
#include "browser/MyTableListComponent.h"
#include "banks/model/PatchFields.h"

#include "widgets/MyFileBrowserLookAndFeel.h"
#include "banks/model/ConstantTables.h"
#include "banks/state/LinePolicy.h"

using CategorySelectComponent = MyTableListComponent::CategorySelectComponent;

CategorySelectComponent::CategorySelectComponent (MyTableListComponent& owner)
    : list (owner)
{
    // Added invisible: only its popup is ever seen, since paint draws the cell's text.
    addChildComponent (comboBox);

    if (g_comboPopupLook != nullptr)
        comboBox.setLookAndFeel (g_comboPopupLook);

    comboBox.addListener (this);
    comboBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    comboBox.setWantsKeyboardFocus (false);
    mordaLine = LinePolicy::current().line() == LinePolicy::Line::mordatrone;   // whose category list it holds
    fill();
}

CategorySelectComponent::~CategorySelectComponent()
{
    comboBox.setLookAndFeel (nullptr);
}

void CategorySelectComponent::fill()
{
    comboBox.clear (juce::dontSendNotification);
    // Item IDs start at 1, so ID = list index + 1 and ID 0 means nothing is selected.
    comboBox.addItemList (getCategoryList (multi, mordaLine), 1);
}

void CategorySelectComponent::update (int newRow, int newColumnId, bool newMulti, bool newMordaLine)
{
    row = newRow;
    columnId = newColumnId;
    bool refilled = false;

    if (newMulti != multi || newMordaLine != mordaLine)
    {
        multi = newMulti;
        mordaLine = newMordaLine;
        fill();
        refilled = true;
    }

    const auto category = PatchFields::textOf (list.getRowCategory (row));
    // For example, a category found at index 3 selects ID 4. A category not in the list gives -1
    // and falls through to the raw-text branch.
    const auto index = getCategoryList (multi, mordaLine).indexOf (category);

    if (index >= 0)
    {
        if (comboBox.getSelectedId() != index + 1)
            comboBox.setSelectedId (index + 1, juce::dontSendNotification);

        showText = false;

        if (refilled)
            repaint();

        repaint();
        return;
    }

    comboBox.setSelectedId (0, juce::dontSendNotification);
    text = category;
    showText = true;
    repaint();
}

juce::String CategorySelectComponent::shownText() const
{
    return showText ? text : comboBox.getText();
}

void CategorySelectComponent::paint (juce::Graphics& g)
{
    g.setFont ((float) getHeight() * 0.6f);
    g.setColour (list.textColour);
    g.drawFittedText (shownText(), 5, 0, juce::jmax (0, getWidth() - 5), getHeight(), juce::Justification::centredLeft, 1);
}

void CategorySelectComponent::mouseDown (const juce::MouseEvent& event)
{
    // The popup opens unless the cell shows raw text that is empty. The row is selected in either
    // case.
    if (! showText || text.isNotEmpty())
        comboBox.showPopup();

    list.selectRow (position, event.mods, false);
}

void CategorySelectComponent::resized()
{
    comboBox.setBounds (getLocalBounds().reduced (2));
}

void CategorySelectComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &comboBox)
        return;

    showText = false;
    // comboBoxChanged fires only on the user's choice here, because every programmatic change
    // above sends no notification.
    list.setRowCategory (row, comboBox.getSelectedId() - 1);
}
