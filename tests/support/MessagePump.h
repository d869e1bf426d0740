#pragma once

#include <juce_events/juce_events.h>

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
