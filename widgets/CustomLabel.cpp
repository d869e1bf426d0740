/*
 * Label whose setters store colour, justification and font, and repaint only when the value
 * changes. Its paint draws the text itself, applying only the stored font's height to the
 * graphics' current font. Hit testing lets clicks through while interceptsMouse is false.
 */
#include "widgets/CustomLabel.h"

CustomLabel::CustomLabel (const juce::String& componentName, const juce::String& text)
    : Label (componentName, text)
{
}

void CustomLabel::setTextColour (juce::Colour newColour)
{
    if (newColour == textColour)
        return;

    textColour = newColour;
    repaint();
}

void CustomLabel::setJustification (juce::Justification newJustification)
{
    if (newJustification == justification)
        return;

    justification = newJustification;
    repaint();
}

void CustomLabel::setFont (const juce::Font& newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    repaint();
}

bool CustomLabel::hitTest (int x, int y)
{
    return interceptsMouse && Label::hitTest (x, y);
}

void CustomLabel::paint (juce::Graphics& g)
{
    if (hidden)
        return;

    auto colour = textColour;

    // Disabled text draws at half its alpha, so 255 becomes 128.
    if (! isEnabled())
        colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() / 2.0)));

    g.setColour (colour);
    g.setFont (g.getCurrentFont().withHeight (font.getHeight()));

    const juce::Rectangle<int> area (horizontalInset, 0,
                                     juce::jmax (0, getWidth() - 2 * horizontalInset),
                                     juce::jmax (0, getHeight()));
    // Single-line text is cut with an ellipsis when too long; otherwise it is fitted into at most
    // one line.
    if (singleLine)
        g.drawText (getText(), area, justification, true);
    else
        g.drawFittedText (getText(), area, justification, 1);
}
