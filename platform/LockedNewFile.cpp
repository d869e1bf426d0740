#include "LockedNewFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** True when the open file is still the one under path (not removed or
        replaced since it was opened). */
    bool isStillNamed (int handle, const char* path)
    {
        struct stat opened {}, named {};

        return ::fstat (handle, &opened) == 0 && opened.st_nlink > 0
            && ::lstat (path, &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    }
}

LockedNewFile::LockedNewFile (const juce::File& fileToCreate)
    : file (fileToCreate)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return;

    const auto created = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (created < 0)
        return;

    // Between the creation and the lock another process's cleanup may have
    // taken the unlocked file away; then it is no longer ours to write.
    if (::flock (created, LOCK_EX | LOCK_NB) != 0 || ! isStillNamed (created, path.toRawUTF8()))
    {
        ::close (created);
        return;
    }

    handle = created;
}

LockedNewFile::~LockedNewFile()
{
    if (handle >= 0)
        ::close (handle);
}

bool LockedNewFile::syncToDisk() const
{
    return handle >= 0 && ::fsync (handle) == 0 && isStillNamed (handle, file.getFullPathName().toRawUTF8());
}

bool removeFileUnlessLocked (const juce::File& file)
{
    const auto path = file.getFullPathName();

    // Without blocking and without following a link: a FIFO or a link under
    // the name is never a writer's file.
    const auto handle = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);

    if (handle < 0)
        return false;

    struct stat info {};
    bool removed = false;

    if (::fstat (handle, &info) == 0 && S_ISREG (info.st_mode)
         && ::flock (handle, LOCK_EX | LOCK_NB) == 0
         && isStillNamed (handle, path.toRawUTF8()))
        removed = ::unlink (path.toRawUTF8()) == 0;

    ::close (handle);
    return removed;
}
