/*
 * Runs a simulated instrument behind a raw pseudo-terminal on its own thread, standing in for the
 * serial path. run() polls the master end and passes each direction through a PacedLine, which can
 * hold bytes to a line rate. It feeds the bytes that have arrived to the instrument and writes the
 * instrument's due frames back. Apart from the atomics, what the loop touches is guarded by
 * instrumentLock, which withInstrument, closeLink, takeGaps and isQuiet also take. Along the way
 * it times the gap between the unit finishing a frame and the program's next frame, filing each
 * gap as a slice or a request.
 */
#include "PtyInstrumentPort.h"
#include "RawPseudoTerminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace
{
double nowMicros()
{
    using namespace std::chrono;
    return (double) duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count() / 1000.0;
}

int codeOf (const std::vector<uint8_t>& payload)
{
    // Reads the first two payload bytes as a little-endian code, so { 0x17, 0x00 } gives 23; a
    // payload shorter than two bytes gives -1.
    return payload.size() < 2 ? -1 : payload[0] | (payload[1] << 8);
}
}

PtyInstrumentPort::PtyInstrumentPort (int model, Clock clockToUse)
    : clock (std::move (clockToUse)), instrument (model)
{
    instrument.setSliceSize (8192);

    // If the terminal cannot be opened, no thread starts, masterFd stays negative and isOpen
    // reports false.
    if (! RawPseudoTerminal::open (masterFd, slaveFd, devicePath))
        return;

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

PtyInstrumentPort::Gaps PtyInstrumentPort::takeGaps()
{
    const std::lock_guard<std::mutex> guard (instrumentLock);
    return std::exchange (gaps, {});
}

void PtyInstrumentPort::noteArrivingBytes (const uint8_t* bytes, std::size_t length, double nowUs)
{
    // Only one gap is timed per unit frame: the first read after the unit finished that contains
    // an F0 takes the time, measured when the bytes reach the terminal rather than after pacing,
    // and then clears unitFinishedUs.
    if (unitFinishedUs >= 0.0 && std::find (bytes, bytes + length, 0xF0) != bytes + length)
    {
        pendingGapUs = nowUs - unitFinishedUs;
        unitFinishedUs = -1.0;
    }
}

void PtyInstrumentPort::noteAcceptedFrames (std::size_t framesBefore)
{
    // Nothing is recorded when no gap is pending or the bytes completed no frame; a pending gap
    // then waits for a later call.
    if (pendingGapUs < 0.0 || instrument.framesIn.size() <= framesBefore)
        return;

    // A slice answers the unit's acknowledgement and an acknowledgement its
    // slice; a first slice after a reply starts the next request.
    const auto code = codeOf (instrument.framesIn[framesBefore]);
    // Code 23 counts as a slice, and so does 22 when the unit's last frame was 23; any other first
    // frame files the gap under requests.
    const bool slice = code == 23 || (code == 22 && unitLastCode == 23);
    (slice ? gaps.slices : gaps.requests).push_back (pendingGapUs);
    pendingGapUs = -1.0;
}

void PtyInstrumentPort::PacedLine::push (const uint8_t* data, std::size_t length, double nowUs)
{
    // Only an empty line restarts its schedule: the first byte ends one byte time after now or
    // after the line went free, whichever is later. Bytes added behind a queue keep the running
    // schedule.
    if (bytes.empty())
        nextEndUs = std::max (nowUs, freeUs) + microsPerByte;
    bytes.insert (bytes.end(), data, data + length);
}

std::vector<uint8_t> PtyInstrumentPort::PacedLine::takeDue (double nowUs)
{
    std::size_t count = bytes.size();

    if (microsPerByte > 0.0)
    {
        count = 0;
        // Counts the bytes whose end time has passed. At 320 µs a byte, with nextEndUs 1000 and
        // nowUs 1700, the bytes ending at 1000, 1320 and 1640 are due, leaving freeUs at 1640 and
        // nextEndUs at 1960.
        while (count < bytes.size() && nextEndUs <= nowUs)
        {
            ++count;
            freeUs = nextEndUs;
            nextEndUs += microsPerByte;
        }
    }

    std::vector<uint8_t> due (bytes.begin(), bytes.begin() + (std::ptrdiff_t) count);
    bytes.erase (bytes.begin(), bytes.begin() + (std::ptrdiff_t) count);
    return due;
}

void PtyInstrumentPort::run()
{
    std::vector<uint8_t> buffer (65536);
    PacedLine in, out;

    while (! quit)
    {
        int fd = -1;
        {
            const std::lock_guard<std::mutex> guard (instrumentLock);
            fd = masterFd;
        }
        if (fd < 0)
            return;

        // Sleep until bytes are due on either side, or for at most a
        // millisecond. Bytes cross in batches a quarter of a millisecond
        // apart, but the last queued byte (a frame's end) exactly on time.
        auto waitUs = 1000.0;
        const auto startUs = nowMicros();
        for (const auto* line : { &in, &out })
            if (line->hasBytes())
            {
                // At 320 µs a byte, ten bytes whose first ends 100 µs after startUs put lastEndUs
                // 2980 µs after it, so dueUs is capped at 250 µs. A single byte makes lastEndUs
                // equal nextEndUs, and the wait is exactly 100 µs.
                const auto lastEndUs = line->nextEndUs + (double) (line->bytes.size() - 1) * line->microsPerByte;
                const auto dueUs = std::max (line->nextEndUs, std::min (lastEndUs, startUs + 250.0));
                waitUs = std::min (waitUs, std::max (0.0, dueUs - startUs));
            }

        const timespec timeout { 0, (long) (waitUs * 1000.0) };
        pollfd poll { fd, POLLIN, 0 };
        const auto ready = ::ppoll (&poll, 1, &timeout, nullptr);

        // masterFd is checked again under the lock because closeLink may have closed it while
        // ppoll was waiting.
        const std::lock_guard<std::mutex> guard (instrumentLock);
        if (masterFd < 0)
            return;

        // The rate as it stands once bytes came: one set just before they
        // were written already paces them.
        const auto rate = lineRate.load();
        // Ten bits make a byte, so 31250 bits per second gives 10e6 / 31250 = 320 µs a byte.
        in.microsPerByte = out.microsPerByte = rate > 0 ? 10.0e6 / rate : 0.0;

        const auto nowUs = nowMicros();
        if (ready > 0 && (poll.revents & POLLIN) != 0)
        {
            const auto got = ::read (masterFd, buffer.data(), buffer.size());
            if (got > 0)
            {
                noteArrivingBytes (buffer.data(), (std::size_t) got, nowUs);
                in.push (buffer.data(), (std::size_t) got, nowUs);
                bytesReceived += got;
            }
        }

        const auto arrived = in.takeDue (nowUs);
        const auto now = clock();
        if (! arrived.empty())
        {
            const auto framesBefore = instrument.framesIn.size();
            instrument.receiveBytes (arrived.data(), arrived.size(), now);
            noteAcceptedFrames (framesBefore);
        }

        for (const auto& frame : instrument.takeDueFrames (now))
            out.push (frame.data(), frame.size(), nowUs);

        const auto leaving = out.takeDue (nowUs);
        if (! leaving.empty())
        {
            if (RawPseudoTerminal::writeAll (masterFd, leaving.data(), leaving.size()))
                bytesSent += (int64_t) leaving.size();
            // The unit counts as finished only when the batch ends a frame with F7 and nothing
            // else is waiting on the outgoing line.
            if (leaving.back() == 0xF7 && ! out.hasBytes())
            {
                unitFinishedUs = nowMicros();
                unitLastCode = instrument.framesOut.empty() ? -1 : codeOf (instrument.framesOut.back());
            }
        }

        linesBusy = in.hasBytes() || out.hasBytes();
    }
}

bool PtyInstrumentPort::isQuiet()
{
    const std::lock_guard<std::mutex> guard (instrumentLock);
    if (masterFd < 0)
        return true;

    const auto due = instrument.nextDueMs();
    return ! linesBusy && ! (due.has_value() && *due <= clock());
}

bool waitForSerialLineToSettle (WatchedSerialPort& programPort, const std::vector<PtyInstrumentPort*>& units, int timeoutMs)
{
    const auto settled = [&]
    {
        int64_t received = 0, sent = 0;
        for (auto* unit : units)
        {
            if (! unit->isQuiet())
                return false;
            received += unit->getBytesReceived();
            sent += unit->getBytesSent();
        }
        return programPort.bytesWritten.load() == received && programPort.hasHandedOn (sent);
    };

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    // A settled check is repeated at once, without sleeping. The deadline is checked only after an
    // unsettled check, so a line that settles at the deadline still returns true.
    for (int settledChecks = 0; settledChecks < 2;)
    {
        if (settled())
        {
            ++settledChecks;
            continue;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        settledChecks = 0;
        std::this_thread::sleep_for (std::chrono::microseconds (20));
    }
    return true;
}
