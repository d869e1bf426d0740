#pragma once

#include <juce_core/juce_core.h>

/** Replaces target with the given bytes so that a failure never damages the
    old file: the bytes go to a hidden temporary file beside the target, which
    is flushed to disk, read back and compared, and only then renamed over the
    target. Returns false (leaving the old file as it was and no temporary file
    behind) when any step fails, when the target is a folder or when the
    target's folder does not exist. */
bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes);
