/*
 * Builds the 32-colour palette from g_colourPalette's hex texts and paints it as an 8 x 4 grid.
 * colourAt maps a click to a colour number on a fixed 30-pixel grid. mouseUp hands that number to
 * the listeners.
 */
#include "browser/MyColourSelected.h"

#include "banks/model/ConstantTables.h"

MyColourSelected::MyColourSelected()
{
    setSize (244, 124);

    // Each text is read with getHexValue64 and cut to a 32-bit ARGB value.
    for (auto& text : g_colourPalette)
        palette.add (juce::Colour ((juce::uint32) text.getHexValue64()));
}

MyColourSelected::~MyColourSelected()
{
    palette.clear();
    listeners.clear();
}

void MyColourSelected::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void MyColourSelected::paint (juce::Graphics& g)
{
    // Draws nothing unless exactly 32 colours were read.
    if (palette.size() != 32)
        return;

    // At the fixed size of 244 x 124 both cell sizes come to 30, which matches colourAt's grid.
    const int w = (getWidth() - 4) / 8;
    const int h = (getHeight() - 4) / 4;

    for (int i = 0; i < 32; ++i)
    {
        g.setColour (palette[i]);
        g.fillRoundedRectangle ((float) (w * (i % 8)) + 2.5f, (float) (h * (i / 8)) + 2.5f,
                                (float) w - 0.5f, (float) h - 0.5f, 2.0f);
    }
}

int MyColourSelected::colourAt (int x, int y)
{
    if (x <= 1 || x >= 242 || y <= 1 || y >= 122)
        return 0;

    // For example, x 35 and y 40 give (38 / 30) * 8 + 33 / 30 + 1 = 8 + 1 + 1 = 10.
    return ((y - 2) / 30) * 8 + (x - 2) / 30 + 1;
}

void MyColourSelected::mouseUp (const juce::MouseEvent& event)
{
    const auto colour = colourAt (juce::roundToInt (event.position.x), juce::roundToInt (event.position.y));

    if (colour == 0)
        return;

    // A listener may close the call-out box, and with it this chooser.
    juce::Component::SafePointer<MyColourSelected> self (this);

    // Goes from the last listener added to the first and stops at once if a listener has deleted
    // this chooser.
    for (int i = listeners.size(); --i >= 0 && self != nullptr;)
        if (auto* listener = listeners[i])
            listener->colourSelected (colour);
}
