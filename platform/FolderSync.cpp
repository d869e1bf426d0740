/*
 * Opens the folder itself read-only and fsyncs it; either step failing gives false.
 */
#include "FolderSync.h"

#include <fcntl.h>
#include <unistd.h>

bool syncFolder (const juce::File& folder)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return false;

    const bool synced = ::fsync (fd) == 0;
    ::close (fd);
    return synced;
}
