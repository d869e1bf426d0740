#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The single/multi switch: which kind of bank both browser panes show
    (0 single banks, 1 multi banks). A click toggles it while it is enabled.
    Message thread. */
class ModeStateSwitch : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called on the message thread, also when the mode did not change. */
        virtual void modeChanged (int mode) = 0;
    };

    /** Sets the mode and tells every listener, the last added first. */
    void setMode (int newMode);
    int getMode() const noexcept                     { return mode; }

    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;

    /** Added once; never removed. */
    void addListener (Listener* listener);

    void setLargePictures (bool large)                { largePictures = large; }
    bool hasLargePictures() const noexcept           { return largePictures; }

private:
    int mode = 0;
    bool largePictures = true;
    juce::Array<Listener*> listeners;
};
