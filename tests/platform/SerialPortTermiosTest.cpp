#include "platform/SerialPortTermios.h"

#include "support/ThreadStates.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// A read time-out far beyond any wait the line needs: a read that ends before
// it was ended by what the test did, not by its clock.
constexpr int longReadMs = 60000;

long long millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

/** A pseudo-terminal whose slave side plays the instrument's port; the test
    holds the master side, the instrument's end of the cable. */
class PseudoTerminal
{
public:
    PseudoTerminal()
        : master (::posix_openpt (O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        if (master >= 0 && ::grantpt (master) == 0 && ::unlockpt (master) == 0)
            slavePath = ::ptsname (master);
    }

    ~PseudoTerminal()   { closeMaster(); }

    bool isReady() const   { return ! slavePath.empty(); }

    void closeMaster()
    {
        if (master >= 0)
            ::close (master);

        master = -1;
    }

    void send (const Bytes& bytes) const
    {
        ASSERT_EQ (::write (master, bytes.data(), bytes.size()), (ssize_t) bytes.size());
    }

    /** What the port sent, once count bytes are in or the time is up. */
    Bytes receive (size_t count, int timeoutMs = 2000) const
    {
        Bytes received;
        const auto start = Clock::now();

        while (received.size() < count && millisecondsSince (start) < timeoutMs)
        {
            pollfd ready { master, POLLIN, 0 };

            if (::poll (&ready, 1, 20) <= 0)
                continue;

            std::uint8_t chunk[4096];
            const auto got = ::read (master, chunk, sizeof (chunk));

            if (got > 0)
                received.insert (received.end(), chunk, chunk + got);
        }

        return received;
    }

    std::string slavePath;

private:
    int master = -1;
};

class SerialPortOnPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (pty.isReady());
        port.setPortName (pty.slavePath);
        ASSERT_TRUE (port.open()) << port.getLastError().detail;
    }

    /** Reads until count bytes came or a read gives nothing. */
    Bytes readFromPort (size_t count)
    {
        Bytes received;
        std::uint8_t chunk[40960];

        while (received.size() < count)
        {
            const int got = port.read (chunk, (int) sizeof (chunk), 1000);

            if (got <= 0)
                break;

            received.insert (received.end(), chunk, chunk + got);
        }

        return received;
    }

    PseudoTerminal pty;
    SerialPortTermios port;
};
}

TEST_F (SerialPortOnPty, IsRaw8N1At256000WithoutFlowControl)
{
    EXPECT_TRUE (port.isOpen());

    const auto settings = port.readLineSettings();
    ASSERT_TRUE (settings.has_value());
    EXPECT_EQ (settings->baudRate, 256000);
    EXPECT_EQ (settings->dataBits, 8);
    EXPECT_FALSE (settings->parity);
    EXPECT_EQ (settings->stopBits, 1);
    EXPECT_FALSE (settings->hardwareFlowControl);
    EXPECT_FALSE (settings->softwareFlowControl);
    EXPECT_TRUE (settings->raw);
}

TEST_F (SerialPortOnPty, MovesEveryByteValueUnchangedBothWays)
{
    Bytes everyByte;

    for (int value = 0; value < 256; ++value)
        everyByte.push_back ((std::uint8_t) value);

    pty.send (everyByte);
    EXPECT_EQ (readFromPort (everyByte.size()), everyByte);

    EXPECT_EQ (port.write (everyByte.data(), (int) everyByte.size()), 256);
    EXPECT_EQ (pty.receive (everyByte.size()), everyByte);
}

TEST_F (SerialPortOnPty, ReadWaitsOnlyAsLongAsAsked)
{
    std::uint8_t buffer[64];

    // Without a time-out a quiet line gives nothing back, without waiting for bytes.
    EXPECT_EQ (port.read (buffer, (int) sizeof (buffer)), 0);

    auto start = Clock::now();
    EXPECT_EQ (port.read (buffer, (int) sizeof (buffer), 150), 0);
    EXPECT_GE (millisecondsSince (start), 140);

    // Bytes arriving during the wait end it before its time-out.
    const auto reader = threadstate::currentId();
    std::thread instrument ([this, reader]
    {
        EXPECT_TRUE (threadstate::waitUntilBlocked (reader));
        pty.send ({ 0xF0, 0xF7 });
    });
    start = Clock::now();
    EXPECT_EQ (port.read (buffer, (int) sizeof (buffer), longReadMs), 2);
    EXPECT_LT (millisecondsSince (start), longReadMs);
    instrument.join();
}

TEST_F (SerialPortOnPty, UnpluggedDeviceIsReportedAndReadsDoNotSpin)
{
    pty.closeMaster();

    std::uint8_t buffer[64];
    EXPECT_EQ (port.read (buffer, (int) sizeof (buffer), 100), -1);
    EXPECT_EQ (port.getLastError().code, PlatformErrorCode::deviceGone);
    EXPECT_EQ (port.getLastError().userText, "The instrument was disconnected. Check the USB cable and connect again.");

    const auto start = Clock::now();
    EXPECT_EQ (port.read (buffer, (int) sizeof (buffer), 100), -1);
    EXPECT_GE (millisecondsSince (start), 90);

    const Bytes frame { 0xF0, 0xF7 };
    EXPECT_EQ (port.write (frame.data(), (int) frame.size()), -1);
    EXPECT_EQ (port.getLastError().code, PlatformErrorCode::deviceGone);

    // Failures leave the port open until its owner closes it; opening again starts afresh.
    // The freed pseudo-terminal number may already serve another process, so the
    // second open may succeed: it must then report a fresh, open line.
    EXPECT_TRUE (port.isOpen());
    const bool reopened = port.open();
    EXPECT_EQ (port.isOpen(), reopened);
    port.close();
    EXPECT_FALSE (port.isOpen());
}

TEST_F (SerialPortOnPty, CloseAndInterruptEndAWaitingReadAtOnce)
{
    std::uint8_t buffer[64];

    port.interruptRead();
    EXPECT_EQ (port.read (buffer, (int) sizeof (buffer), 5000), 0);

    for (const bool byClosing : { false, true })
    {
        std::atomic<int> result { 99 };
        std::atomic<pid_t> readerId { 0 };
        const auto start = Clock::now();
        std::thread reader ([&]
        {
            readerId = threadstate::currentId();
            result = port.read (buffer, (int) sizeof (buffer), longReadMs);
        });

        // Once the reader waits on the line.
        EXPECT_TRUE (pollUntil ([&] { return readerId.load() != 0; }));
        EXPECT_TRUE (threadstate::waitUntilBlocked (readerId.load()));

        if (byClosing)
            port.close();
        else
            port.interruptRead();

        reader.join();
        EXPECT_EQ (result, byClosing ? -1 : 0);
        EXPECT_LT (millisecondsSince (start), longReadMs);
    }

    // A closed port's read waits for an open rather than spinning.
    const auto start = Clock::now();
    EXPECT_EQ (port.read (buffer, (int) sizeof (buffer), 100), -1);
    EXPECT_GE (millisecondsSince (start), 90);
}

TEST_F (SerialPortOnPty, IsExclusiveUntilClosedOrRenamed)
{
    SerialPortTermios other;
    other.setPortName (pty.slavePath);
    EXPECT_FALSE (other.open());
    EXPECT_EQ (other.getLastError().code, PlatformErrorCode::busy);

    port.setPortName ("/dev/null-port");
    EXPECT_FALSE (port.isOpen());
    EXPECT_TRUE (other.open());

    other.clearPortName();
    EXPECT_FALSE (other.isOpen());
}

TEST (SerialPortTermios, FailedOpenKeepsTheNameAndSaysWhy)
{
    struct OpenCase { std::string path; PlatformErrorCode code; };

    const auto regularFile = juce::File::createTempFile ("notatty");
    ASSERT_TRUE (regularFile.replaceWithText ("x"));

    for (const auto& openCase : { OpenCase { "/dev/ttyACM-not-there", PlatformErrorCode::notFound },
                                  OpenCase { regularFile.getFullPathName().toStdString(), PlatformErrorCode::unsupported },
                                  OpenCase { "", PlatformErrorCode::notFound } })
    {
        SerialPortTermios port;
        port.setPortName (openCase.path);
        EXPECT_FALSE (port.open()) << openCase.path;
        EXPECT_FALSE (port.isOpen());
        EXPECT_EQ (port.getPortName(), openCase.path);
        EXPECT_EQ (port.getLastError().code, openCase.code) << openCase.path;
        EXPECT_FALSE (port.getLastError().userText.empty());

        std::uint8_t byte = 0;
        EXPECT_EQ (port.write (&byte, 1), -1);
        EXPECT_EQ (port.read (&byte, 1), -1);
    }

    regularFile.deleteFile();
}

TEST_F (SerialPortOnPty, WriteGivesUpAtItsDeadlineWhenNothingIsTaken)
{
    // A second handle on the same line fills the pseudo-terminal's buffer, as an instrument that stopped reading would.
    // It is opened before the port claims the line, which keeps out later openers that are not root.
    port.close();
    const int filler = ::open (pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE (filler, 0);
    ASSERT_TRUE (port.open()) << port.getLastError().detail;

    // The line moves bytes on in the background, so fill until it stays full.
    const Bytes block (4096, 0x55);

    for (int fullRounds = 0; fullRounds < 3;)
    {
        bool tookSome = false;

        while (::write (filler, block.data(), block.size()) > 0)
            tookSome = true;

        fullRounds = tookSome ? 0 : fullRounds + 1;
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
    }

    ::close (filler);

    const Bytes frame (100, 0xAA);
    const auto start = Clock::now();
    EXPECT_EQ (port.write (frame.data(), (int) frame.size()), -1);
    EXPECT_GE (millisecondsSince (start), SerialPortTermios::writeDeadlineMs (100) - 10);
    EXPECT_EQ (port.getLastError().code, PlatformErrorCode::timedOut);
    EXPECT_TRUE (port.isOpen());
}

TEST_F (SerialPortOnPty, WritesFromSeveralThreadsArriveWholeAndInOrder)
{
    // Each frame is one byte value repeated, so a frame cut by another thread's bytes shows.
    constexpr int framesPerThread = 20, frameBytes = 3000;
    std::atomic<bool> allWritten { true };
    std::vector<std::thread> senders;

    for (int sender = 0; sender < 3; ++sender)
        senders.emplace_back ([&, sender]
        {
            for (int i = 0; i < framesPerThread; ++i)
            {
                const Bytes frame (frameBytes, (std::uint8_t) (sender * 64 + i));

                if (port.write (frame.data(), frameBytes) != frameBytes)
                    allWritten = false;
            }
        });

    const auto received = pty.receive ((size_t) (3 * framesPerThread * frameBytes), 10000);

    for (auto& sender : senders)
        sender.join();

    EXPECT_TRUE (allWritten);
    ASSERT_EQ (received.size(), (size_t) (3 * framesPerThread * frameBytes));

    for (size_t start = 0; start < received.size(); start += frameBytes)
        for (size_t i = start; i < start + frameBytes; ++i)
            ASSERT_EQ (received[i], received[start]) << "frame at " << start << " was cut";
}
