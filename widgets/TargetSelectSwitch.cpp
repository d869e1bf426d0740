/*
 * A two-half switch: a press reports a half to the listeners, and paint draws each half from the
 * stored target, not from the press. Each half is drawn as a background picture with an icon on
 * top, both top-aligned.
 */
#include "TargetSelectSwitch.h"

#include "widgets/ScaledPictures.h"
#include "banks/state/LinePolicy.h"
#include "resources/Embedded.h"

TargetSelectSwitch::TargetSelectSwitch()
{
    setSize (92, 28);
}

void TargetSelectSwitch::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void TargetSelectSwitch::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getMouseDownPosition();
    // Any press outside the left 46 x 28 half, including one outside the component, reports 1.
    const int value = (position.x >= 0 && position.x < 46 && position.y >= 0 && position.y < 28) ? 0 : 1;

    // Counting down also stays within range if a listener is added during the call.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->targetChanged (value);
}

void TargetSelectSwitch::paint (juce::Graphics& g)
{
    const auto place = juce::RectanglePlacement (juce::RectanglePlacement::yTop);
    // The highlighted background's name depends on the current line policy.
    const auto highlight = Embedded::picture (juce::String ("source_highlight_") + LinePolicy::current().pictureName());
    const auto plain = Embedded::picture ("source_plain");

    g.setColour (juce::Colours::white);
    const juce::Rectangle<float> left (0.0f, 0.0f, 46.0f, 28.0f), right (46.0f, 0.0f, 46.0f, 28.0f);

    // The background of each half is drawn first, so its icon appears on top.
    ScaledPictures::draw (g, target == 0 ? highlight : plain, left, place);
    ScaledPictures::draw (g, Embedded::picture (target == 0 ? "source_computer_highlight" : "source_computer"), left, place);
    ScaledPictures::draw (g, target == 1 ? highlight : plain, right, place);
    ScaledPictures::draw (g, Embedded::picture (target == 1 ? "source_instrument_highlight" : "source_instrument"), right, place);
}
