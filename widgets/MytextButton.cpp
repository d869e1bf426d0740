/*
 * Paints the button the same in every state: a 2-pixel white frame, with bold white text 6 pixels
 * shorter than the button, centred between 3-pixel margins.
 */
#include "widgets/MytextButton.h"

void MytextButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 2);

    g.setFont (juce::Font ((float) (getHeight() - 6), juce::Font::bold));
    g.drawFittedText (getButtonText(),
                      juce::Rectangle<int> (0, 3, juce::jmax (0, getWidth()), getHeight() < 7 ? 0 : getHeight() - 6),
                      juce::Justification::centred, 1);
}
