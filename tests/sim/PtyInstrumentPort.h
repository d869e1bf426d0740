#pragma once

#include "SimulatedInstrument.h"
#include "fakes/WatchedSerialPort.h"
#include "link/transport/ReceiveSilence.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** The simulated instrument behind a pseudo-terminal: the path the serial
    port takes. The program opens getDevicePath() as its serial port; the
    instrument reads the other end, cuts the stream at F0 .. F7 and writes its
    frames back. Both ends are raw, so no line discipline touches the bytes. */
class PtyInstrumentPort
{
public:
    using Clock = ReceiveSilence::Clock;

    explicit PtyInstrumentPort (int model = 5, Clock clock = ReceiveSilence::monotonicMs);
    ~PtyInstrumentPort();

    bool isOpen() const noexcept { return masterFd >= 0; }

    /** The device node the program opens, such as /dev/pts/7. */
    std::string getDevicePath() const { return devicePath; }

    template <typename Function>
    auto withInstrument (Function&& f)
    {
        const std::lock_guard<std::mutex> guard (instrumentLock);
        return f (instrument);
    }

    /** Closes the instrument's end, as a unit unplugged mid-transfer. */
    void closeLink();

    /** Paces both directions to a line of this many bits per second (ten bits
        a byte): each byte reaches the other side when its last bit would
        have. 0, the default, passes bytes on as they come. */
    void setLineRate (int bitsPerSecond) { lineRate = bitsPerSecond; }

    /** Bytes the instrument has taken from the line, and put on it. */
    int64_t getBytesReceived() const noexcept   { return bytesReceived.load(); }
    int64_t getBytesSent() const noexcept       { return bytesSent.load(); }

    /** Nothing under way on the instrument's side: no byte on its way across,
        no reply due by its clock that it has not written. A bench on a fake
        clock waits for this (and for the program to have read every byte sent)
        before it moves time on, so no reply is late through a busy machine. */
    bool isQuiet();

    /** Gaps as the unit sees them, in microseconds: from the last byte of
        what it sent leaving its end to the first byte of the program's next
        frame arriving there. Slices and their acknowledgements apart from
        the other requests. */
    struct Gaps
    {
        std::vector<double> requests, slices;
    };

    /** The gaps since the last call. */
    Gaps takeGaps();

private:
    /** One direction of the line: bytes queue up and leave one byte time apart. */
    struct PacedLine
    {
        double microsPerByte = 0.0;   // 0: unpaced
        std::deque<uint8_t> bytes;
        double nextEndUs = 0.0;       // when the first queued byte has crossed
        double freeUs = 0.0;          // when the line finished its last byte

        void push (const uint8_t* data, std::size_t length, double nowUs);
        std::vector<uint8_t> takeDue (double nowUs);
        bool hasBytes() const noexcept { return ! bytes.empty(); }
    };

    void run();
    void noteArrivingBytes (const uint8_t* bytes, std::size_t length, double nowUs);
    void noteAcceptedFrames (std::size_t framesBefore);

    Clock clock;
    std::mutex instrumentLock;
    SimulatedInstrument instrument;

    int masterFd = -1;
    int slaveFd = -1;   // held open so the terminal stays up until the program opens it
    std::string devicePath;
    std::atomic<bool> quit { false };
    std::atomic<int> lineRate { 0 };
    std::atomic<int64_t> bytesReceived { 0 }, bytesSent { 0 };
    bool linesBusy = false;   // under instrumentLock
    std::thread thread;

    // Guarded by instrumentLock.
    Gaps gaps;
    double unitFinishedUs = -1.0;   // when the unit's last byte left; < 0 once the program answered
    double pendingGapUs = -1.0;     // measured, waiting for the frame to be told apart
    int unitLastCode = -1;          // the code of the unit's last frame
};

/** For benches on a fake clock with units on real threads: waits until every
    unit has taken all the program wrote to programPort and written what is
    due, and the program has read and handed on all of it (twice in a row: a
    reply handed on can make the program write again). Bounded, so a unit gone
    quiet for good lets the test go on and fail on its own terms. */
bool waitForSerialLineToSettle (WatchedSerialPort& programPort, const std::vector<PtyInstrumentPort*>& units,
                                int timeoutMs = 10000);
