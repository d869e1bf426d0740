/*
 * Draws a picture button with either a palette swatch or a caption on top of the framework's image
 * painting. A fillColourIndex above zero wins, and the caption is then never drawn.
 * setPaneButtonLook is one preset of pictures, black caption, tooltip and caption text.
 */
#include "MyImageButton.h"

#include "widgets/PaletteColour.h"
#include "banks/model/ConstantTables.h"
#include "resources/Embedded.h"

MyImageButton::MyImageButton()
    : juce::ImageButton (juce::String())
{
}

void MyImageButton::setPictures (const juce::Image& normal, const juce::Image& pressed)
{
    // Only normal and pressed images are given, with no overlay colours and an empty over image.
    // The flags rescale the pictures to the button's size without keeping their proportions.
    setImages (false, true, false,
               normal, 1.0f, juce::Colours::transparentBlack,
               juce::Image(), 1.0f, juce::Colours::transparentBlack,
               pressed, 1.0f, juce::Colours::transparentBlack,
               0.0f);
}

void MyImageButton::setPaneButtonLook (const juce::String& newCaption, const juce::String& tooltip)
{
    setPictures (Embedded::picture ("pane_button_normal"), Embedded::picture ("pane_button_pressed"));
    captionColour = juce::Colour (0xff000000);
    setTooltip (tooltip);
    setButtonText (newCaption);
}

void MyImageButton::paint (juce::Graphics& g)
{
    juce::ImageButton::paint (g);

    const int width = getWidth();
    const int height = getHeight();

    // A number outside the palette draws no swatch rather than reading past it.
    if (fillColourIndex > 0)
    {
        if (hasColour (fillColourIndex))
        {
            g.setColour (colourForNumber (fillColourIndex));
            // The swatch is inset 10 pixels at each side and 12 at top and bottom, with 2-pixel
            // corners. jmax keeps the size from going negative on a button smaller than 20 by 24.
            g.fillRoundedRectangle (10.0f, 12.0f, (float) juce::jmax (0, width - 20),
                                    (float) juce::jmax (0, height - 24), 2.0f);
        }
        // Returns even when no swatch was drawn, so a button with an index never shows its
        // caption.
        return;
    }

    if (caption.isEmpty())
        return;

    // A disabled button's caption is dimmed, so REVEAL on an instrument bank reads as off.
    g.setColour (isEnabled() ? captionColour : captionColour.withMultipliedAlpha (0.35f));
    const auto split = caption.indexOfChar (';');
    if (split >= 0)
    {
        // With a ';', the two parts go in the top and bottom halves. For an odd height such as 25,
        // the top half gets 12 pixels and the bottom 13.
        g.drawFittedText (caption.substring (0, split), 0, 0, width, height / 2,
                          juce::Justification::centred, 1, 0.0f);
        g.drawFittedText (caption.substring (split + 1), 0, height / 2, width, height - height / 2,
                          juce::Justification::centred, 1, 0.0f);
    }
    else
    {
        g.drawFittedText (caption, 0, 0, width, height, juce::Justification::centred, 1, 0.0f);
    }
}
