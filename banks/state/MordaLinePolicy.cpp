#include "banks/state/MordaLinePolicy.h"

juce::String MordaLinePolicy::displayName() const { return "Mordatrone"; }

//==============================================================================
// Bank files, settings and the unit

juce::uint32 MordaLinePolicy::transferBarArgb() const   { return 0xff008c87; }
juce::uint32 MordaLinePolicy::transferTrackArgb() const { return 0xff00bbb4; }

//==============================================================================
// Windows

