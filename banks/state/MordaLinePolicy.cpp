#include "banks/state/MordaLinePolicy.h"

juce::String MordaLinePolicy::displayName() const { return "Mordatrone"; }

//==============================================================================
// Bank files, settings and the unit


//==============================================================================
// Windows

