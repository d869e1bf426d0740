#pragma once

#include "banks/model/ConstantTables.h"

#include <juce_graphics/juce_graphics.h>

/** A stored colour number as the views draw it: its palette entry for 1..32,
    transparent for anything else. The bank model keeps the plain ARGB values;
    the colour type belongs to the layers that draw. */
inline juce::Colour colourForNumber (int colourNumber)
{
    return juce::Colour (colourArgbForNumber (colourNumber));
}
