#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <functional>

// Looks at rendered pictures the way a user would: which colours show where.
namespace pixels
{
using Test = std::function<bool (juce::Colour)>;

/** Within a few steps on each channel (resampling and blending move a colour a little). */
inline bool isNear (juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

/** A test for pixels near this colour. */
inline Test near (juce::Colour wanted, int tolerance = 8)
{
    return [wanted, tolerance] (juce::Colour c) { return isNear (c, wanted, tolerance); };
}

/** How many pixels within area pass the test. */
inline int count (const juce::Image& image, juce::Rectangle<int> area, const Test& test)
{
    int found = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++found;
    return found;
}

/** The smallest rectangle holding every pixel within area that passes the test; empty when none does. */
inline juce::Rectangle<int> bounds (const juce::Image& image, juce::Rectangle<int> area, const Test& test)
{
    juce::Rectangle<int> found;
    bool any = false;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                found = any ? found.getUnion (pixel) : pixel;
                any = true;
            }
    return found;
}

/** The brightest pixel within area (0 to 1). */
inline float brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    float most = 0.0f;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = juce::jmax (most, image.getPixelAt (x, y).getPerceivedBrightness());
    return most;
}
}
