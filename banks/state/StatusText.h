#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Reports a short result or error text on the main window's status line.
    Callable from any thread. The text goes to the sink installed with
    setStatusTextSink; with none installed it is dropped, and that wiring
    error is reported (reportUnwiredHook). */
void postStatusText (const juce::String& text);

/** Installs where posted texts go (the status line in the program, a recorder
    in tests). Called on the message thread; pass nullptr to drop texts again. */
void setStatusTextSink (std::function<void (const juce::String&)> sink);
