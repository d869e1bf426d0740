#include "banks/files/AtomicFile.h"

#include "platform/FolderListing.h"
#include "platform/FolderSync.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A chain of links longer than the system follows is a loop.
    constexpr int maxLinkHops = 40;

    // Names already taken are tried again with other digits this many times.
    constexpr int maxNameAttempts = 16;

    // What our temporary files carry between the file's name and the process id, and at the end.
    constexpr const char* temporaryMark = ".orvek-";
    constexpr const char* temporaryEnding = ".tmp";
    constexpr int temporaryHexDigits = 8;

    /** Removes the temporary files that interrupted replacements of target
        left beside it. Only our own shape is looked at, and a locked file
        belongs to a replacement still running, so stays. */
    void removeStaleTemporaryFiles (const juce::File& target)
    {
        // Listed without JUCE's iterator, which breaks on a name that is not text.
        for (const auto& file : FolderListing::list (target.getParentDirectory(), juce::File::findFiles, false).entries)
            if (isTemporaryFileOf (target, file.getFileName()))
                removeFileUnlessLocked (file);
    }

    /** A new, locked, hidden temporary file beside target. The process id in
        its name keeps writers in two processes off one name. */
    std::unique_ptr<LockedNewFile> createTemporaryFileFor (const juce::File& target)
    {
        const auto prefix = "." + target.getFileName() + temporaryMark + juce::String ((int) ::getpid()) + "-";

        for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
        {
            const auto digits = juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                    .paddedLeft ('0', temporaryHexDigits);
            auto temporary = std::make_unique<LockedNewFile> (target.getSiblingFile (prefix + digits + temporaryEnding));

            if (temporary->isLocked())
                return temporary;
        }

        return {};
    }

    /** False when target cannot be replaced now: it is a folder, a loop of
        links, a special or read-only file, or its folder is missing. */
    bool isReplaceable (const juce::File& target)
    {
        if (target.isSymbolicLink() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
            return false;

        struct stat old {};

        return ::stat (target.getFullPathName().toRawUTF8(), &old) != 0
            || (S_ISREG (old.st_mode) && ! isReadOnlyFile (target));
    }
}

AtomicFile::AtomicFile (const juce::File& requested)
{
    if (requested == juce::File())
        return;

    // Writing through a link changes the file it points to, as any editor does.
    target = resolveLinkedFile (requested);

    if (! isReplaceable (target))
        return;

    removeStaleTemporaryFiles (target);
    temporary = createTemporaryFileFor (target);
}

AtomicFile::~AtomicFile()
{
    // Removed while still locked, so no cleanup elsewhere can mistake it for stale.
    if (temporary != nullptr && ! isCommitted)
        temporary->getFile().deleteFile();
}

juce::File AtomicFile::getTemporaryFile() const
{
    return temporary != nullptr ? temporary->getFile() : juce::File();
}

bool AtomicFile::commit (bool syncsFolder)
{
    if (temporary == nullptr || isCommitted || ! isReplaceable (target) || ! temporary->syncToDisk())
        return false;

    const auto temporaryPath = temporary->getFile().getFullPathName();

    // The new content keeps the old file's permissions (a private 0600 bank stays private).
    struct stat old {};

    if (::stat (target.getFullPathName().toRawUTF8(), &old) == 0
         && ::chmod (temporaryPath.toRawUTF8(), old.st_mode & 0777) != 0)
        return false;

    // One rename, so whoever reads the file sees the old bytes or the new,
    // whole (JUCE's move first deletes a target that is not there yet, which
    // can be another writer's file that arrived meanwhile).
    if (::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    isCommitted = true;

    // The rename is only durable once the folder's entries are on disk; the
    // new content is in place either way, so a failed sync does not fail the save.
    if (syncsFolder)
        syncFolder (target.getParentDirectory());

    return true;
}

juce::File resolveLinkedFile (const juce::File& target)
{
    auto file = target;

    for (int hop = 0; hop < maxLinkHops && file.isSymbolicLink(); ++hop)
        file = file.getLinkedTarget();

    return file;
}

bool isReadOnlyFile (const juce::File& target)
{
    const auto file = resolveLinkedFile (target);
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    // The permission bits count even for a user whom the system would let write.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
        || ::access (file.getFullPathName().toRawUTF8(), W_OK) != 0;
}

bool isTemporaryFileOf (const juce::File& target, const juce::String& name)
{
    const auto prefix = "." + target.getFileName() + temporaryMark;

    if (! name.startsWith (prefix) || ! name.endsWith (temporaryEnding))
        return false;

    // "<process id>-<hex digits>" between them, nothing else.
    const auto middle = name.substring (prefix.length()).upToLastOccurrenceOf (temporaryEnding, false, false);
    const auto processId = middle.upToFirstOccurrenceOf ("-", false, false);
    const auto digits = middle.fromFirstOccurrenceOf ("-", false, false);

    return processId.isNotEmpty() && processId.length() <= 10 && processId.containsOnly ("0123456789")
        && digits.length() == temporaryHexDigits && digits.containsOnly ("0123456789abcdef");
}

bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes, bool syncsFolder)
{
    if (data == nullptr && numBytes > 0)
        return false;

    AtomicFile file (target);

    if (! file.isValid())
        return false;

    const auto temporaryFile = file.getTemporaryFile();

    {
        // Unbuffered: the bytes go to the file in one call whose result tells
        // every failure, and the commit syncs them to disk once.
        juce::FileOutputStream out (temporaryFile, 0);

        if (out.failedToOpen() || (numBytes > 0 && ! out.write (data, numBytes)))
            return false;
    }

    // A short write must never replace the old file. (Reading the bytes back
    // would only compare them with the system's cache of what was just written.)
    struct stat written {};

    if (::stat (temporaryFile.getFullPathName().toRawUTF8(), &written) != 0 || (size_t) written.st_size != numBytes)
        return false;

    return file.commit (syncsFolder);
}
