#pragma once

#include "SimulatedInstrument.h"
#include "link/ReceiveSilence.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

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

private:
    void run();

    Clock clock;
    std::mutex instrumentLock;
    SimulatedInstrument instrument;

    int masterFd = -1;
    int slaveFd = -1;   // held open so the terminal stays up until the program opens it
    std::string devicePath;
    std::atomic<bool> quit { false };
    std::thread thread;
};
