/*
 * Holds the switch's mode and paints the switch with an indicator that sits at y 5 for mode 0 and
 * at y 19 for any other value. Every setMode call is passed on to the listeners.
 */
#include "app/ModeStateSwitch.h"

#include "widgets/ScaledPictures.h"
#include "banks/state/LinePolicy.h"
#include "resources/Embedded.h"

void ModeStateSwitch::setMode (int newMode)
{
    mode = newMode;
    repaint();

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->modeChanged (newMode);
}

// A click maps 0 to 1 and every other mode, not just 1, to 0.
void ModeStateSwitch::mouseDown (const juce::MouseEvent&)
{
    // isEnabled is false also when a parent is disabled.
    if (isEnabled())
        setMode (mode == 0 ? 1 : 0);
}

void ModeStateSwitch::enablementChanged()
{
    // The indicator picture depends on enablement, so the switch is redrawn.
    repaint();
}

void ModeStateSwitch::paint (juce::Graphics& g)
{
    const juce::RectanglePlacement top (juce::RectanglePlacement::yTop);
    ScaledPictures::draw (g, largePictures ? "mode_switch_large" : "mode_switch_small",
                          { 0.0f, 5.0f, 56.0f, 51.0f }, top);

    const auto indicator = isEnabled() ? juce::String ("indicator_") + LinePolicy::current().pictureName()
                                       : juce::String ("indicator_disabled");
    ScaledPictures::draw (g, indicator, { 0.0f, mode == 0 ? 5.0f : 19.0f, 12.0f, 16.0f }, top);
}

void ModeStateSwitch::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}
