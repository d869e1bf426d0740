#pragma once

#include <juce_core/juce_core.h>

/** Says that a hook or sink was used before anything was wired to it: a
    wiring error, never a state the program means to be in. Writes one line
    ("<hook>: nothing is wired (<detail>)") to the framework's logger and
    asserts; the caller then goes on as if the hook had done nothing, so a
    release build behaves as before.

    Callable from any thread. */
void reportUnwiredHook (const char* hook, const juce::String& detail = {});
