#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** Gives a window its tooltips. JUCE's tooltip window checks the pointer
    every 123 ms (and has the desktop check it every 100 ms) for as long as it
    exists, so it is made only while the pointer moves over the watched
    component or one inside it, and goes once the pointer has left them all or
    has rested for a while, long after its tip was shown: a pointer left over
    an idle window wakes nothing. It listens to that component alone: a
    listener on the whole desktop would start the desktop's own pointer check.
    Message thread only. */
class TooltipHost : public juce::MouseListener,
                    private juce::AsyncUpdater,
                    private juce::Timer
{
public:
    TooltipHost (juce::Component& watched, int millisecondsBeforeTipAppears,
                 int millisecondsAtRest = defaultMillisecondsAtRest);

    /** How long the pointer may rest before the tooltip window (and its tip) goes. */
    static constexpr int defaultMillisecondsAtRest = 10000;
    ~TooltipHost() override;

    /** The tooltip window while the pointer is over the program; null otherwise. */
    juce::TooltipWindow* getTooltipWindow() const noexcept   { return window.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    void pointerIsOverTheProgram();

    juce::Component& watched;
    const int delayMs;
    const int restMs;
    std::unique_ptr<juce::TooltipWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipHost)
};
