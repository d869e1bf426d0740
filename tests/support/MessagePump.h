#pragma once

#include <juce_events/juce_events.h>
#include <functional>

namespace juce
{
// JUCE's own dispatch step (juce_linux_Messaging.cpp): handles what is
// waiting and returns at once, where runDispatchLoopUntil (0) sleeps a
// millisecond when nothing is there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Handles every message posted to the message thread so far, without
    waiting. Call on the message thread (the test's main thread). */
inline void pumpMessages()
{
    for (int round = 0; round < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++round)
    {
    }
}

/** Runs the message loop until the condition holds or timeoutMs have passed;
    returns the condition. For waits on timers, threads and the simulated
    units, which post their results. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return condition();
}
