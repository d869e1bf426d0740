#pragma once

#include "platform/LockedNewFile.h"

#include <juce_core/juce_core.h>
#include <memory>

/** One replacement of a file in progress, so that a failure never damages
    the old file: the new content is written into a hidden temporary file of
    our own beside the file, and commit() puts it in the file's place with
    one rename. Dropped without a commit, the temporary file goes.

    The temporary file is named ".<file name>.orvek-<process id>-<hex digits>.tmp",
    a shape no other program's writer uses, and is locked while it lives.
    Temporary files of that shape that an interrupted earlier replacement of
    the same file left behind (no lock on them: their writer is gone) are
    removed first; a locked one belongs to a replacement still running, in
    this process or another, and stays, and any other program's files are
    never looked at. Two programs saving one file both succeed, the last
    rename winning whole.

    A symbolic link is followed: the file it points to is replaced and the
    link stays a link. A read-only file is refused and left as it is. */
class AtomicFile
{
public:
    /** Starts replacing target; isValid() is false when target is a folder,
        a read-only file or has no folder, or no temporary file could be made. */
    explicit AtomicFile (const juce::File& target);

    /** Removes the temporary file unless it was committed. */
    ~AtomicFile();

    bool isValid() const noexcept       { return temporary != nullptr; }

    /** Where the new content goes: an empty file, to be opened by its name
        and written (truncating it is fine; removing or replacing it makes
        the commit fail, as the lock stays with this file). */
    juce::File getTemporaryFile() const;

    /** Syncs the temporary file to disk, gives it the old file's permissions
        and renames it over the file; true when the new content is in place.
        Fails, leaving the old file as it was, when the file has become a
        folder or read-only meanwhile, or the temporary file is no longer the
        one made here. The folder is synced after the rename unless
        syncsFolder is false (for a caller that replaces several files in one
        folder and syncs it once after the last). Once only. */
    bool commit (bool syncsFolder = true);

private:
    juce::File target;
    std::unique_ptr<LockedNewFile> temporary;
    bool isCommitted = false;

    JUCE_DECLARE_NON_COPYABLE (AtomicFile)
};

/** Replaces target with the given bytes through an AtomicFile (see there);
    the bytes are checked to be all on disk before the rename. Returns false,
    leaving the old file as it was and no temporary file behind, when any
    step fails. */
bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes,
                            bool syncsFolder = true);

/** The file that writing to target changes: target itself, or the file at
    the end of its chain of symbolic links. */
juce::File resolveLinkedFile (const juce::File& target);

/** True when the file (after links) exists and may not be written: it has no
    write permission bit, or this process may not write it. */
bool isReadOnlyFile (const juce::File& target);

/** True when name is the shape of an AtomicFile's temporary file for target
    (".<file name>.orvek-<process id>-<hex digits>.tmp" beside it). */
bool isTemporaryFileOf (const juce::File& target, const juce::String& name);
