/*
 * Drives serialTransfer against PtySerialUpdateUnit, a simulated unit opened through
 * updaterSerialPort at the unit's device path, with timing taken from the shared burnContext.
 * Before each test the fixture resets burnContext and shortens its timeouts, and afterwards it
 * closes the port and resets again. transfer() streams a container from memory, collecting
 * progress updates, fetched log items and the two mismatch flags. The tests check the commands the
 * unit received, the image it assembled, block splitting, name and status handling and log
 * fetching, and that each injected fault fails the transfer without setting either mismatch flag.
 */
#include "FirmwareFileBuilder.h"

#include "firmware/BurnContext.h"
#include "firmware/DatFileMorda.h"
#include "firmware/SerialBurnProtocol.h"
#include "sim/PtySerialUpdateUnit.h"

#include <gtest/gtest.h>


namespace
{
using Bytes = std::vector<std::uint8_t>;
using Fault = PtySerialUpdateUnit::Fault;

// Command numbers in the order the unit received them.
std::vector<int> commandsOf (const std::vector<PtySerialUpdateUnit::Request>& requests)
{
    std::vector<int> commands;
    for (const auto& r : requests)
        commands.push_back (r.command);
    return commands;
}

class SerialBurnProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Undoes settings a previous test changed, such as serialMaxItems or
        // serialStalledPollLimitMs.
        burnContext().reset();
        // Short enough for the silent cases, long enough for a busy machine.
        burnContext().serialHeaderTimeoutMs = 1500;
        burnContext().serialPayloadBaseMs = 1500;
        // A 1 ms poll interval keeps the status-polling tests fast.
        burnContext().serialPollIntervalMs = 1;
    }

    void TearDown() override
    {
        updaterSerialPort().close();
        burnContext().reset();
    }

    void connect (PtySerialUpdateUnit& unit)
    {
        ASSERT_TRUE (unit.isOpen());
        updaterSerialPort().setPortName (unit.getDevicePath());
        ASSERT_TRUE (updaterSerialPort().open());
    }

    bool transfer (const Bytes& container, int blockSize = 4096, std::set<std::string> names = { "MRD27", "MordaTrone" })
    {
        juce::MemoryInputStream in (container.data(), container.size(), false);
        items.reset();
        updates.clear();
        // The flags start true in the fixture, so a test expecting false sees that serialTransfer
        // wrote them.
        return serialTransfer (in, names, items, [this] (const SerialProgress& p) { updates.push_back (p); },
                               nameMismatch, systemMismatch, blockSize, true);
    }

    static void expectClean (const PtySerialUpdateUnit& unit)
    {
        // Reports every protocol violation the simulated unit recorded.
        for (const auto& v : unit.violations())
            ADD_FAILURE() << "the unit saw: " << v;
    }

    juce::MemoryOutputStream items;
    std::vector<SerialProgress> updates;
    bool nameMismatch = true, systemMismatch = true;
};
}

TEST_F (SerialBurnProtocolTest, StreamsAWholeContainerPollsAndFetchesTheLog)
{
    PtySerialUpdateUnit unit;
    connect (unit);
    unit.setStatusScript ({ { 30, 1, 2 }, { 100, 1, 2 }, { 50, 2, 2 }, { 100, 2, 2 } });
    unit.setItems ({ Bytes { 'l', 'o', 'g', '1' }, Bytes (3000, 0x42) });

    // With 4096-byte blocks, 14000 bytes make four blocks: three of 4096 and one of 1712.
    const auto container = firmwarefiles::seededBytes (1, 14000);
    ASSERT_TRUE (transfer (container));
    expectClean (unit);

    EXPECT_EQ (unit.image(), container);
    EXPECT_EQ (unit.announcedBlocks(), 4);
    // Hello (0), then 5, one 1 per block, 2, one 3 per scripted status, 7, one 6 per log item, and
    // bye (4) last.
    EXPECT_EQ (commandsOf (unit.requests()), (std::vector<int> { 0, 5, 1, 1, 1, 1, 2, 3, 3, 3, 3, 7, 6, 6, 4 }));
    EXPECT_FALSE (nameMismatch);
    EXPECT_FALSE (systemMismatch);

    Bytes expectedItems { 'l', 'o', 'g', '1' };
    expectedItems.insert (expectedItems.end(), 3000, 0x42);
    // Fetched items are appended to the output in order.
    EXPECT_EQ (Bytes ((const std::uint8_t*) items.getData(), (const std::uint8_t*) items.getData() + items.getDataSize()), expectedItems);

    ASSERT_FALSE (updates.empty());
    EXPECT_EQ (updates.front().state, 1);
    EXPECT_DOUBLE_EQ (updates[4].fraction, 1.0);   // after the fourth block
    EXPECT_EQ (updates.back().state, 2);
    EXPECT_DOUBLE_EQ (updates.back().fraction, 1.0);
    EXPECT_EQ (updates.back().item, 2);
    EXPECT_EQ (updates.back().count, 2);
}

TEST_F (SerialBurnProtocolTest, FullBlocksAtTheLargestPayload)
{
    // Exactly one full block, then one byte more, which must become a full block followed by a
    // one-byte block.
    for (const std::size_t size : { (std::size_t) transferBlockSize, (std::size_t) transferBlockSize + 1 })
    {
        PtySerialUpdateUnit unit;
        connect (unit);
        const auto container = firmwarefiles::seededBytes (2, size);

        ASSERT_TRUE (transfer (container, transferBlockSize)) << size;
        expectClean (unit);   // the unit checks each block with the 16-bit count as well
        EXPECT_EQ (unit.image(), container);

        std::vector<std::size_t> dataLengths;
        for (const auto& r : unit.requests())
            if (r.command == 1)
                dataLengths.push_back (r.length);

        if (size == (std::size_t) transferBlockSize)
            EXPECT_EQ (dataLengths, (std::vector<std::size_t> { size }));
        else
            EXPECT_EQ (dataLengths, (std::vector<std::size_t> { size - 1, 1 }));

        EXPECT_EQ (unit.announcedBlocks(), (int) dataLengths.size());
        // Each loop pass opens a new unit, so the port is closed first.
        updaterSerialPort().close();
    }
}

TEST_F (SerialBurnProtocolTest, UnitNames)
{
    struct Case { std::string unitName; std::set<std::string> accepted; bool result; bool mismatch; };
    // A unit name outside the accepted set is refused and sets nameMismatch. An empty name is
    // refused without it, and a long name is cut to 21 bytes before matching.
    const std::vector<Case> cases {
        { "MordaTrone", { "MRDB4", "MordaTrone" }, true, false },
        { "MRDB4", { "MRD27", "MordaTrone" }, false, true },
        { "", { "", "MordaTrone" }, false, false },                                     // "hello,I am " alone
        { "A-name-much-longer-than-21", { "A-name-much-longer-th" }, true, false },     // cut to 21 bytes
    };

    for (const auto& c : cases)
    {
        PtySerialUpdateUnit unit (c.unitName);
        connect (unit);
        EXPECT_EQ (transfer (firmwarefiles::seededBytes (3, 100), 4096, c.accepted), c.result) << c.unitName;
        EXPECT_EQ (nameMismatch, c.mismatch) << c.unitName;

        if (! c.result)
        {
            EXPECT_EQ (commandsOf (unit.requests()), (std::vector<int> { 0 })) << "nothing sent after a refused hello";
        }

        updaterSerialPort().close();
    }
}

TEST_F (SerialBurnProtocolTest, StatusReplies)
{
    using Status = PtySerialUpdateUnit::Status;
    struct Case { const char* name; std::vector<Status> script; bool result; bool system; int polls; };
    const std::vector<Case> cases {
        { "system mismatch", { { 40, 1, 1 }, { 104, 0, 0 } }, false, true, 2 },
        { "other error", { { 101, 0, 0 } }, false, false, 1 },
        { "last item of three", { { 100, 2, 3 }, { 100, 3, 3 } }, true, false, 2 },
        { "no items named", { { 100, 0, 0, false } }, true, false, 1 },
    };

    for (const auto& c : cases)
    {
        PtySerialUpdateUnit unit;
        connect (unit);
        unit.setStatusScript (c.script);

        EXPECT_EQ (transfer (firmwarefiles::seededBytes (4, 500)), c.result) << c.name;
        EXPECT_EQ (systemMismatch, c.system) << c.name;

        const auto commands = commandsOf (unit.requests());
        EXPECT_EQ (std::count (commands.begin(), commands.end(), 3), c.polls) << c.name;
        // Bye is sent only on success.
        EXPECT_EQ (commands.back() == 4, c.result) << c.name;
        updaterSerialPort().close();
    }

    // A reply of another kind changes nothing and polling goes on.
    PtySerialUpdateUnit unit;
    connect (unit);
    // The first status reply comes back as another command, and the transfer still succeeds with
    // two polls.
    unit.injectFault (3, Fault::wrongCommand);
    EXPECT_TRUE (transfer (firmwarefiles::seededBytes (4, 500)));
    const auto commands = commandsOf (unit.requests());
    EXPECT_EQ (std::count (commands.begin(), commands.end(), 3), 2);
}

TEST_F (SerialBurnProtocolTest, LogItems)
{
    {
        PtySerialUpdateUnit unit;
        connect (unit);
        EXPECT_TRUE (transfer (firmwarefiles::seededBytes (5, 100)));
        // With no items on the unit, nothing is fetched and bye ends the transfer.
        EXPECT_EQ (commandsOf (unit.requests()).back(), 4);
        EXPECT_EQ (items.getDataSize(), 0u);
        updaterSerialPort().close();
    }
    {
        // A reply for the wrong item is asked again.
        PtySerialUpdateUnit unit;
        connect (unit);
        unit.setItems ({ Bytes { 1, 2 }, Bytes { 3 } });
        // The second item reply carries the wrong index, so it is asked for again, and both items
        // (3 bytes) still arrive.
        unit.injectFault (6, Fault::wrongIndex, 2);
        EXPECT_TRUE (transfer (firmwarefiles::seededBytes (5, 100)));
        EXPECT_EQ (items.getDataSize(), 3u);
        expectClean (unit);
        updaterSerialPort().close();
    }
    {
        // More items than we keep: none is fetched, and bye still ends the transfer.
        burnContext().serialMaxItems = 2;
        PtySerialUpdateUnit unit;
        connect (unit);
        unit.setItems ({ Bytes { 1 }, Bytes { 2 }, Bytes { 3 } });
        EXPECT_TRUE (transfer (firmwarefiles::seededBytes (5, 100)));
        EXPECT_EQ (items.getDataSize(), 0u);
        EXPECT_EQ (commandsOf (unit.requests()).back(), 4);
    }
}

TEST_F (SerialBurnProtocolTest, HostileRepliesFailWithinTheirBounds)
{
    struct Case { const char* name; int command; Fault fault; int occurrence; };
    // Each fault hits the given occurrence of a command's reply; the timeouts set in SetUp bound
    // the silent cases.
    const std::vector<Case> cases {
        { "silent hello", 0, Fault::silence, 1 },
        { "bad magic", 0, Fault::badMagic, 1 },
        { "bad checksum", 1, Fault::badChecksum, 2 },
        { "truncated payload", 0, Fault::truncatedPayload, 1 },
        { "garbage", 1, Fault::garbage, 1 },
        { "wrong block echoed", 1, Fault::wrongIndex, 3 },
        { "port closed mid-stream", 1, Fault::closePort, 2 },
        { "silent after end", 2, Fault::silence, 1 },
        { "status goes quiet", 3, Fault::silence, 2 },
        { "odd bye", 4, Fault::wrongCommand, 1 },
    };

    for (const auto& c : cases)
    {
        PtySerialUpdateUnit unit;
        connect (unit);
        unit.setStatusScript ({ { 50, 1, 1 }, { 100, 1, 1 } });
        unit.injectFault (c.command, c.fault, c.occurrence);

        EXPECT_FALSE (transfer (firmwarefiles::seededBytes (6, 10000))) << c.name;
        EXPECT_FALSE (systemMismatch) << c.name;
        EXPECT_FALSE (nameMismatch) << c.name;
        updaterSerialPort().close();
    }
}

TEST_F (SerialBurnProtocolTest, PollingEndsWhenTheUnitStopsMoving)
{
    // A status that never changes for 200 ms ends polling with failure.
    burnContext().serialStalledPollLimitMs = 200;
    PtySerialUpdateUnit unit;
    connect (unit);
    unit.setStatusScript ({ { 60, 1, 1 } });

    EXPECT_FALSE (transfer (firmwarefiles::seededBytes (7, 1000)));
    EXPECT_FALSE (systemMismatch);
}

TEST_F (SerialBurnProtocolTest, StreamsALoadedContainerFile)
{
    firmwarefiles::ContainerBuilder builder;
    // Two entries and six items of 40000 to 45000 bytes, with lengths, sums and digests filled in
    // by the builder.
    builder.addEntry ("MRD27", 2).addEntry ("MRDB4", 3);
    for (int i = 0; i < 6; ++i)
        builder.addItem (40000 + 1000 * (size_t) i);
    const auto bytes = builder.build();

    const auto file = juce::File::createTempFile (".firmware");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    DatFileMorda container;
    ASSERT_EQ (container.loadFromFile (std::make_shared<juce::FileInputStream> (file)), 0);

    // Both names are accepted from container.unitNames: MRDB4 is an entry's name and MordaTrone is
    // accepted too.
    for (const std::string unitName : { "MRDB4", "MordaTrone" })
    {
        PtySerialUpdateUnit unit (unitName);
        connect (unit);
        unit.setStatusScript ({ { 10, 1, 2 }, { 100, 1, 2 }, { 100, 2, 2 } });
        unit.setItems ({ Bytes (700, 'a') });

        juce::FileInputStream in (file);
        items.reset();
        // An empty progress callback is allowed, and the default block size sends this file as one
        // block.
        ASSERT_TRUE (serialTransfer (in, container.unitNames, items, {}, nameMismatch, systemMismatch)) << unitName;
        expectClean (unit);
        EXPECT_EQ (unit.image(), bytes);
        EXPECT_EQ (unit.announcedBlocks(), 1);
        EXPECT_EQ (items.getDataSize(), 700u);
        updaterSerialPort().close();
    }

    file.deleteFile();
}
