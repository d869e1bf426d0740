/*
 * Runs the serial port on Linux through a raw descriptor, the kernel's termios2 ioctls and poll.
 * One mutex, lock, guards the descriptor, name, error and flags; openCloseLock serialises open and
 * close, and writeLock serialises writers. A read or write copies the descriptor, counts itself as
 * a user through DeviceUse and drops lock while it blocks, so closeDevice marks the port closed,
 * wakes the reader through an eventfd and waits for every user to leave before the descriptor is
 * closed. A read or write that finds the device gone sets vanished, and the next open closes and
 * reopens the same name.
 */
#include "SerialPortTermios.h"

// The kernel's own termios (with termios2 for speeds outside the B-constants);
// <termios.h> declares a different struct of the same name, so it stays out.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace
{
using Clock = std::chrono::steady_clock;

const std::string portNoun = "port";

// A stalled write re-checks for a close this often.
constexpr int writeStepMs = 20;

// Truncated to whole milliseconds and floored at 0, so a deadline already passed gives 0 and a
// poll with it returns at once.
int millisecondsUntil (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    return left > 0 ? (int) left : 0;
}

bool isDeviceGoneError (int osError)
{
    // These errors mean the device went away, not that one call failed, and lead to vanished
    // rather than a general failure.
    return osError == EIO || osError == ENODEV || osError == ENXIO || osError == EPIPE;
}

template <typename Settings>
void makeRaw8N1 (Settings& settings)
{
    // Input translation, parity checks and software flow control are switched off so every byte
    // passes unchanged.
    settings.c_iflag &= ~(tcflag_t) (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    settings.c_oflag &= ~(tcflag_t) OPOST;
    settings.c_lflag &= ~(tcflag_t) (ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(tcflag_t) (CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // With VMIN and VTIME at 0 a read returns at once with whatever is there; all waiting is done
    // by poll.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
}

bool isPseudoTerminal (int device)
{
    struct stat info {};
    if (::fstat (device, &info) != 0 || ! S_ISCHR (info.st_mode))
        return false;

    const auto deviceMajor = major (info.st_rdev);
    return deviceMajor >= 136 && deviceMajor <= 143;   // the Unix98 pseudo-terminal slaves
}

/** Raw 8N1 at 256000 baud; errno tells why when it fails. */
bool configureLine (int device)
{
    termios2 settings {};
    // With BOTHER set, termios2's c_ispeed and c_ospeed carry the baud as a plain integer, so
    // 256000 needs no B-constant.
    if (::ioctl (device, TCGETS2, &settings) == 0)
    {
        makeRaw8N1 (settings);
        settings.c_cflag &= ~(tcflag_t) (CBAUD | CIBAUD);   // no separate input speed: it follows the output
        settings.c_cflag |= BOTHER;
        settings.c_ispeed = SerialPortTermios::baudRate;
        settings.c_ospeed = SerialPortTermios::baudRate;

        if (::ioctl (device, TCSETS2, &settings) == 0)
            return true;
    }

    // Kept because isPseudoTerminal's fstat may overwrite errno, and the caller reports errno.
    const int speedError = errno;

    // A pseudo-terminal has no line, so its speed is only a number: raw 8N1 is all that matters.
    if (! isPseudoTerminal (device))
    {
        errno = speedError;
        return false;
    }

    // The plain termios keeps whatever speed the pseudo-terminal had and only sets raw 8N1.
    termios plain {};
    if (::ioctl (device, TCGETS, &plain) != 0)
        return false;

    makeRaw8N1 (plain);
    return ::ioctl (device, TCSETS, &plain) == 0;
}

void lowerModemLines (int device)
{
    // The instrument is driven with DTR and RTS low; a pseudo-terminal has no such lines.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl (device, TIOCMBIC, &lines);
}
}

/** Keeps the device open while a read or write works on it outside the lock. */
class SerialPortTermios::DeviceUse
{
public:
    // Both constructor and destructor change usersOfDevice, so each DeviceUse is created and
    // destroyed with lock held; the callers below unlock only in between.
    explicit DeviceUse (const SerialPortTermios& p) : port (p) { ++port.usersOfDevice; }
    ~DeviceUse()
    {
        --port.usersOfDevice;
        // Wakes closeDevice, which waits for the count to reach 0.
        port.stateChanged.notify_all();
    }

private:
    const SerialPortTermios& port;
};

// If eventfd fails wakeFd is -1: wakeReader and drainWake do nothing, poll ignores the negative
// entry, and a waiting read ends only by its time-out or the device.
SerialPortTermios::SerialPortTermios()
    : wakeFd (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

SerialPortTermios::~SerialPortTermios()
{
    // Waits for any read or write in progress to leave the device before the eventfd goes.
    close();

    if (wakeFd >= 0)
        ::close (wakeFd);
}

// 100 bytes give 2000000 / 256000 = 7 in whole numbers, so 207 ms; 4096 bytes give 320, so 520 ms.
int SerialPortTermios::writeDeadlineMs (int numBytes)
{
    // Twice the line time of the bytes (10 bits each) on top of a fixed 200 ms.
    return 200 + (int) ((std::int64_t) numBytes * 10 * 1000 * 2 / baudRate);
}

void SerialPortTermios::setPortName (const std::string& name)
{
    // close takes openCloseLock and lock itself, so it runs before lock is taken here.
    close();

    const std::lock_guard<std::mutex> l (lock);
    portName = name;
    stateChanged.notify_all();
}

std::string SerialPortTermios::getPortName() const
{
    const std::lock_guard<std::mutex> l (lock);
    return portName;
}

void SerialPortTermios::clearPortName()
{
    const std::lock_guard<std::mutex> l (lock);
    // The descriptor stays as it is; the port only stops counting as open, and reads and writes
    // treat it as closed.
    portName.clear();
    stateChanged.notify_all();
}

bool SerialPortTermios::isOpen() const
{
    const std::lock_guard<std::mutex> l (lock);
    return isOpenLocked();
}

bool SerialPortTermios::isOpenLocked() const
{
    // Both parts are needed: a descriptor with an empty name counts as closed.
    return fd >= 0 && ! portName.empty();
}

PlatformError SerialPortTermios::getLastError() const
{
    const std::lock_guard<std::mutex> l (lock);
    return lastError;
}

void SerialPortTermios::setError (const PlatformError& error)
{
    lastError = error;
}

// Called with lock held. The descriptor stays in place until open or close replaces it, while
// reads and writes refuse it.
void SerialPortTermios::markVanished (const std::string& detail)
{
    vanished = true;
    lastError = makePlatformError (PlatformErrorCode::deviceGone, portNoun, detail);
    stateChanged.notify_all();
}

bool SerialPortTermios::open()
{
    // Keeps two opens, or an open and a close, from interleaving; lock is taken only in short
    // sections so reads go on meanwhile.
    const std::lock_guard<std::mutex> oneAtATime (openCloseLock);
    std::string path;
    bool stale = false;

    {
        const std::lock_guard<std::mutex> l (lock);

        // An open port with a live device is left as it is.
        if (isOpenLocked() && ! vanished)
            return true;

        path = portName;
        stale = vanished;
    }

    // closeDevice rather than close: openCloseLock is already held and a std::mutex cannot be
    // locked twice by one thread.
    if (stale)   // the device went away under us; it may be back under the same name
        closeDevice();

    if (path.empty())
    {
        const std::lock_guard<std::mutex> l (lock);
        setError (makePlatformError (PlatformErrorCode::notFound, portNoun, "open: no port chosen"));
        return false;
    }

    // Non-blocking so the open does not wait on the modem lines; the descriptor stays non-blocking
    // and reads and writes wait with poll.
    const int device = ::open (path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);

    // The error is stored under lock, since getLastError and readers read it there.
    const auto fail = [&] (int osError, const char* action)
    {
        const std::lock_guard<std::mutex> l (lock);
        setError (platformErrorFromOs (osError, portNoun, action, path));
        return false;
    };

    if (device < 0)
        return fail (errno, "open");

    const auto closeAndFail = [&] (const char* action)
    {
        // errno is kept before close, which may change it.
        const int osError = errno;
        ::close (device);
        return fail (osError, action);
    };

    // flock keeps out other programs, even ones run as root; TIOCEXCL other
    // users. The lock comes first, so that a line another program holds is
    // left as it is.
    if (::flock (device, LOCK_EX | LOCK_NB) != 0)
        return closeAndFail ("lock");

    if (::ioctl (device, TIOCEXCL) != 0)
        return closeAndFail ("claim");

    if (! configureLine (device))
    {
        // Restored after TIOCNXCL so the report names the configure failure, not the release.
        const int osError = errno;
        ::ioctl (device, TIOCNXCL);
        errno = osError;
        return closeAndFail ("set 256000 baud 8N1 on");
    }

    lowerModemLines (device);

    // The descriptor is published only once the line is fully set up, so no reader sees a
    // half-configured port.
    const std::lock_guard<std::mutex> l (lock);
    fd = device;
    vanished = false;
    stateChanged.notify_all();
    return true;
}

void SerialPortTermios::close()
{
    const std::lock_guard<std::mutex> oneAtATime (openCloseLock);
    closeDevice();
}

void SerialPortTermios::closeDevice()
{
    std::unique_lock<std::mutex> l (lock);

    if (fd < 0)
        return;

    // fd becomes -1 under lock first, so new reads and writes see the port closed while those
    // already inside keep their copy.
    const int device = std::exchange (fd, -1);
    vanished = false;
    // Ends a poll blocked on wakeFd at once instead of at its time-out.
    wakeReader();
    stateChanged.notify_all();
    // Releases lock while waiting, so the users can take it to finish.
    stateChanged.wait (l, [this] { return usersOfDevice == 0; });

    // Left in place when an interrupt is pending, so that interrupt's wake-up still ends the next
    // read.
    if (! interruptPending)
        drainWake();

    l.unlock();

    // The line keeps its exclusive mode after this close while its other side
    // lives on (a pseudo-terminal's master) or another descriptor holds it (a
    // second opener run as root), and then no other user could open it again.
    ::ioctl (device, TIOCNXCL);
    ::close (device);
}

// Adds 1 to the eventfd counter, which keeps it readable until drained; the result is ignored.
void SerialPortTermios::wakeReader()
{
    if (wakeFd >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write (wakeFd, &one, sizeof (one));
    }
}

void SerialPortTermios::drainWake()
{
    if (wakeFd >= 0)
    {
        std::uint64_t count = 0;
        // A read resets the counter to 0; when it is already 0 the non-blocking read fails with
        // EAGAIN, which is ignored.
        [[maybe_unused]] const auto ignored = ::read (wakeFd, &count, sizeof (count));
    }
}

// Also applies when no read is running: the next read consumes the flag and returns 0.
void SerialPortTermios::interruptRead()
{
    const std::lock_guard<std::mutex> l (lock);
    interruptPending = true;
    wakeReader();
    stateChanged.notify_all();
}

int SerialPortTermios::read (void* buffer, int numBytes, int timeoutMs)
{
    if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
        return -1;

    // Fixed once, so every pass of the loop below shares one time budget; 0 means no wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs > 0 ? timeoutMs : 0);
    std::unique_lock<std::mutex> l (lock);

    for (;;)
    {
        // An interrupt wins over everything else and is consumed by exactly one read.
        if (interruptPending)
        {
            interruptPending = false;
            drainWake();
            return 0;
        }

        if (! isOpenLocked() || vanished)
        {
            // Waits for an open or an interrupt until the deadline; with timeoutMs 0 a closed port
            // gives -1 at once and sets no error.
            const auto usable = [this] { return interruptPending || (isOpenLocked() && ! vanished); };

            if (timeoutMs <= 0 || ! stateChanged.wait_until (l, deadline, usable))
                return -1;

            continue;
        }

        // A zero-byte read of an open port returns 0 without touching the device.
        if (numBytes == 0)
            return 0;

        const int device = fd;
        // The eventfd entry lets a close or an interrupt end the wait early.
        pollfd waitFor[2] { { device, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        int ready = 0, got = 0, pollError = 0, readError = 0;

        {
            const DeviceUse use (*this);
            l.unlock();

            ready = ::poll (waitFor, 2, millisecondsUntil (deadline));
            pollError = ready < 0 ? errno : 0;

            if (ready > 0 && (waitFor[0].revents & POLLIN) != 0)
            {
                // May return fewer than numBytes; whatever arrived is returned as is.
                got = (int) ::read (device, buffer, (size_t) numBytes);
                readError = got < 0 ? errno : 0;
            }

            l.lock();
        }

        // A close during the wait, or a close and a new open, changes fd; -1 is returned even when
        // bytes came from the old descriptor.
        if (fd != device)
            return -1;   // closed while we waited

        // Clears a wake-up left by a close already finished, unless an interrupt still needs it.
        if ((waitFor[1].revents & POLLIN) != 0 && ! interruptPending)
            drainWake();

        // Data is returned before any hang-up in the same poll is looked at.
        if (got > 0)
            return got;

        // EINTR is not an error; it falls through and the loop polls again.
        if (ready < 0 && pollError != EINTR)
        {
            setError (makePlatformError (PlatformErrorCode::failed, portNoun, std::string ("poll: ") + std::strerror (pollError)));
            return -1;
        }

        if (got < 0 && readError != EAGAIN && readError != EINTR)
        {
            const auto detail = "read " + portName + ": " + std::strerror (readError);

            if (isDeviceGoneError (readError))
                markVanished (detail);
            else
                setError (makePlatformError (PlatformErrorCode::failed, portNoun, detail));

            return -1;
        }

        // A hang-up, error or invalid descriptor with no data means the device is gone.
        if ((waitFor[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        {
            markVanished ("read " + portName + ": the line hung up");
            return -1;
        }

        // An interrupt arrived during the poll; the loop's first check returns 0.
        if (interruptPending)
            continue;

        // Nothing arrived: the time is up, or a stale wake-up ended the wait early.
        if ((waitFor[0].revents & POLLIN) != 0 || millisecondsUntil (deadline) == 0)
            return 0;
    }
}

int SerialPortTermios::write (const void* buffer, int numBytes)
{
    if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
        return -1;

    // writeLock is always taken before lock, so whole writes never interleave and the lock order
    // stays fixed.
    const std::lock_guard<std::mutex> oneWriter (writeLock);
    std::unique_lock<std::mutex> l (lock);

    if (! isOpenLocked())
    {
        setError (makePlatformError (PlatformErrorCode::notOpen, portNoun, "write: the port is closed"));
        return -1;
    }

    // The error stored when the device vanished stays as the last error.
    if (vanished)
        return -1;

    if (numBytes == 0)
        return 0;

    const int device = fd;
    // Fixed once for the whole write, so partial progress does not extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds (writeDeadlineMs (numBytes));
    const auto* bytes = static_cast<const char*> (buffer);
    int written = 0;
    auto failure = PlatformErrorCode::none;
    std::string detail;

    {
        const DeviceUse use (*this);
        l.unlock();

        while (written < numBytes)
        {
            // Non-blocking, so it may take only part of the bytes or none (EAGAIN).
            const auto sent = ::write (device, bytes + written, (size_t) (numBytes - written));

            if (sent > 0)
            {
                written += (int) sent;
                continue;
            }

            if (sent < 0 && errno == EINTR)
                continue;

            if (sent < 0 && errno != EAGAIN)
            {
                failure = isDeviceGoneError (errno) ? PlatformErrorCode::deviceGone : PlatformErrorCode::failed;
                detail = std::string ("write: ") + std::strerror (errno);
                break;
            }

            // The device's buffer is full: wait for room, in steps so a close is noticed.
            {
                // Held only to compare fd; DeviceUse keeps a close from finishing, so a changed fd
                // just tells that a close has begun.
                const std::lock_guard<std::mutex> check (lock);

                if (fd != device)
                {
                    failure = PlatformErrorCode::notOpen;
                    detail = "write: the port was closed";
                    break;
                }
            }

            const int leftMs = millisecondsUntil (deadline);

            if (leftMs == 0)
            {
                failure = PlatformErrorCode::timedOut;
                detail = "write: " + std::to_string (written) + " of " + std::to_string (numBytes) + " bytes taken in "
                       + std::to_string (writeDeadlineMs (numBytes)) + " ms";
                break;
            }

            pollfd room { device, POLLOUT, 0 };

            // Waits up to 20 ms for room; a hang-up or error ends the write, anything else goes
            // back to try the write again.
            if (::poll (&room, 1, std::min (leftMs, writeStepMs)) > 0 && (room.revents & (POLLHUP | POLLERR)) != 0)
            {
                failure = PlatformErrorCode::deviceGone;
                detail = "write: the line hung up";
                break;
            }
        }

        l.lock();
    }

    if (written == numBytes)
        return numBytes;

    // Marked vanished only while the same descriptor is still open; after a close the failure is
    // recorded as it is.
    if (failure == PlatformErrorCode::deviceGone && fd == device)
        markVanished (detail);
    else
        setError (makePlatformError (failure, portNoun, detail));

    return -1;
}

std::optional<SerialPortTermios::LineSettings> SerialPortTermios::readLineSettings() const
{
    // Reads the line's current settings back from the device; empty when the port has no
    // descriptor or the ioctl fails.
    std::unique_lock<std::mutex> l (lock);

    if (fd < 0)
        return {};

    const int device = fd;
    termios2 settings {};
    bool gotThem = false;

    {
        const DeviceUse use (*this);
        l.unlock();
        gotThem = ::ioctl (device, TCGETS2, &settings) == 0;
        l.lock();
    }

    if (! gotThem)
        return {};

    LineSettings result;
    // With BOTHER the output speed field holds the real rate, 256000 after configureLine.
    result.baudRate = (int) settings.c_ospeed;
    // CSIZE holds the data-bit field: CS8 gives 8, CS7 7, CS6 6 and anything else 5.
    result.dataBits = (settings.c_cflag & CSIZE) == CS8 ? 8 : (settings.c_cflag & CSIZE) == CS7 ? 7
                    : (settings.c_cflag & CSIZE) == CS6 ? 6 : 5;
    result.parity = (settings.c_cflag & PARENB) != 0;
    result.stopBits = (settings.c_cflag & CSTOPB) != 0 ? 2 : 1;
    result.hardwareFlowControl = (settings.c_cflag & CRTSCTS) != 0;
    result.softwareFlowControl = (settings.c_iflag & (IXON | IXOFF)) != 0;
    // Raw only when no line editing, output processing or input translation flag is left on.
    result.raw = (settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0
              && (settings.c_oflag & OPOST) == 0
              && (settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP)) == 0;
    return result;
}
