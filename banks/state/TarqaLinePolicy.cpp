/*
 * Supplies the Tarqatrone policy's fixed texts and transfer-bar colours, the out-of-line half of a
 * class whose flags sit inline in its header. Every call returns the same constant, so a call from
 * any thread sees the same answer.
 */
#include "banks/state/TarqaLinePolicy.h"

juce::String TarqaLinePolicy::displayName() const { return "Tarqatrone"; }

//==============================================================================
// Bank files, settings and the unit

juce::uint32 TarqaLinePolicy::transferBarArgb() const   { return 0xffff5000; }
juce::uint32 TarqaLinePolicy::transferTrackArgb() const { return 0xffe14700; }

//==============================================================================
// Windows

juce::String TarqaLinePolicy::pictureName() const          { return "tarqa"; }
juce::String TarqaLinePolicy::lineTag() const              { return "TARQATRONE"; }
// A lower-case ending, unlike the Mordatrone line's; the multi ending is the same word with
// "multi" appended.
juce::String TarqaLinePolicy::singleBankExtension() const  { return "tarqa"; }
juce::String TarqaLinePolicy::multiBankExtension() const   { return "tarqamulti"; }

juce::String TarqaLinePolicy::updaterPowerUpText() const
{
    return "Power up your Tarqatrone while holding the ARP ON + LATCH buttons.";
}

juce::String TarqaLinePolicy::updaterReleaseText() const
{
    return "When you see the TARQATRONE logo, release the buttons.";
}
