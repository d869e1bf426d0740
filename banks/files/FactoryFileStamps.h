#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** What each installed factory file looked like on disk when its content was
    last confirmed (by its digest or by writing it): size, modification and
    change times, and file identity. A file that still looks the same need
    not be read and hashed again at the next start; any write, rename or
    replacement changes at least its change time or identity.

    Kept in a small text file beside the settings. A missing, stale or
    unreadable stamp file only means the files are hashed again. */
class FactoryFileStamps
{
public:
    /** Reads the stamps from file; a file that is missing or too large gives none. */
    explicit FactoryFileStamps (juce::File stampFile);

    /** True when file was recorded with this digest and looks as it did then. */
    bool isUnchanged (const juce::File& file, const juce::String& md5Hex) const;

    /** Notes that file holds the content with this digest as it is now. */
    void record (const juce::File& file, const juce::String& md5Hex);

    /** Forgets file, e.g. when it could not be confirmed. */
    void forget (const juce::File& file);

    /** Writes the stamps back when they changed; false when that failed. */
    bool save();

    /** The stamp file beside the settings. */
    static juce::File defaultFile();

private:
    /** How the file looks on disk; empty when it is not a regular file. */
    static juce::String lookOf (const juce::File& file);

    juce::File stampFile;
    std::map<juce::String, juce::String> stamps;   // path -> digest and look
    bool changed = false;
};
