/*
 * Shows a transfer's progress in a label, a bar that reads a double the caller owns, and a Cancel
 * button, all coloured by the current line's policy. Only the bar and the button are placed
 * through layoutScale; the label and the 280 x 156 panel size are not scaled. describeProgress
 * chooses the text and whether Cancel should go, touching nothing but the Estimate it is given.
 * setProgressText feeds it a file-wide Estimate and applies the result.
 */
#include "app/TransInfo.h"


namespace
{
// Kept across progress runs, as the estimate is only ever refreshed when the
// count of finished transfers moves.
TransInfo::Estimate processEstimate;

juce::Rectangle<int> scaled (float scale, int x, int y, int w, int h)
{
    // Truncates toward zero: at scale 1.5, x = 15 gives 22.
    auto s = [scale] (int v) { return (int) ((float) v * scale); };
    return { s (x), s (y), s (w), s (h) };
}
}

TransInfo::TransInfo (float layoutScale, double& fraction, std::function<void()> cancelAction)
    : onCancel (std::move (cancelAction)),
      bar (fraction)
{
    label.setBounds (18, 0, 250, 80);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);

    const auto& line = LinePolicy::current();
    // Kept so setCounting can return the track to the line's colour after showing white.
    lineBackground = juce::Colour (line.transferTrackArgb());
    bar.setBounds (scaled (layoutScale, 15, 56, 185, 10));
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (line.transferBarArgb()));
    bar.setColour (juce::ProgressBar::backgroundColourId, lineBackground);
    bar.setPercentageDisplay (false);
    addAndMakeVisible (bar);

    cancelButton.setBounds (scaled (layoutScale, 73, 81, 67, 20));
    cancelButton.addListener (this);
    addAndMakeVisible (cancelButton);

    setSize (280, 156);
}

TransInfo::~TransInfo()
{
    cancelButton.removeListener (this);
}

TransInfo::ProgressText TransInfo::describeProgress (int total, int done, int pendingBurns, int queuedRequests,
                                                     int millisPerTransfer, bool isMordaLine, Estimate& estimate)
{
    return describeProgress (total, done, pendingBurns, queuedRequests, millisPerTransfer,
                             LinePolicy::of (isMordaLine ? LinePolicy::Line::mordatrone : LinePolicy::Line::tarqatrone),
                             estimate);
}

TransInfo::ProgressText TransInfo::describeProgress (int total, int done, int pendingBurns, int queuedRequests,
                                                     int millisPerTransfer, const LinePolicy& policy, Estimate& estimate)
{
    const auto line = policy.displayName();

    // Once every patch is done, pending flash writes take precedence over queued requests. For
    // example, pendingBurns = 2 gives the power warning and hides Cancel.
    if (done == total)
    {
        if (pendingBurns > 0)
            return { line + " is writing flash.\nDo not turn off the power supply!", true };

        if (queuedRequests > 0)
            return { "Retrieving data from " + line + ".", true };

        return { "Please wait for " + line + " to recover.", false };
    }

    // The estimate is recomputed only when done moves, so repeated calls at the same count show
    // the same figure. Example: total 100, done 40, 250 ms each gives 60 × 250 / 1000 = 15
    // seconds.
    if (done != estimate.lastDone)
    {
        estimate.lastDone = done;
        estimate.secondsLeft = (int) ((float) (total - done) * (float) millisPerTransfer / 1000.0f);
    }

    return { "(" + juce::String (done) + " out of " + juce::String (total) + " patches transferred)\r\n"
                 + juce::String (estimate.secondsLeft) + " seconds left...",
             false };
}

void TransInfo::setProgressText (int total, int done, int pendingBurns, int queuedRequests, int millisPerTransfer)
{
    const auto progress = describeProgress (total, done, pendingBurns, queuedRequests, millisPerTransfer,
                                            LinePolicy::current(), processEstimate);
    // Nothing here shows the button again once it is hidden.
    if (progress.hidesCancel)
        cancelButton.setVisible (false);

    label.setText (progress.text, juce::dontSendNotification);
}

void TransInfo::setCounting (bool isCounting)
{
    bar.setColour (juce::ProgressBar::backgroundColourId, isCounting ? juce::Colours::white : lineBackground);
}

void TransInfo::buttonClicked (juce::Button* button)
{
    // The cancel action runs only while the panel sits inside a DialogWindow and an action was
    // supplied.
    if (button == &cancelButton && findParentComponentOfClass<juce::DialogWindow>() != nullptr && onCancel)
        onCancel();
}
