#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box whose pop-up rows take the height of its own font and which
    ignores clicks while it has no items. Message thread only. */
class CustomComboBox : public juce::ComboBox
{
public:
    explicit CustomComboBox (const juce::String& componentName);

    /** The font whose height sets the pop-up's row height (15 at first). */
    void setFont (const juce::Font& newFont);

    void mouseDown (const juce::MouseEvent&) override;
    void showPopup() override;

private:
    juce::Font font { 15.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomComboBox)
};
