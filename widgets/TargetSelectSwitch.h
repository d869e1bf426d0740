#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The source switch of a browser pane's location bar: computer (left half)
    or instrument (right half). A click only reports the half; the pane writes
    target once its source has really changed. Message thread only. */
class TargetSelectSwitch : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** 0 computer, 1 instrument. Called on the message thread. */
        virtual void targetChanged (int target) = 0;
    };

    TargetSelectSwitch();

    /** Added once; listeners are called from the last added to the first. */
    void addListener (Listener* listener);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** 0 computer, 1 instrument; written by the pane, which repaints. */
    int target = 0;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetSelectSwitch)
};
