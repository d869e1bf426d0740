/*
 * Checks that FakeSerialPort behaves as a real port: writes fail before open, a write handler may
 * queue a reply, reads drain the queue in chunks, an empty queue times out with 0, an unplug gives
 * -1 and deviceGone while the port stays open, and a set open failure is reported.
 */
#include "fakes/FakeSerialPort.h"

#include <gtest/gtest.h>

#include <chrono>

// Other suites lean on the fake behaving as the real port does.
TEST (FakeSerialPort, ScriptsRepliesAndBehavesAsTheRealPort)
{
    FakeSerialPort port;
    std::uint8_t buffer[4];

    EXPECT_EQ (port.write (buffer, 1), -1);
    port.setPortName ("/dev/ttyACM0");
    ASSERT_TRUE (port.open());

    port.setWriteHandler ([&port] (const FakeSerialPort::Bytes& written)
    {
        port.queueReply ({ 0xF0, 0x01, 0x02, 0x03, 0x04, written.front(), 0xF7 });
    });

    const std::uint8_t request[] { 0x42 };
    EXPECT_EQ (port.write (request, 1), 1);
    EXPECT_EQ (port.getWrites(), (std::vector<FakeSerialPort::Bytes> { { 0x42 } }));

    // The seven-byte reply comes back as 4 then 3 bytes; the second chunk starts 0x04, 0x42, so
    // buffer[1] holds the echoed request byte.
    EXPECT_EQ (port.read (buffer, 4), 4);
    EXPECT_EQ (port.read (buffer, 4), 3);
    EXPECT_EQ (buffer[1], 0x42);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ (port.read (buffer, 4, 50), 0) << "an empty queue is a quiet line";
    EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (45));

    port.simulateUnplug();
    EXPECT_EQ (port.read (buffer, 4, 1000), -1);
    EXPECT_EQ (port.getLastError().code, PlatformErrorCode::deviceGone);
    EXPECT_TRUE (port.isOpen());

    port.setOpenFailure (PlatformErrorCode::busy);
    port.setPortName ("/dev/ttyACM1");
    EXPECT_FALSE (port.open());
    EXPECT_EQ (port.getLastError().code, PlatformErrorCode::busy);
}
