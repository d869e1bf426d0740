#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main editor: the content of the main window, laid out in the fixed
    1440 x 900 design space. It will own the running state of the program;
    for now it is an empty panel of that size. */
class TarqatroneManagerGui : public juce::Component
{
public:
    TarqatroneManagerGui();
    ~TarqatroneManagerGui() override;

    void paint (juce::Graphics&) override;

    static constexpr int designWidth = 1440;
    static constexpr int designHeight = 900;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarqatroneManagerGui)
};
