#pragma once

#include <juce_core/juce_core.h>

/** Debug log of the instrument protocol. A printf-style line goes to
    synth.log in the folder getSynthLogFolder() names, and only when that folder
    exists: the user creates it to switch the log on and removes it to switch
    it off. Line feeds are removed; a line is cut at 2047 bytes.
    Callable from any thread. */
void SynthLog (const char* format, ...)
#if defined (__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

/** <application data>/ORVEK_Manager/debug, beside the settings file: on
    Linux ~/.config/ORVEK_Manager/debug. */
juce::File getSynthLogFolder();
