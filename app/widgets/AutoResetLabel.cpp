/*
 * A label that clears itself once its text is older than resetAfterMs, checked every 500 ms, and
 * that can take over the program-wide status-text sink. The clock can be injected; without one,
 * the wall clock is used. The sink posts each text to the message thread and shows it only while
 * the label still exists. The destructor removes the sink only when this label was the one that
 * took it.
 */
#include "app/widgets/AutoResetLabel.h"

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
    startTimer (500);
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
}

void AutoResetLabel::timerCallback()
{
    // The text is cleared at the first tick after resetAfterMs has passed, so up to 500 ms late;
    // an already empty label is set empty again on each tick.
    if (now() - textSetTime > (juce::int64) resetAfterMs)
        setText ({}, juce::dontSendNotification);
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
