/*
 * Supplies the Mordatrone policy's fixed texts and transfer-bar colours, the out-of-line half of a
 * class whose flags sit inline in its header. Every call returns the same constant, so a call from
 * any thread sees the same answer.
 */
#include "banks/state/MordaLinePolicy.h"

juce::String MordaLinePolicy::displayName() const { return "Mordatrone"; }

//==============================================================================
// Bank files, settings and the unit

juce::uint32 MordaLinePolicy::transferBarArgb() const   { return 0xff008c87; }
juce::uint32 MordaLinePolicy::transferTrackArgb() const { return 0xff00bbb4; }

//==============================================================================
// Windows

juce::String MordaLinePolicy::pictureName() const          { return "morda"; }
juce::String MordaLinePolicy::lineTag() const              { return "MORDATRONE"; }
// Spelled with a capital M, unlike the Tarqatrone line's lower-case ending; the multi ending is
// the same word with "multi" appended.
juce::String MordaLinePolicy::singleBankExtension() const  { return "Mordatrone"; }
juce::String MordaLinePolicy::multiBankExtension() const   { return "Mordatronemulti"; }

juce::String MordaLinePolicy::updaterPowerUpText() const
{
    return "Power up your Mordatrone while holding the ARP ON + ARP LATCH buttons.";
}

juce::String MordaLinePolicy::updaterReleaseText() const
{
    return "When you see the ORVEK logo, release the buttons.";
}
