#include "PtyInstrumentPort.h"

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
    cfmakeraw (&settings);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr (fd, TCSANOW, &settings);
}

bool writeAll (int fd, const uint8_t* bytes, std::size_t length)
{
    while (length > 0)
    {
        const auto written = ::write (fd, bytes, length);
        if (written < 0)
        {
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
}

PtyInstrumentPort::PtyInstrumentPort (int model, Clock clockToUse)
    : clock (std::move (clockToUse)), instrument (model)
{
    instrument.setSliceSize (8192);

    char name[PATH_MAX] = {};
    if (::openpty (&masterFd, &slaveFd, name, nullptr, nullptr) != 0)
    {
        masterFd = slaveFd = -1;
        return;
    }

    devicePath = name;
    makeRaw (masterFd);
    makeRaw (slaveFd);
    ::fcntl (masterFd, F_SETFL, ::fcntl (masterFd, F_GETFL) | O_NONBLOCK);

    thread = std::thread ([this] { run(); });
}

PtyInstrumentPort::~PtyInstrumentPort()
{
    quit = true;
    if (thread.joinable())
        thread.join();
    closeLink();
    if (slaveFd >= 0)
        ::close (slaveFd);
}

void PtyInstrumentPort::closeLink()
{
    const std::lock_guard<std::mutex> guard (instrumentLock);
    instrument.disappear();
    if (masterFd >= 0)
    {
        ::close (masterFd);
        masterFd = -1;
    }
}

void PtyInstrumentPort::run()
{
    std::vector<uint8_t> buffer (65536);

    while (! quit)
    {
        int fd = -1;
        {
            const std::lock_guard<std::mutex> guard (instrumentLock);
            fd = masterFd;
        }
        if (fd < 0)
            return;

        pollfd in { fd, POLLIN, 0 };
        const auto ready = ::poll (&in, 1, 1);

        const std::lock_guard<std::mutex> guard (instrumentLock);
        if (masterFd < 0)
            return;

        const auto now = clock();
        if (ready > 0 && (in.revents & POLLIN) != 0)
        {
            const auto got = ::read (masterFd, buffer.data(), buffer.size());
            if (got > 0)
                instrument.receiveBytes (buffer.data(), static_cast<std::size_t> (got), now);
        }

        for (const auto& frame : instrument.takeDueFrames (now))
            writeAll (masterFd, frame.data(), frame.size());
    }
}
