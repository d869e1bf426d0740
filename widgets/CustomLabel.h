#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that draws its text itself, in its own colour and font height, and
    lets mouse clicks through to whatever lies under it (the title of an
    in-window dialog). Message thread only. */
class CustomLabel : public juce::Label
{
public:
    CustomLabel (const juce::String& componentName, const juce::String& text);

    /** Each setter repaints only when the value changes. */
    void setTextColour (juce::Colour newColour);
    void setJustification (juce::Justification newJustification);
    void setFont (const juce::Font& newFont);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    juce::Colour textColour { 0xffffffff };
    juce::Font font { 15.0f };
    juce::Justification justification { juce::Justification::centred };
    int horizontalInset = 0;
    bool interceptsMouse = false;
    bool singleLine = true;
    bool hidden = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLabel)
};
