#include "AtomicFile.h"

bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    if (data == nullptr && numBytes > 0)
        return false;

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

    return temporary.overwriteTargetFileWithTemporary();
}
