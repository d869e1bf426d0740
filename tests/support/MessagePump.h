#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Waits on the message loop for the tests, on the message thread (the test's
// main thread). One turn of runDispatchLoopUntil (0) handles everything that
// is waiting, or naps a millisecond when nothing is.

/** Handles every message posted to the message thread so far, and those they
    post, without waiting. */
inline void pumpMessages()
{
    // A message of our own at the end of the queue: the loop finds something
    // waiting, so it handles the whole queue and never naps.
    auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });

    for (int turn = 0; turn < 1000 && ! *reached; ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

/** Handles what is waiting, or waits up to a millisecond for something to come. */
inline void pumpOrNap()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

/** Runs the message loop until the condition holds or timeoutMs have passed;
    returns the condition. For waits on timers, threads and the simulated
    units, which post their results. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        pumpOrNap();
    }

    return true;
}

/** Runs the message loop until a timer of its own, started now with this
    interval, has ticked the given number of times: for timers the test means
    to let tick. Every timer of this interval or a shorter one that runs has
    had as many turns by then, however slow the machine. */
inline bool pumpTimerTicks (int intervalMs, int ticks = 2)
{
    struct Ticker : juce::Timer
    {
        void timerCallback() override   { ++count; }
        int count = 0;
    };

    Ticker ticker;
    ticker.startTimer (intervalMs);
    return pumpMessagesUntil ([&] { return ticker.count >= ticks; });
}

/** Checks the condition every tenth of a millisecond until it holds or
    timeoutMs have passed, without running the message loop: for threads
    that post nothing. Returns the condition. */
inline bool pollUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }

    return true;
}
