/*
 * Creates and deletes the three shared look-and-feel objects held in global pointers.
 */
#include "widgets/SharedLookAndFeels.h"

#include "widgets/MyAlertLoolAndFeel.h"
#include "widgets/MyFileBrowserLookAndFeel.h"

void createSharedLookAndFeels()
{
    // Deleting first means a repeated call replaces the earlier three rather than leaking them.
    deleteSharedLookAndFeels();

    g_fileBrowserLook = new MyFileBrowserLookAndFeel();
    g_comboPopupLook = new MyFileBrowserLookAndFeel();
    g_alertLook = new MyAlertLoolAndFeel();

    // Only the pop-up background colour sets this one apart from the file browser look.
    g_comboPopupLook->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff545759));
}

void deleteSharedLookAndFeels()
{
    delete g_fileBrowserLook;
    g_fileBrowserLook = nullptr;
    delete g_comboPopupLook;
    g_comboPopupLook = nullptr;
    delete g_alertLook;
    g_alertLook = nullptr;
}
