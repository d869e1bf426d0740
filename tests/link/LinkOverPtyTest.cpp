/*
 * Runs the program's link over a pseudo-terminal whose far end is a simulated instrument. That
 * terminal is listed through the fake CDC port source, so connectCdc finds it the way the program
 * enumerates ports. Each test first connects: it waits for a new hardware-version reply and hands
 * it to setConnectedDevice. It then drives payloads through the test's queue, which slices them
 * for the serial transport. The instrument records the frames it took in and sent out, so tests
 * compare contents and slice sizes on both sides. Other tests close the far end mid-transfer, send
 * from three threads at once, or try a path that does not exist.
 */
#include "LinkBench.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SysExFrame.h"
#include "sim/PtyInstrumentPort.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;

// Builds an arpeggio-phrase write: code, a zero byte, then bytes seed + i * 7 truncated to 8 bits.
// For seed 3 that gives 3, 10, 17 and so on, wrapping past 255, so slices cut at different offsets
// carry different contents.
Bytes phraseWrite (std::size_t bytes, uint8_t seed)
{
    Bytes payload { REQ_SET_ARP_PHRASE, 0 };
    for (std::size_t i = 0; i < bytes; ++i)
        payload.push_back ((uint8_t) (seed + i * 7));
    return payload;
}

// The program's link on a real serial port: a pseudo-terminal with the
// simulated instrument (a Mordatrone MRD27) at its other end, listed as the
// instrument's USB serial port.
class LinkOverPty : public ::testing::Test, protected LinkSurroundings
{
protected:
    LinkOverPty()
    {
        // The pseudo-terminal's path must be listed before connect(), which takes the first port
        // enumerateCdcPorts reports.
        cdcPorts->setPorts ({ FakeCdcPortSource::port (unit->getDevicePath()) });

        MidiDeviceBase::Options options;
        options.queue = &queue;
        link = std::make_unique<MidiDeviceBase> (options);
        g_midiDevice = link.get();
        // The serial transport is chosen before any connectCdc call; no port is given in the
        // options here.
        link->setTransport (MidiDeviceBase::serialTransport);
    }

    ~LinkOverPty() override { link = nullptr; }

    template <typename Function>
    auto withUnit (Function&& f) { return unit->withInstrument (std::forward<Function> (f)); }

    void put (const Bytes& payload) { ASSERT_EQ (queue.PutQueue (SysExPayload (payload)), 0); }

    /** Connects and handles the version reply as the program does. */
    void connect()
    {
        ASSERT_TRUE (unit->isOpen());
        // Counting replies first lets a second connect(), as after a reconnect, wait for a fresh
        // reply instead of one already held.
        const auto repliesBefore = responsesOf<RespGetHardwareVer>().size();
        ASSERT_TRUE (link->connectCdc (enumerateCdcPorts (0).at (0)));
        ASSERT_TRUE (runUntil ([&] { return responsesOf<RespGetHardwareVer>().size() > repliesBefore; }));

        const auto reply = responsesOf<RespGetHardwareVer>().back();
        // Passes the reply on as the program does, turning the two presence fields into booleans.
        // This is what sets g_connectedDeviceType and appends to devices.
        setConnectedDevice ({ (uint16_t) reply->firmwareVersion, reply->model, reply->secondVersion,
                              reply->firmwareVersionPresent != 0, reply->secondVersionPresent != 0 });
    }

    // The number given here is the model the connection learns, as the tests expecting type 5 and,
    // after reconnecting, 6 show.
    std::unique_ptr<PtyInstrumentPort> unit = std::make_unique<PtyInstrumentPort> (5);
    std::unique_ptr<MidiDeviceBase> link;
};
}

TEST_F (LinkOverPty, ConnectsAndLearnsTheModel)
{
    connect();

    EXPECT_EQ (g_connectedDeviceType.load(), 5);
    EXPECT_EQ (devices.back().firmwareVersion, 0x0123);
    EXPECT_TRUE (link->isDevicePresent());
    EXPECT_FALSE (isReceiveSilent());
    EXPECT_EQ (queue.getQueuedCount(), 0);
    // The connection sends exactly one request, the version query, and the reply empties the
    // queue.
    EXPECT_EQ (withUnit ([] (SimulatedInstrument& u) { return u.requestCodes(); }), std::vector<int> { REQ_GET_HARDWARE_VER });
}

TEST_F (LinkOverPty, SlicesBothWaysAt8192)
{
    connect();

    // 20000 phrase bytes plus code and zero byte make a 20002-byte payload.
    const auto written = phraseWrite (20000, 3);
    put (written);
    ASSERT_TRUE (runUntil ([&] { return queue.getQueuedCount() == 0; }));

    const Bytes phrase (written.begin() + 2, written.end());
    EXPECT_EQ (withUnit ([] (SimulatedInstrument& u) { return u.memory.phrase; }), phrase);

    put ({ REQ_GET_ARP_PHRASE, 0 });
    ASSERT_TRUE (runUntil ([&] { return ! responsesOf<RespGetArpPhrase>().empty(); }));
    EXPECT_EQ (responsesOf<RespGetArpPhrase>().back()->phrase, phrase);

    // Three slices each way, the first ones full: 8192 data bytes after code, index and count.
    const auto sliceSizes = [] (const std::vector<Bytes>& frames)
    {
        std::vector<std::size_t> sizes;
        for (const auto& payload : frames)
            if (payload.size() >= 2 && payload[0] == REQ_DATA_SLICE)
                sizes.push_back (payload.size() - 4);
        return sizes;
    };
    // 20002 bytes cut at 8192 give 8192, 8192 and 20002 - 16384 = 3618.
    const std::vector<std::size_t> expected { 8192, 8192, 20002 - 2 * 8192 };
    EXPECT_EQ (withUnit ([&] (SimulatedInstrument& u) { return sliceSizes (u.framesIn); }), expected);
    EXPECT_EQ (withUnit ([&] (SimulatedInstrument& u) { return sliceSizes (u.framesOut); }), expected);
}

TEST_F (LinkOverPty, AUnitVanishingMidTransferEndsTheConnection)
{
    connect();
    const auto clearedBefore = clearedRequests;

    // 40000 bytes need several slices, so waiting until the last frame the unit saw is a data
    // slice puts the break in the middle of the transfer.
    put (phraseWrite (40000, 9));
    ASSERT_TRUE (runUntil ([&] { return withUnit ([] (SimulatedInstrument& u) { return ! u.framesIn.empty() && u.framesIn.back()[0] == REQ_DATA_SLICE; }); }));

    unit->closeLink();
    ASSERT_TRUE (runUntil ([&] { return ! link->isOpen(); }, 3000));

    // Losing the unit resets once: requests cleared, queue emptied, device type back to -1 and no
    // port kept.
    EXPECT_EQ (clearedRequests, clearedBefore + 1);
    EXPECT_EQ (queue.getQueuedCount(), 0);
    EXPECT_EQ (g_connectedDeviceType.load(), -1);
    EXPECT_EQ (link->getConnectedPort(), nullptr);

    // A unit plugged in again is reached through the same read job.
    unit = std::make_unique<PtyInstrumentPort> (6);
    cdcPorts->setPorts ({ FakeCdcPortSource::port (unit->getDevicePath()) });
    connect();
    EXPECT_EQ (g_connectedDeviceType.load(), 6);
}

TEST_F (LinkOverPty, FramesFromSeveralThreadsArriveWhole)
{
    connect();

    const auto sendMany = [&] (uint8_t seed)
    {
        for (int i = 0; i < 40; ++i)
        {
            // Each thread writes whole frames straight to the link, bypassing the queue, so only
            // the link's own sending keeps frames from interleaving.
            const auto frame = SysExFrame::build (phraseWrite (3000, seed));
            EXPECT_EQ (link->sendToDevice (frame.data(), frame.size()), (int) frame.size());
        }
    };

    std::thread first (sendMany, 1), second (sendMany, 2);
    sendMany (3);
    first.join();
    second.join();

    const auto arrived = [&]
    {
        return withUnit ([] (SimulatedInstrument& u)
        {
            return (int) std::count_if (u.framesIn.begin(), u.framesIn.end(), [] (const Bytes& p) { return p[0] == REQ_SET_ARP_PHRASE; });
        });
    };
    // Three senders times 40 frames each make 120; zero bad frames shows no two frames were mixed
    // on the line.
    ASSERT_TRUE (runUntil ([&] { return arrived() == 120; }));
    EXPECT_EQ (withUnit ([] (SimulatedInstrument& u) { return u.badFramesIn; }), 0);
}

TEST_F (LinkOverPty, AFailedConnectDropsTheOldConnection)
{
    connect();

    auto missing = FakeCdcPortSource::port ("/dev/orvek-no-such-port");
    // The failed attempt must also close the connection that was open before it.
    EXPECT_FALSE (link->connectCdc (missing));

    EXPECT_FALSE (link->isOpen());
    EXPECT_EQ (link->getConnectedPort(), nullptr);
    const auto frame = SysExFrame::build (Bytes { REQ_GET_HARDWARE_VER, 0 });
    // With nothing open, a send writes nothing and returns 0, and no status text is shown.
    EXPECT_EQ (link->sendToDevice (frame.data(), frame.size()), 0);
    EXPECT_TRUE (getStatusTexts().isEmpty());
}
