#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The common base of the firmware files of both lines. A load starts by
    emptying the object, so a failed load leaves it empty and not loaded. */
class DatFile
{
public:
    virtual ~DatFile() = default;

    /** Forgets the loaded data; loaded becomes false. */
    virtual void clear();

    /** Reads the file from the stream; 0 on success, non-zero on failure. */
    virtual int load (std::shared_ptr<juce::InputStream> stream) = 0;

    /** Takes path from a file stream (juce::FileInputStream or
        RegularFileInputStream; empty for any other stream) and loads it; 1
        for a null stream or a file that did not open, else what load
        returns. */
    int loadFromFile (std::shared_ptr<juce::InputStream> stream);

    /** The full path of the file last loaded; empty when the data came from a
        stream that is not a file stream. */
    juce::String path;

    /** True only after a successful load. */
    bool loaded = false;

    /** Why the last load failed, in one sentence for the user; empty after a
        successful load. */
    juce::String errorText;
};
