#include "widgets/AutoResetLabel.h"

#include "banks/state/StatusText.h"

namespace
{
// The line that postStatusText feeds; message thread only.
AutoResetLabel* sinkLine = nullptr;
}

AutoResetLabel::AutoResetLabel (Clock c)
    : Label ({}, {}),
      clock (std::move (c))
{
    textSetTime = now();
}

AutoResetLabel::~AutoResetLabel()
{
    if (sinkLine == this)
    {
        setStatusTextSink (nullptr);
        sinkLine = nullptr;
    }
}

juce::int64 AutoResetLabel::now() const
{
    return clock ? clock() : juce::Time::currentTimeMillis();
}

void AutoResetLabel::showText (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
    textSetTime = now();

    // One tick when the text is due to go, so an idle line wakes nobody.
    startTimer (resetAfterMs + 1);
}

void AutoResetLabel::timerCallback()
{
    const auto elapsed = now() - textSetTime;

    if (elapsed > (juce::int64) resetAfterMs)
    {
        setText ({}, juce::dontSendNotification);
        stopTimer();
        return;
    }

    // Early (or the clock went back): look again when the rest is due, never later than a full delay.
    startTimer ((int) juce::jlimit ((juce::int64) 1, (juce::int64) resetAfterMs + 1, resetAfterMs + 1 - elapsed));
}

void AutoResetLabel::becomeStatusTextSink()
{
    sinkLine = this;
    setStatusTextSink ([safeLine = juce::Component::SafePointer<AutoResetLabel> (this)] (const juce::String& text)
    {
        juce::MessageManager::callAsync ([safeLine, text]
        {
            if (auto* line = safeLine.getComponent())
                line->showText (text);
        });
    });
}
