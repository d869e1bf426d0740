#pragma once

#include "link/ReceiveSilence.h"
#include "link/SysExTransport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SerialPort;
class SysExMessageQueue;

/** The program's side of the serial path for tests and the benchmark: the
    request queue's frames go out through a SerialPort (a pseudo-terminal, or
    any tty given by path), and a reading thread cuts the byte stream into
    frames from F0 to F7 and hands their text to the queue, as the link's
    serial read job does. Every complete frame counts as received for the
    silence test, whatever its header. Counts the bytes each way. */
class SerialFrameLink : public SysExTransport
{
public:
    using Clock = ReceiveSilence::Clock;

    SerialFrameLink (const std::string& devicePath, SysExMessageQueue& queue, Clock clock = ReceiveSilence::monotonicMs);
    ~SerialFrameLink() override;

    bool isOpen() const;

    int sendToDevice (const uint8_t* frame, std::size_t length) override;
    bool isReceiveSilent() override { return silence.isSilent(); }

    uint64_t getBytesSent() const noexcept     { return bytesSent.load(); }
    uint64_t getBytesReceived() const noexcept { return bytesReceived.load(); }
    uint64_t getFramesReceived() const noexcept { return framesReceived.load(); }
    void resetCounts() noexcept { bytesSent = 0; bytesReceived = 0; framesReceived = 0; }

    ReceiveSilence silence;

private:
    void run();

    std::unique_ptr<SerialPort> port;
    SysExMessageQueue& queue;
    std::atomic<bool> quit { false };
    std::atomic<uint64_t> bytesSent { 0 }, bytesReceived { 0 }, framesReceived { 0 };
    std::thread reader;
};
