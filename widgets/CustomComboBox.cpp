/*
 * Combo box that ignores clicks while empty and shows its own pop-up. The pop-up is a copy of the
 * root menu with only the selected item ticked, one column at least as wide as the box, and rows
 * as tall as the stored font. The choice comes back asynchronously and is applied only if the box
 * still exists.
 */
#include "widgets/CustomComboBox.h"

CustomComboBox::CustomComboBox (const juce::String& componentName)
    : ComboBox (componentName)
{
}

void CustomComboBox::setFont (const juce::Font& newFont)
{
    font = newFont;
}

void CustomComboBox::mouseDown (const juce::MouseEvent& event)
{
    // With no items the click stops here, so no pop-up opens.
    if (getNumItems() == 0)
        return;

    ComboBox::mouseDown (event);
}

void CustomComboBox::showPopup()
{
    auto* rootMenu = getRootMenu();
    if (rootMenu == nullptr || rootMenu->getNumItems() == 0)
    {
        hidePopup();
        return;
    }

    // A copy, so the ticks set below leave the box's own menu untouched.
    auto menu = *rootMenu;
    const auto selectedId = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
    {
        auto& item = iterator.getItem();

        // Separators and headers carry ID 0 and get no tick.
        if (item.itemID != 0)
            item.isTicked = (item.itemID == selectedId);
    }

    menu.setLookAndFeel (&getLookAndFeel());

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (selectedId)
                             .withInitiallySelectedItem (selectedId)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (juce::roundToInt (font.getHeight()));

    // The SafePointer covers the box being deleted while the menu is open; a result of 0 means the
    // menu closed without a choice.
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<CustomComboBox> (this)] (int result)
    {
        if (safeThis == nullptr)
            return;

        safeThis->hidePopup();

        if (result != 0)
            safeThis->setSelectedId (result, juce::sendNotificationAsync);
    });
}
