#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The view switch of a browser pane's search bar: tiles (0) or list (1).
    Message thread only. */
class ListShowTypeSwitch : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** 0 tiles, 1 list. Called on the message thread. */
        virtual void showTypeChanged (int type) = 0;
    };

    ListShowTypeSwitch();

    /** Added once; listeners are called from the last added to the first. */
    void addListener (Listener* listener);

    /** Stores the type, repaints and tells every listener, changed or not. */
    void setShowType (int type);
    int getShowType() const noexcept   { return showType; }

    void mouseDown (const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;

private:
    int showType = 0;
    bool largePictures = true;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListShowTypeSwitch)
};
