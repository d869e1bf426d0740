#pragma once

#include "banks/state/LinePolicy.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** The content of the transfer progress window: the status text, the progress
    bar and the Cancel button. 280 x 156. Message thread only. */
class TransInfo : public juce::Component,
                  public juce::Button::Listener
{
public:
    /** @param layoutScale  factor for the bar's and the button's bounds
        @param fraction     what the bar shows; must outlive this component
        @param onCancel     called when Cancel is pressed inside a dialog window */
    TransInfo (float layoutScale, double& fraction, std::function<void()> onCancel);
    ~TransInfo() override;

    /** Shows the counting text, or the flash-write, retrieving or recover text
        once every transfer is done. */
    void setProgressText (int total, int done, int pendingBurns, int queuedRequests, int millisPerTransfer);

    /** White behind the bar while transfers are counted, so the line colour
        stands out; the line's own background while the bar is endless. */
    void setCounting (bool isCounting);

    void buttonClicked (juce::Button*) override;

    /** The seconds-left estimate, kept from one transfer to the next. */
    struct Estimate
    {
        int lastDone = 0;
        int secondsLeft = 0;
    };

    struct ProgressText
    {
        juce::String text;
        bool hidesCancel = false;
    };

    /** The text for the given counts. The estimate changes only when another
        transfer has finished since the last call. */
    static ProgressText describeProgress (int total, int done, int pendingBurns, int queuedRequests,
                                          int millisPerTransfer, const LinePolicy& line, Estimate& estimate);
    static ProgressText describeProgress (int total, int done, int pendingBurns, int queuedRequests,
                                          int millisPerTransfer, bool isMordaLine, Estimate& estimate);

    juce::String getStatusText() const                { return label.getText(); }
    juce::TextButton& getCancelButton() noexcept      { return cancelButton; }
    juce::ProgressBar& getBar() noexcept              { return bar; }

private:
    std::function<void()> onCancel;
    juce::Colour lineBackground;

    // Declared in this order so that the label goes first, then the button, then the bar.
    juce::ProgressBar bar;
    juce::TextButton cancelButton { "Cancel" };
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransInfo)
};
