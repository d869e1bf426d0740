#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the display shows in an area of the screen (physical pixels), read
    back from the X server as a screenshot is taken. Unlike a component
    snapshot, which paints the component anew, it shows a picture that a
    window left behind. Null when there is no display; the area is clipped to
    the screen. */
juce::Image grabScreen (juce::Rectangle<int> area);
