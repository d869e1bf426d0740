/*
 * Opens pseudo-terminal pairs with both ends raw and the master end non-blocking. Writes whole
 * buffers to such an end, waiting with poll whenever a write would block.
 */
#include "RawPseudoTerminal.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{
void makeRaw (int fd)
{
    termios settings {};
    if (tcgetattr (fd, &settings) != 0)
        return;
    // With VMIN and VTIME both zero, a read returns at once with whatever bytes are there,
    // possibly none, instead of waiting for one.
    cfmakeraw (&settings);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr (fd, TCSANOW, &settings);
}
}

bool RawPseudoTerminal::open (int& masterFd, int& slaveFd, std::string& slavePath)
{
    char name[PATH_MAX] = {};
    if (::openpty (&masterFd, &slaveFd, name, nullptr, nullptr) != 0)
    {
        // Both fds are set to -1 on failure, so a caller can test either one.
        masterFd = slaveFd = -1;
        return false;
    }

    slavePath = name;
    makeRaw (masterFd);
    makeRaw (slaveFd);
    ::fcntl (masterFd, F_SETFL, ::fcntl (masterFd, F_GETFL) | O_NONBLOCK);
    return true;
}

bool RawPseudoTerminal::writeAll (int fd, const std::uint8_t* bytes, std::size_t length, const std::atomic<bool>* stop)
{
    while (length > 0)
    {
        if (stop != nullptr && stop->load())
            return false;

        const auto written = ::write (fd, bytes, length);
        if (written < 0)
        {
            // A full buffer or an interrupted call is retried after waiting up to 10 ms for room,
            // so the stop flag is checked again at least that often.
            if (errno == EINTR || errno == EAGAIN)
            {
                pollfd out { fd, POLLOUT, 0 };
                ::poll (&out, 1, 10);
                continue;
            }
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t> (written);
    }
    return true;
}
