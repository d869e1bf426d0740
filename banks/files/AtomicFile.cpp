#include "banks/files/AtomicFile.h"

#include "platform/FolderListing.h"
#include "platform/FolderSync.h"
#include "platform/LockedNewFile.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A chain of links longer than the system follows is a loop.
    constexpr int maxLinkHops = 40;

    // Names already taken are tried again with other digits this many times.
    constexpr int maxNameAttempts = 16;

    /** Removes hidden temporary files that an interrupted replacement of
        target left beside it; they are never the file itself, so nothing of
        the user's is touched. The temporary file of a replacement still
        running, in this process or another, is locked and stays. */
    void removeStaleTemporaryFiles (const juce::File& target)
    {
        // Listed without JUCE's iterator, which breaks on a name that is not text.
        for (const auto& file : FolderListing::list (target.getParentDirectory(), juce::File::findFiles, false).entries)
            if (isTemporaryFileOf (target, file.getFileName()))
                removeFileUnlessLocked (file);
    }

    /** A new, locked, hidden temporary file beside target. Its digits carry
        the process id, so writers in two processes never pick one name. */
    std::unique_ptr<LockedNewFile> createTemporaryFileFor (const juce::File& target)
    {
        const auto processBits = (juce::uint64) (juce::uint32) ::getpid() << 32;

        for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
        {
            const auto digits = juce::String::toHexString ((juce::int64) (processBits | (juce::uint32) juce::Random::getSystemRandom().nextInt()));
            const auto name = "." + target.getFileNameWithoutExtension() + "_temp" + digits + target.getFileExtension();
            auto temporary = std::make_unique<LockedNewFile> (target.getSiblingFile (name));

            if (temporary->isLocked())
                return temporary;
        }

        return {};
    }

    /** Deletes the temporary file on every early return, before its lock goes. */
    struct TemporaryFileRemover
    {
        const juce::File& file;
        bool isKept = false;

        ~TemporaryFileRemover()
        {
            if (! isKept)
                file.deleteFile();
        }
    };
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
    const auto prefix = "." + target.getFileNameWithoutExtension() + "_temp";
    const auto extension = target.getFileExtension();

    if (! name.startsWith (prefix) || ! name.endsWith (extension))
        return false;

    const auto digits = name.substring (prefix.length(), name.length() - extension.length());
    return digits.isNotEmpty() && digits.length() <= 16 && digits.containsOnly ("0123456789abcdef");
}

bool replaceFileAtomically (const juce::File& requested, const void* data, size_t numBytes, bool syncsFolder)
{
    if (requested == juce::File() || (data == nullptr && numBytes > 0))
        return false;

    // Writing through a link changes the file it points to, as any editor does.
    const auto target = resolveLinkedFile (requested);

    if (target.isSymbolicLink() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    struct stat old {};
    const bool existed = ::stat (target.getFullPathName().toRawUTF8(), &old) == 0;

    if (existed && (! S_ISREG (old.st_mode) || isReadOnlyFile (target)))
        return false;

    removeStaleTemporaryFiles (target);

    const auto temporary = createTemporaryFileFor (target);

    if (temporary == nullptr)
        return false;

    const auto& temporaryFile = temporary->getFile();
    TemporaryFileRemover remover { temporaryFile };

    {
        juce::FileOutputStream out (temporaryFile, 8192);

        if (out.failedToOpen())
            return false;

        const bool written = numBytes == 0 || out.write (data, numBytes);

        // flush() also syncs the file to disk; its failures land in the stream's status.
        out.flush();

        if (! written || out.getStatus().failed())
            return false;
    }

    // A short write must never replace the old file. (Reading the bytes back
    // would only compare them with the system's cache of what was just written.)
    struct stat written {};

    if (::stat (temporaryFile.getFullPathName().toRawUTF8(), &written) != 0 || (size_t) written.st_size != numBytes)
        return false;

    // The new content keeps the old file's permissions (a private 0600 bank stays private).
    if (existed && ::chmod (temporaryFile.getFullPathName().toRawUTF8(), old.st_mode & 0777) != 0)
        return false;

    // One rename, so whoever reads the file sees the old bytes or the new,
    // whole (JUCE's move first deletes a target that is not there yet, which
    // can be another writer's file that arrived meanwhile).
    if (::rename (temporaryFile.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    remover.isKept = true;

    // The rename is only durable once the folder's entries are on disk; the
    // new content is in place either way, so a failed sync does not fail the save.
    if (syncsFolder)
        syncFolder (target.getParentDirectory());

    return true;
}
