#include "banks/files/AtomicFile.h"

#include "platform/FolderSync.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A chain of links longer than the system follows is a loop.
    constexpr int maxLinkHops = 40;

    /** Removes hidden temporary files an interrupted replacement of target
        left beside it; they are never the file itself, so nothing of the
        user's is touched. */
    void removeStaleTemporaryFiles (const juce::File& target)
    {
        const auto folder = target.getParentDirectory();
        const auto pattern = "." + target.getFileNameWithoutExtension() + "_temp*";

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
        {
            const auto file = entry.getFile();

            if (isTemporaryFileOf (target, file.getFileName()) && ! file.isSymbolicLink())
                file.deleteFile();
        }
    }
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

    // Deletes itself on every early return; after a successful rename there is nothing left to delete.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto& temporaryFile = temporary.getFile();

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

    // A short or damaged write must never replace the old file.
    juce::MemoryBlock writtenBack;

    if (! temporaryFile.loadFileAsData (writtenBack)
         || writtenBack.getSize() != numBytes
         || (numBytes > 0 && std::memcmp (writtenBack.getData(), data, numBytes) != 0))
        return false;

    // The new content keeps the old file's permissions (a private 0600 bank stays private).
    if (existed && ::chmod (temporaryFile.getFullPathName().toRawUTF8(), old.st_mode & 0777) != 0)
        return false;

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    // The rename is only durable once the folder's entries are on disk; the
    // new content is in place either way, so a failed sync does not fail the save.
    if (syncsFolder)
        syncFolder (target.getParentDirectory());

    return true;
}
