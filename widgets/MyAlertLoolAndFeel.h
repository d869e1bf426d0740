#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Silent alerts and see-through progress bars: the transfer progress window's
    look. One shared instance, g_alertLook, lives while the main editor lives.
    Message thread only. */
class MyAlertLoolAndFeel : public juce::LookAndFeel_V4
{
public:
    void playAlertSound() override {}
    bool isProgressBarOpaque (juce::ProgressBar&) override   { return false; }
};

/** The transfer progress window's look. */
extern MyAlertLoolAndFeel* g_alertLook;
