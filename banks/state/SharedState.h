#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/** The instrument line the program serves: false = Tarqatrone, true = Mordatrone.
    Read at the moment of every file, folder, text and transport decision; the
    connect panel is its only writer. Atomic because link threads read it too. */
extern std::atomic<bool> g_isMordaLine;
