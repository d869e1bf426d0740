#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Where the ALSA library's own error messages go. Left alone, ALSA prints
    them to the terminal (twice at every start on a machine without
    /dev/snd/seq, when JUCE asks for the MIDI ports). */
namespace AlsaErrorLog
{
    /** Sends every ALSA error message, as one line, to log instead of the
        terminal; an empty log drops them. Call before JUCE first opens MIDI.
        log is called on whichever thread ALSA reports from. */
    void routeTo (std::function<void (const juce::String& line)> log);
}
