/*
 * A two-state switch: each click while enabled flips the show type between 0 and 1, stores it,
 * repaints and calls the listeners. paint draws the switch picture, then an indicator whose height
 * follows the type and whose picture follows the enablement and the current line policy.
 */
#include "ListShowTypeSwitch.h"

#include "widgets/ScaledPictures.h"
#include "banks/state/LinePolicy.h"
#include "resources/Embedded.h"

ListShowTypeSwitch::ListShowTypeSwitch()
{
    setSize (92, 40);
}

void ListShowTypeSwitch::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ListShowTypeSwitch::setShowType (int type)
{
    showType = type;
    repaint();

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->showTypeChanged (type);
}

void ListShowTypeSwitch::mouseDown (const juce::MouseEvent&)
{
    // isEnabled() already answers for the parents too.
    if (isEnabled())
        setShowType (showType == 0 ? 1 : 0);
}

void ListShowTypeSwitch::enablementChanged()
{
    // Repaints so the indicator changes between its line-policy picture and the disabled one.
    repaint();
}

void ListShowTypeSwitch::paint (juce::Graphics& g)
{
    const auto place = juce::RectanglePlacement (juce::RectanglePlacement::yTop);
    g.setColour (juce::Colours::white);

    ScaledPictures::draw (g, Embedded::picture (largePictures ? "view_switch_large" : "view_switch_small"),
                          juce::Rectangle<float> (0.0f, 5.0f, 84.0f, 30.0f), place);

    const auto indicator = isEnabled() ? juce::String ("indicator_") + LinePolicy::current().pictureName()
                                       : juce::String ("indicator_disabled");
    // The indicator sits at y 5 for tiles (0) and at y 20 for list (1), over the upper or lower
    // half of the switch picture, which is 30 high and starts at y 5.
    ScaledPictures::draw (g, Embedded::picture (indicator),
                          juce::Rectangle<float> (0.0f, showType == 0 ? 5.0f : 20.0f, 12.0f, 16.0f), place);
}
