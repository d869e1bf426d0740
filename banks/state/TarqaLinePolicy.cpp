#include "banks/state/TarqaLinePolicy.h"

juce::String TarqaLinePolicy::displayName() const { return "Tarqatrone"; }

//==============================================================================
// Bank files, settings and the unit


//==============================================================================
// Windows

