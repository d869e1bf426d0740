#pragma once

#include <juce_core/juce_core.h>

/** Flushes a folder's own entries (names, renames) to disk, so a file that was
    just renamed into it survives a power cut under its new name. False when
    the folder cannot be opened or synced. */
bool syncFolder (const juce::File& folder);
