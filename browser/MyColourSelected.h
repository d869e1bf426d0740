#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The colour chooser of the patch browser: the 32 palette colours as 8 x 4
    cells, shown in a call-out box. A click reports the colour number (1-32)
    to the listeners, which close the box. */
class MyColourSelected : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual void colourSelected (int colour) = 0;

    protected:
        ~Listener() = default;
    };

    MyColourSelected();
    ~MyColourSelected() override;

    /** Added at the end unless null or already present. */
    void addListener (Listener* listener);

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** The colour number at a point of the fixed 30-pixel grid, 0 outside it. */
    static int colourAt (int x, int y);

    juce::Array<Listener*> listeners;
    juce::Array<juce::Colour> palette;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyColourSelected)
};
