#pragma once

#include <juce_core/juce_core.h>

/** Replaces target with the given bytes so that a failure never damages the
    old file: the bytes go to a hidden temporary file beside the file, which
    is flushed to disk, read back and compared, given the old file's
    permissions and only then renamed over it; the folder is synced after the
    rename.

    A symbolic link is followed: the file it points to is replaced and the
    link stays a link. A read-only file is refused and left as it is. Hidden
    temporary files that an interrupted earlier replacement of the same file
    left behind are removed first; the temporary file is locked while it is
    written, so one that another replacement (in this process or another) is
    still writing is told apart and left alone, and two programs saving one
    file both succeed, the last rename winning whole.

    Returns false (leaving the old file as it was and no temporary file
    behind) when any step fails, when the file is read-only, when the target
    is a folder or when the target's folder does not exist.

    A caller that replaces several files in one folder may pass
    syncsFolder = false and sync the folder once after the last of them. */
bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes,
                            bool syncsFolder = true);

/** The file that writing to target changes: target itself, or the file at
    the end of its chain of symbolic links. */
juce::File resolveLinkedFile (const juce::File& target);

/** True when the file (after links) exists and may not be written: it has no
    write permission bit, or this process may not write it. */
bool isReadOnlyFile (const juce::File& target);

/** True when name is a hidden temporary file of a replacement of target
    (".<name>_temp<hex digits><extension>" beside it). */
bool isTemporaryFileOf (const juce::File& target, const juce::String& name);
