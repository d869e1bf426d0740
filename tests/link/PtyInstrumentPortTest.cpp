/*
 * Drives a PtyInstrumentPort from the other end of its device path, the way the program's serial
 * code would. SerialSide opens the device raw and writes whole frames. It then reads replies one
 * byte at a time up to F7. decode turns a reply back into its payload with the program's codec.
 * Each test builds the port before opening its path, so the device exists when SerialSide opens
 * it. The tests cover a reply after line noise, slicing a 10000-byte phrase at 8192, the hang-up
 * after closeLink, and pacing at a set line rate.
 */
#include "link/protocol/SysExFrame.h"
#include "sim/PtyInstrumentPort.h"

#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{
using Bytes = std::vector<uint8_t>;

// The program's side of the serial path, reduced to what the test needs.
class SerialSide
{
public:
    // O_NOCTTY keeps the device from becoming the test process's controlling terminal. When open
    // fails, fd is -1, which the tests catch with ASSERT_GE.
    explicit SerialSide (const std::string& path) : fd (::open (path.c_str(), O_RDWR | O_NOCTTY))
    {
        termios settings {};
        if (fd >= 0 && tcgetattr (fd, &settings) == 0)
        {
            // cfmakeraw clears echo, CR/LF translation and IXON flow control, so the noise bytes
            // in the first test reach the port unchanged. If tcgetattr fails, the line keeps
            // whatever mode it had.
            cfmakeraw (&settings);
            tcsetattr (fd, TCSANOW, &settings);
        }
    }

    ~SerialSide() { if (fd >= 0) ::close (fd); }

    // True only when one write call takes the whole buffer. A short write counts as failure, and
    // so does -1, for example after a hang-up.
    bool write (const Bytes& bytes) { return ::write (fd, bytes.data(), bytes.size()) == static_cast<ssize_t> (bytes.size()); }

    /** Bytes up to and including the next F7, or nothing after the time-out. */
    Bytes readFrame (int timeoutMs = 2000)
    {
        Bytes frame;
        // One deadline covers the whole frame, not each byte.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            pollfd in { fd, POLLIN, 0 };
            // Polling in 10 ms steps means the deadline is checked often. revents starts at 0, so
            // a poll timeout or error is treated like "no data yet".
            if (::poll (&in, 1, 10) <= 0 || (in.revents & POLLIN) == 0)
            {
                // A hang-up or error returns an empty frame at once instead of spinning until the
                // deadline; the hang-up test relies on this.
                if ((in.revents & (POLLHUP | POLLERR)) != 0)
                    return {};
                continue;
            }
            uint8_t byte = 0;
            // Reading one byte at a time never consumes bytes past F7, so the next frame stays in
            // the device. A failed read or end of file gives an empty frame.
            if (::read (fd, &byte, 1) != 1)
                return {};
            frame.push_back (byte);
            // Stray bytes that came before the reply's F0 stay at the front of the returned frame.
            if (byte == 0xF7)
                return frame;
        }
        // If the deadline passes before F7, the partial frame is thrown away.
        return {};
    }

    int fd;
};

// The decode status is ignored. On rejection the payload stays empty, as the BadTexts tests show,
// so a bad reply shows up as a mismatched payload.
Bytes decode (const Bytes& frame)
{
    Bytes payload;
    const auto text = SysExFrame::textOf (frame.data(), frame.size());
    SysExFrame::decodeText (text.data(), text.size(), payload);
    return payload;
}
}

TEST (PtyInstrumentPort, AnswersFramesWrittenToItsDevice)
{
    // The number given here comes back as the fifth byte of the reply to code 40 (5 here, 1 for
    // SimulatedInstrument{1} in its own tests).
    PtyInstrumentPort port (5);
    ASSERT_TRUE (port.isOpen());

    SerialSide serial (port.getDevicePath());
    ASSERT_GE (serial.fd, 0);

    // Noise before the frame (CR, LF, XON, XOFF): a raw line passes it unchanged
    // and the unit skips it.
    Bytes stream { 0x0D, 0x0A, 0x11, 0x13 };
    const auto frame = SysExFrame::build (Bytes { 40, 0 });
    stream.insert (stream.end(), frame.begin(), frame.end());
    ASSERT_TRUE (serial.write (stream));

    // Reply code 41 answers request 40. Had the noise drawn a reply of its own, readFrame would
    // have returned that frame instead.
    EXPECT_EQ (decode (serial.readFrame()), (Bytes { 41, 0, 0x23, 0x01, 5, 0, 0x56, 0x04 }));
}

TEST (PtyInstrumentPort, SlicesRepliesAt8192)
{
    PtyInstrumentPort port (6);
    port.withInstrument ([] (SimulatedInstrument& unit) { unit.memory.phrase = Bytes (10000, 0x42); });
    SerialSide serial (port.getDevicePath());

    ASSERT_TRUE (serial.write (SysExFrame::build (Bytes { 50, 0 })));
    const auto first = decode (serial.readFrame());
    ASSERT_GE (first.size(), 4u);
    // Slice header: code 22, 0, slice index 0, slice count 2.
    EXPECT_EQ (Bytes (first.begin(), first.begin() + 4), (Bytes { 22, 0, 0, 2 }));
    EXPECT_EQ (first.size(), 4u + 8192u);

    // Code 23 acknowledges slice 0 of 2 and asks for the next one.
    ASSERT_TRUE (serial.write (SysExFrame::build (Bytes { 23, 0, 0, 2 })));
    const auto second = decode (serial.readFrame());
    ASSERT_GE (second.size(), 4u);
    EXPECT_EQ (Bytes (second.begin(), second.begin() + 4), (Bytes { 22, 0, 1, 2 }));
    // The whole reply is 10002 bytes, the 10000-byte phrase plus code and 0. The second slice
    // carries 10002 − 8192 = 1810 bytes.
    EXPECT_EQ (second.size(), 4u + 10002u - 8192u);
}

TEST (PtyInstrumentPort, ClosingTheLinkMidTransferHangsUpTheDevice)
{
    PtyInstrumentPort port (5);
    SerialSide serial (port.getDevicePath());
    // The link closes before any request is sent.
    port.closeLink();

    serial.write (SysExFrame::build (Bytes { 40, 0 }));   // may fail: the other end is gone
    // 300 ms instead of the default 2 s: an empty result is expected either way, from hang-up or
    // timeout.
    EXPECT_TRUE (serial.readFrame (300).empty());

    pollfd in { serial.fd, POLLIN, 0 };
    ::poll (&in, 1, 100);
    // The device must report the hang-up, not just fall silent.
    EXPECT_NE (in.revents & (POLLHUP | POLLERR), 0);
}

TEST (PtyInstrumentPort, PacesItsLineToTheRateItIsGiven)
{
    // 31250 baud: 320 us a byte each way, so a reply can arrive no sooner
    // than the line time of the request and the reply together.
    PtyInstrumentPort port (6);
    // The rate is set before the serial side opens the device.
    port.setLineRate (31250);
    port.withInstrument ([] (SimulatedInstrument& unit) { unit.memory.phrase = Bytes (1000, 0x42); });
    SerialSide serial (port.getDevicePath());

    const auto request = SysExFrame::build (Bytes { 50, 0 });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (serial.write (request));
    const auto reply = serial.readFrame (5000);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // ASSERT stops the test here, so decode never runs on an empty frame after a timeout.
    ASSERT_FALSE (reply.empty());
    EXPECT_EQ (decode (reply).size(), 1002u);
    // The request frame is 15 bytes. The 1002-byte reply plus 4 CRC bytes gives 1344 base64
    // characters, and with header and F7 a 1351-byte frame. So the reply must take at least 320 µs
    // × 1366 ≈ 437 ms.
    const auto lineTime = std::chrono::microseconds (320 * (long) (request.size() + reply.size()));
    EXPECT_GE (elapsed, lineTime);
}
