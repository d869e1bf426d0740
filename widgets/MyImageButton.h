#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A picture button that can carry a caption over its pictures, or a colour
    swatch from the palette instead of a caption. Used by the browser panes and
    their bars (REVEAL, SEARCH, APPLY ORDER, RESET, the colour bar).
    Message thread only. */
class MyImageButton : public juce::ImageButton
{
public:
    MyImageButton();

    /** Stores the caption without repainting. A ';' splits it into an upper
        and a lower line ("APPLY;ORDER"). */
    void setButtonText (const juce::String& newCaption)   { caption = newCaption; }

    /** Gives the button its normal and pressed pictures, redrawn to its size. */
    void setPictures (const juce::Image& normal, const juce::Image& pressed);

    /** The look of the captioned buttons of the browser panes and their bars:
        the two small pane-button pictures, a black caption and a tooltip. */
    void setPaneButtonLook (const juce::String& newCaption, const juce::String& tooltip);

    void paint (juce::Graphics& g) override;

    juce::String caption;
    juce::Colour captionColour { 0xffffffff };

    /** 0 no swatch; 1..32 a swatch of that palette colour. Repaint after a change. */
    int fillColourIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyImageButton)
};
