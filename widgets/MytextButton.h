#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button drawn as a white frame with white bold text, alike in every
    state (the updater panel's buttons). Message thread only. */
class MytextButton : public juce::TextButton
{
public:
    using TextButton::TextButton;

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MytextButton)
};
