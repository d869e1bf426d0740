#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** Gives the program's windows their tooltips. JUCE's tooltip window checks
    the pointer every 123 ms for as long as it exists, so it is made only while
    the pointer is over one of the program's components, and goes once the
    pointer has left them all. Message thread only. */
class TooltipHost : public juce::MouseListener,
                    private juce::AsyncUpdater
{
public:
    explicit TooltipHost (int millisecondsBeforeTipAppears);
    ~TooltipHost() override;

    /** The tooltip window while the pointer is over the program; null otherwise. */
    juce::TooltipWindow* getTooltipWindow() const noexcept   { return window.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void handleAsyncUpdate() override;

    void pointerIsOverTheProgram();

    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipHost)
};
