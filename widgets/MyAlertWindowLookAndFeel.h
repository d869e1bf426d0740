#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Alert boxes with bold titles and messages half as large again, for warnings
    that must not be skimmed (restoring a whole unit). Not shared: the command
    that shows the box keeps one for as long as the box is open. */
class MyAlertWindowLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    bool isProgressBarOpaque (juce::ProgressBar&) override   { return false; }
};
