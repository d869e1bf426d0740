#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/** The instrument line the program serves: false = Tarqatrone, true = Mordatrone.
    Code asks LinePolicy::current(), which reads it at the moment of the call;
    LinePolicy::select is its only writer. Atomic because link threads read it too. */
extern std::atomic<bool> g_isMordaLine;
