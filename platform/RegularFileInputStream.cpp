#include "RegularFileInputStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileInputStream::RegularFileInputStream (const juce::File& fileToRead)
    : file (fileToRead)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    // A first look by name keeps devices from being opened at all (opening
    // some of them acts on them).
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
        return;

    if (! S_ISREG (info.st_mode))
    {
        notRegularFile = true;
        return;
    }

    // The name may have changed hands since: without blocking, an open of a
    // FIFO returns at once, and the check that counts is on what was opened.
    const auto opened = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (opened < 0)
        return;

    if (::fstat (opened, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        notRegularFile = true;
        ::close (opened);
        return;
    }

    // Reads of a regular file never wait; the flag only mattered for the open.
    const auto flags = ::fcntl (opened, F_GETFL);

    if (flags >= 0)
        ::fcntl (opened, F_SETFL, flags & ~O_NONBLOCK);

    handle = opened;
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (handle >= 0)
        ::close (handle);
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    struct stat info {};

    if (handle < 0 || ::fstat (handle, &info) != 0)
        return 0;

    return (juce::int64) info.st_size;
}

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (handle < 0 || destBuffer == nullptr || maxBytesToRead <= 0)
        return 0;

    auto* dest = static_cast<char*> (destBuffer);
    int total = 0;

    while (total < maxBytesToRead)
    {
        const auto got = ::pread (handle, dest + total, (size_t) (maxBytesToRead - total), (off_t) position);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        total += (int) got;
        position += got;
    }

    return total;
}

bool RegularFileInputStream::isExhausted()
{
    return position >= getTotalLength();
}

juce::int64 RegularFileInputStream::getPosition()
{
    return position;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (handle < 0 || newPosition < 0)
        return false;

    position = newPosition;
    return true;
}
