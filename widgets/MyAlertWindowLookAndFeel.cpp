/*
 * Takes the default look's alert title and message fonts and makes them bold at 1.5 times their
 * height: a 14-high font becomes 21.
 */
#include "widgets/MyAlertWindowLookAndFeel.h"

namespace
{
juce::Font emphasised (juce::Font font)
{
    return font.boldened().withHeight (font.getHeight() * 1.5f);
}
}

juce::Font MyAlertWindowLookAndFeel::getAlertWindowTitleFont()
{
    return emphasised (juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowTitleFont());
}

juce::Font MyAlertWindowLookAndFeel::getAlertWindowMessageFont()
{
    return emphasised (juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont());
}
