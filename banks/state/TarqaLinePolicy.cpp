#include "banks/state/TarqaLinePolicy.h"

juce::String TarqaLinePolicy::displayName() const { return "Tarqatrone"; }

//==============================================================================
// Bank files, settings and the unit

juce::uint32 TarqaLinePolicy::transferBarArgb() const   { return 0xffff5000; }
juce::uint32 TarqaLinePolicy::transferTrackArgb() const { return 0xffe14700; }

//==============================================================================
// Windows

