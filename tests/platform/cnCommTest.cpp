/*
 * Tests cnComm's listing, opening and packet transfers against a simulated update-mode unit, with
 * no real USB involved. SetUp routes every device CUsbIF makes to the unit and records its
 * warnings. Each test then drives a cnComm and checks both its results and the unit's own counters
 * and flags: opens, closes, claimed and log. TearDown unhooks CUsbIF and fails the test if the
 * unit saw any protocol violation.
 */
#include "platform/cnComm.h"
#include "sim/SimulatedUsbUpdateUnit.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The ids the simulated unit shows in update mode.
constexpr UsbDeviceIds updateIds { 0x0A67, 0x8E00 };

class cnCommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every device CUsbIF opens from here on is made by the simulated unit, so the unit's
        // counters see all traffic.
        CUsbIF::getInstance().setDeviceFactory ([this] { return unit.makeDevice(); });
        // The handler asserts it runs on the message thread, so a warning raised by a worker
        // thread only arrives after messages are pumped.
        CUsbIF::getInstance().setWarningHandler ([this] (const juce::String& title, const juce::String& text)
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            warnings.add (title + ": " + text);
        });
    }

    void TearDown() override
    {
        CUsbIF::getInstance().setDeviceFactory ({});
        CUsbIF::getInstance().setWarningHandler ({});
        // Messages still queued are run before the unit's violations are checked.
        pumpMessages();
        // gtest evaluates the streamed message only on failure, so front() is reached only when
        // the list is not empty.
        EXPECT_TRUE (unit.violations.empty()) << unit.violations.front();
    }

    // mode 1, hello, 5 bytes, the next sequence number, the payload checksum of "hello"
    std::vector<std::uint8_t> helloPacket()
    {
        // The first call sends sequence 1, the second 2, and so on. ShortLateAndBrokenTransfers
        // sets the unit's ...At fields to the number of the packet it sends next.
        return { 1, 0, 5, 0, (std::uint8_t) ++sequence, 0, 0, 0, 0x2D, 0xBC, 'h', 'e', 'l', 'l', 'o' };
    }

    int sequence = 0;

    SimulatedUsbUpdateUnit unit;
    juce::StringArray warnings;
};
}

TEST_F (cnCommTest, ListsOnlyDevicesWithBothIds)
{
    // Each of these devices matches only one of the two ids, so neither may be listed.
    unit.otherDevices = { { 0x1234, 0x8E00 }, { 0x0A67, 0x1111 } };
    cnComm comm { updateIds };
    ASSERT_EQ (comm.indices.size(), 1u);
    EXPECT_EQ (comm.names[0], "Tarqatrone Update");

    UsbDeviceInfo info;
    CUsbIF::getInstance().getDeviceInfo (updateIds, 0, info);
    EXPECT_EQ (info.friendlyName, "Tarqatrone Update");
    EXPECT_NE (info.instanceId.find ("VID_0A67&PID_8E00"), std::string::npos);

    std::string name;
    // Index 1 is past the one listed device, which gives 255 and leaves the name empty.
    EXPECT_EQ (CUsbIF::getInstance().getDeviceName (updateIds, 1, name, 1), 255);
    EXPECT_TRUE (name.empty());
}

TEST_F (cnCommTest, OpeningPastTheListLeavesTheHandlesAlone)
{
    cnComm comm { updateIds };
    ASSERT_TRUE (comm.openFirst());
    // An index equal to the list's size is one past its end, and neither it nor -1 may close the
    // open device.
    EXPECT_FALSE (comm.openDevice ((int) comm.indices.size()));
    EXPECT_TRUE (comm.isOpen());
    EXPECT_FALSE (comm.openDevice (-1));
    EXPECT_TRUE (comm.isOpen());
}

TEST_F (cnCommTest, NothingMovesBeforeASuccessfulOpenFirst)
{
    cnComm comm { updateIds };
    const auto packet = helloPacket();
    std::uint8_t reply[512];
    EXPECT_FALSE (comm.writePacket (packet.data(), (int) packet.size()));
    EXPECT_FALSE (comm.readPacket (reply));

    unit.present = false;
    EXPECT_FALSE (comm.openFirst());
    // A failed openFirst leaves openState at 0, so the write that follows is refused before
    // touching the unit.
    EXPECT_EQ (comm.openState, 0);
    EXPECT_FALSE (comm.writePacket (packet.data(), (int) packet.size()));
    EXPECT_TRUE (unit.log.empty());
    EXPECT_EQ (unit.opens, 0);
}

TEST_F (cnCommTest, ShortLateAndBrokenTransfers)
{
    cnComm comm { updateIds };
    comm.setTimeouts (100, 50);
    ASSERT_TRUE (comm.openFirst());
    std::uint8_t reply[512];

    // A short reply is false, and no earlier reply is left in the buffer.
    auto packet = helloPacket();
    ASSERT_TRUE (comm.writePacket (packet.data(), (int) packet.size()));
    ASSERT_TRUE (comm.readPacket (reply));
    EXPECT_EQ (reply[10], 'h');
    unit.shortReplyAt = 2;
    packet = helloPacket();
    ASSERT_TRUE (comm.writePacket (packet.data(), (int) packet.size()));
    EXPECT_FALSE (comm.readPacket (reply));
    // The first reply had its payload byte at index 10; a short reply must leave that byte 0
    // rather than the earlier 'h'.
    EXPECT_EQ (reply[10], 0);

    // No reply at all: false once the time-out has passed.
    unit.noReplyAt = 3;
    packet = helloPacket();
    ASSERT_TRUE (comm.writePacket (packet.data(), (int) packet.size()));
    EXPECT_FALSE (comm.readPacket (reply));

    unit.readErrorAt = 4;
    packet = helloPacket();
    ASSERT_TRUE (comm.writePacket (packet.data(), (int) packet.size()));
    // A read error surfaces as a thrown int rather than a false result.
    EXPECT_THROW (comm.readPacket (reply), int);

    unit.writeErrorAt = 5;
    packet = helloPacket();
    try
    {
        comm.writePacket (packet.data(), (int) packet.size());
        ADD_FAILURE() << "a failed write must throw";
    }
    catch (int code)
    {
        // A failed write throws the code 2.
        EXPECT_EQ (code, 2);
    }
}

TEST_F (cnCommTest, AVanishedDeviceIsReopenedOnceThenReportedFromTheMessageThread)
{
    cnComm comm { updateIds };
    comm.setTimeouts (100, 50);
    ASSERT_TRUE (comm.openFirst());
    comm.close();

    // Invalid handles: the next transfer reopens by itself.
    const auto packet = helloPacket();
    // After close, the handles are invalid and the write reopens by itself, which is the unit's
    // second open.
    EXPECT_TRUE (comm.writePacket (packet.data(), (int) packet.size()));
    EXPECT_EQ (unit.opens, 2);
    comm.close();

    unit.present = false;
    std::uint8_t reply[512];
    bool result = true;
    // The read fails on a worker thread, so its warning shows up only after pumpMessages runs on
    // this thread.
    std::thread worker ([&] { result = comm.readPacket (reply); });
    worker.join();
    EXPECT_FALSE (result);
    EXPECT_TRUE (warnings.isEmpty());   // not shown from the worker
    pumpMessages();
    EXPECT_EQ (warnings, juce::StringArray ("Warning: USB device not found!"));
}

TEST_F (cnCommTest, RepeatedOpensLeaveNothingClaimed)
{
    {
        cnComm comm { updateIds };
        cnComm watcher { updateIds };

        for (int i = 0; i < 20; ++i)
        {
            ASSERT_TRUE (comm.openFirst());
            // A second openFirst without a close must not claim the device twice.
            ASSERT_TRUE (comm.openFirst());   // again without a close, as a skipped part leaves it
            comm.reset();
            ASSERT_TRUE (watcher.openFirst());
            watcher.closeIfOpen();
        }

        ASSERT_TRUE (comm.openFirst());
    }

    // Once both cnComm objects are destroyed, the unit is unclaimed and every open was matched by
    // a close.
    EXPECT_FALSE (unit.claimed);
    EXPECT_EQ (unit.opens, unit.closes);
}
