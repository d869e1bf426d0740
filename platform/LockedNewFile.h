#pragma once

#include <juce_core/juce_core.h>

/** A file made new for one writer: created exclusively (never an existing
    file) and locked (an exclusive flock) for as long as this object lives.
    The system drops the lock when the object goes or the process ends,
    however it ends, so a file with no lock on it was left behind by a writer
    that is gone, while a locked one still belongs to a live writer, in this
    process or another. The lock is per open file, so two threads are told
    apart as two processes are. */
class LockedNewFile
{
public:
    /** Creates file, which must not exist yet, and locks it; isLocked() is
        false when that failed (the name was taken, the folder is not
        writable, or another cleanup took the file before it was locked). */
    explicit LockedNewFile (const juce::File& file);
    ~LockedNewFile();

    bool isLocked() const noexcept              { return handle >= 0; }
    const juce::File& getFile() const noexcept  { return file; }

    /** Syncs what was written to the file (through any handle) to disk; true
        when that worked and the file under the name is still this locked one
        (not removed or replaced by another file meanwhile). */
    bool syncToDisk() const;

private:
    juce::File file;
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE (LockedNewFile)
};

/** Removes file when it is a regular file that no live writer holds locked
    (see LockedNewFile); true when it was removed. A locked file, a link, a
    folder or anything else is left as it is, and nothing is waited for. */
bool removeFileUnlessLocked (const juce::File& file);
