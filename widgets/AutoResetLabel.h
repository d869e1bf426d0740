#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** The status line at the bottom of the main window: shows one short result
    or error text and clears it a little over six seconds after it was set.
    Created, changed and deleted on the message thread; texts from other
    threads arrive through postStatusText once this line is the sink. */
class AutoResetLabel : public juce::Label,
                       public juce::Timer
{
public:
    using Clock = std::function<juce::int64()>;

    /** @param clock  wall-clock milliseconds; the system clock when empty */
    explicit AutoResetLabel (Clock clock = {});
    ~AutoResetLabel() override;

    /** Shows the text without a change notice and restarts the six seconds. */
    void showText (const juce::String& text);

    /** Runs only while a text is shown: clears it once more than resetAfterMs
        have passed since it was set, else waits for the rest. A clock that
        steps back keeps the text. */
    void timerCallback() override;

    /** Makes postStatusText, from any thread, show its texts here. Texts that
        arrive after this line is gone are dropped. */
    void becomeStatusTextSink();

    const int resetAfterMs = 6000;

private:
    juce::int64 now() const;

    Clock clock;
    juce::int64 textSetTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoResetLabel)
};
