/*
 * Tests UsbBurnEngine's packet format, chunking, resends, choice of chip build and whole-package
 * framing against SimulatedUsbUpdateUnit. The simulator logs each packet it gets (command and
 * payload) and keeps the burned bytes in a flash map keyed by address. The fixture points CUsbIF's
 * device factory at the current simulator and collects warnings. TearDown pumps messages, then
 * fails the test for any protocol violation the unit recorded or a device left claimed. The
 * recorder sink splits engine output into level-1 percent texts and other diagnostics.
 */
#include "FirmwareFileBuilder.h"

#include "firmware/BurnContext.h"
#include "firmware/DatFileTarqa.h"
#include "firmware/FirmwarePartTable.h"
#include "firmware/UsbBurnEngine.h"
#include "sim/SimulatedUsbUpdateUnit.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>


namespace
{
using Bytes = std::vector<std::uint8_t>;

class UsbBurnEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        burnContext().reset();
        // A 100 ms read bound keeps the fault cases brief, and a zero pause removes waits between
        // packets.
        burnContext().usbReadTimeoutMs = 100;
        burnContext().usbPauseMs = 0;
        CUsbIF::getInstance().setDeviceFactory ([this] { return unit->makeDevice(); });
        CUsbIF::getInstance().setWarningHandler ([this] (const juce::String&, const juce::String& text) { warnings.add (text); });
    }

    // The hooks are cleared and pending messages pumped before the context is reset and the
    // current unit is checked for violations and an open device.
    void TearDown() override
    {
        CUsbIF::getInstance().setDeviceFactory ({});
        CUsbIF::getInstance().setWarningHandler ({});
        pumpMessages();
        burnContext().reset();

        for (const auto& v : unit->violations)
            ADD_FAILURE() << "the unit saw: " << v;

        EXPECT_FALSE (unit->claimed) << "the device was left open";
    }

    // Level-1 texts are percentages such as "0", "8" and "100"; everything else, such as "Total
    // checksum error.", goes to diagnostics.
    BurnProgressSink recorder()
    {
        return [this] (int level, const juce::String& text)
        {
            if (level == 1)
                progress.add (text);
            else
                diagnostics.add (text);
        };
    }

    // Uses a fresh engine for each call and returns burnPart's result, 0 on success and 1 on
    // failure.
    int burn (std::uint32_t address, const Bytes& data, int group)
    {
        UsbBurnEngine engine;
        return engine.burnPart (address, data.data(), data.size(), recorder(), group);
    }

    // Payload sizes of command-1 packets in the order sent, including the zero-length packet that
    // ends a part.
    std::vector<std::size_t> dataLengths() const
    {
        std::vector<std::size_t> lengths;
        for (const auto& r : unit->log)
            if (r.command == 1)
                lengths.push_back (r.payload.size());
        return lengths;
    }

    std::unique_ptr<SimulatedUsbUpdateUnit> unit = std::make_unique<SimulatedUsbUpdateUnit>();
    juce::StringArray progress, diagnostics, warnings;
};
}

// A packet has a 10-byte header followed by the payload, so "hello" gives 15. Bytes 2 and 3 hold
// the payload length little-endian, and byte 4 the sequence counter, which then goes from 7 to 8.
// Bytes 8 and 9 hold the checksum.
TEST_F (UsbBurnEngineTest, PacketLayoutAndHeaderChecksum)
{
    UsbBurnEngine engine;
    std::uint8_t packet[512];
    burnContext().sequenceCounter = 7;

    ASSERT_EQ (engine.buildPacket (packet, UsbBurnEngine::helloCommand, 1, "hello", 5), 15);
    EXPECT_EQ (packet[0], 1);
    EXPECT_EQ (packet[1], 0x80);
    EXPECT_EQ (packet[2] | packet[3] << 8, 5);
    EXPECT_EQ (packet[4], 7);
    EXPECT_EQ (packet[8] | packet[9] << 8, 0xBC2D);   // the payload's sum alone
    EXPECT_EQ (burnContext().sequenceCounter, 8u);

    engine.mode = 2;
    ASSERT_EQ (engine.buildPacket (packet, UsbBurnEngine::helloCommand, 0, "hello", 5), 15);
    // In mode 2 the checksum also adds the sum of the first eight header bytes, truncated to 16
    // bits.
    const auto expected = (std::uint16_t) (0xBC2D + SimulatedUsbUpdateUnit::checksumOf (packet, 8));
    EXPECT_EQ (packet[8] | packet[9] << 8, expected);

    // The payload limit is 502 bytes: 502 fills the 512-byte packet exactly, and 503 is refused
    // with 0. An empty payload gives the bare 10-byte header.
    const Bytes big (503, 1);
    EXPECT_EQ (engine.buildPacket (packet, UsbBurnEngine::dataCommand, 0, big.data(), 503), 0);
    EXPECT_EQ (engine.buildPacket (packet, UsbBurnEngine::dataCommand, 0, big.data(), 502), 512);
    EXPECT_EQ (engine.buildPacket (packet, UsbBurnEngine::dataCommand, 0, nullptr, 0), 10);
}

// Group 1 sends chunks of 80 bytes. 1000 bytes make 12 full chunks (960), a last chunk of 40 and
// the empty terminator. The first confirmed chunk shows 80/1000, which is "8".
TEST_F (UsbBurnEngineTest, ChunksAPartAndTheUnitHoldsItAfterwards)
{
    const auto data = firmwarefiles::seededBytes (1, 1000);
    EXPECT_EQ (burn (0x08010000, data, 1), 0);

    Bytes expected (12, 80);
    std::vector<std::size_t> lengths (12, 80);
    lengths.push_back (40);
    lengths.push_back (0);
    EXPECT_EQ (dataLengths(), lengths);
    EXPECT_EQ (unit->flash[0x08010000], data);
    // Expected order: command 3, 0, 5, then the fourteen data packets, then 4 for the total
    // checksum and 3 for the bye.
    EXPECT_EQ (unit->commands(), (std::vector<int> { 3, 0, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 3 }));
    EXPECT_EQ (progress[0], "0");
    EXPECT_EQ (progress[1], "8");
    EXPECT_EQ (progress[progress.size() - 1], "100");
}

TEST_F (UsbBurnEngineTest, ChunkSizesByGroupAndTheSecondLine)
{
    const auto data = firmwarefiles::seededBytes (2, 600);

    // The part is 600 bytes, more than the largest chunk, so the first chunk is always full and
    // shows its group's size.
    for (const auto& [group, chunk] : { std::pair { 6, 256 }, std::pair { 0, 502 }, std::pair { 3, 502 }, std::pair { 7, 80 } })
    {
        unit->log.clear();
        unit->flash.clear();
        EXPECT_EQ (burn (0x1000, data, group), 0) << "group " << group;
        EXPECT_EQ (dataLengths().front(), (std::size_t) chunk);
        EXPECT_EQ (unit->flash[0x1000], data);
    }
}

TEST_F (UsbBurnEngineTest, ResendsOnChecksumErrorsWithinTheAllowance)
{
    // Answers are used one per data packet, and the unit accepts once the list runs out. Chunk one
    // is sent 3 times and chunk two 6 times (five resends), then chunk three and the terminator
    // once each: 11 in all.
    const auto data = firmwarefiles::seededBytes (3, 240);   // three chunks of 80

    // Two resends on the first chunk leave the second its full five.
    unit->dataAnswers = { { 2, 2 }, { 2, 2 }, { 2, 0 }, { 2, 2 }, { 2, 2 }, { 2, 2 }, { 2, 2 }, { 2, 2 } };
    EXPECT_EQ (burn (0x08002800, data, 2), 0);
    EXPECT_EQ (unit->flash[0x08002800], data);
    EXPECT_EQ (unit->count (1), 3 + 2 + 5 + 1);

    // Six checksum errors in a row: five resends, then the part fails with a bye.
    unit = std::make_unique<SimulatedUsbUpdateUnit>();
    unit->dataAnswers.assign (6, { 2, 2 });
    EXPECT_EQ (burn (0x08002800, data, 2), 1);
    EXPECT_EQ (unit->count (1), 6);
    EXPECT_EQ (unit->commands().back(), 3);
    EXPECT_EQ (unit->count (4), 0);
}

TEST_F (UsbBurnEngineTest, RefusedChunksFailThePart)
{
    // Group 0 chunks are 502 bytes, so 800 bytes split into 502 and 298.
    const auto data = firmwarefiles::seededBytes (4, 800);   // two chunks
    const std::vector<SimulatedUsbUpdateUnit::DataAnswer> refusals {
        { 2, 1 }, { 2, 3 }, { 2, 4 }, { 2, 5 }, { 2, 6 }, { 2, 7 }, { 5, 0 }, { 0x82, 0 } };

    for (const auto& refusal : refusals)
    {
        unit->log.clear();
        unit->flash.clear();
        progress.clear();
        unit->dataAnswers = { { 2, 0 }, refusal };
        EXPECT_EQ (burn (0x40020000, data, 0), 1) << "status " << refusal.status << " command " << (int) refusal.command;
        EXPECT_EQ (unit->count (1), 2);
        EXPECT_EQ (unit->commands().back(), 3);
        // 502 of 800 bytes is 62.75 percent, shown as "63".
        EXPECT_EQ (progress[progress.size() - 1], "63") << "only the first chunk was confirmed";
    }
}

TEST_F (UsbBurnEngineTest, HelloNamesTheModel)
{
    // Each case gives the hello text, how many other replies come before it, and the expected
    // result and model.
    struct Case { std::string text; int refusals; int result; int model; };
    // The name must match exactly: "TQ5Zx" still returns 0 but leaves model at -1. Three other
    // replies before the hello are tolerated and a fourth fails with 1.
    const std::vector<Case> cases {
        { "i am TQ5Z", 0, 0, 4 }, { "i am TQPV", 0, 0, 1 }, { "i am MRDB4", 0, 0, 6 },
        { "", 0, 0, -1 }, { "i am TQ5Zx", 0, 0, -1 },
        { "i am TQBV", 3, 0, 2 }, { "i am TQBV", 4, 1, -1 } };

    for (const auto& c : cases)
    {
        unit = std::make_unique<SimulatedUsbUpdateUnit>();
        unit->helloText = c.text;
        unit->nonHelloRepliesFirst = c.refusals;

        UsbBurnEngine engine;
        int model = -1;
        EXPECT_EQ (engine.openProbeHello (&model), c.result) << c.text << " after " << c.refusals;
        EXPECT_EQ (model, c.model) << c.text;
        // The bye releases the device, so TearDown's claimed check holds for each case.
        engine.sendBye (0);
    }
}

TEST_F (UsbBurnEngineTest, UnitCheckOfAnAbsentOrSilentUnitEndsQuickly)
{
    UsbBurnEngine engine;
    int model = 0;

    // An absent unit fails at once and receives no packet.
    unit->present = false;
    EXPECT_EQ (engine.openProbeHello (&model), 1);
    EXPECT_TRUE (unit->log.empty());

    // The check has its own short bound, whatever a burn allows for an erase.
    burnContext().usbReadTimeoutMs = 20000;
    burnContext().usbCheckReadTimeoutMs = 100;
    UsbBurnEngine checker;
    unit->present = true;
    unit->silentFrom = 1;
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_EQ (checker.openProbeHello (&model), 1);
    // The silent unit must fail within the check's 100 ms bound, far under the 20000 ms burn
    // bound.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) burnContext().usbReadTimeoutMs) << "ended by the check's bound";
    // Both engines' devices are closed here so TearDown finds none claimed.
    checker.device.close();
    engine.device.close();
}

TEST_F (UsbBurnEngineTest, BurnsOnlyTheBuildThatMatchesTheChip)
{
    const auto stm = firmwarefiles::seededBytes (5, 160), gd = firmwarefiles::seededBytes (6, 240);

    // The fields are the GD32 flags for the sub board and keybed, whether no model was reported,
    // the two build groups, whether the second build is present, the expected result, and the
    // group that should be burned.
    struct Case { bool subGD32, keyGD32, noModel; int firstGroup, secondGroup; bool bothBuilds; int result; int burned; };
    // For example, in the first case a GD32 sub board with groups 1 and 4 burns only group 4. In
    // the third case group 4 is missing, so the run fails with nothing burned.
    const std::vector<Case> cases {
        { true,  false, false, 1, 4, true,  0, 4 },   // GD32 sub board: only the gd32 build
        { false, false, false, 1, 4, true,  0, 1 },
        { true,  false, false, 1, 4, false, 1, -1 },  // only the stm32 build for a GD32 board
        { false, true,  false, 2, 5, true,  0, 5 },
        { false, false, false, 2, 5, true,  0, 2 },
        { true,  true,  true,  1, 4, true,  0, 1 },   // no model named: STM32 boards
    };

    for (const auto& c : cases)
    {
        unit = std::make_unique<SimulatedUsbUpdateUnit>();
        unit->subBoardGD32 = c.subGD32;
        unit->keybedGD32 = c.keyGD32;
        burnContext().noModelReported = c.noModel;
        progress.clear();

        // Fields are tag, flash address, chip group, data pointer and size.
        std::vector<PartToBurn> parts { { "", 0x08010000, c.firstGroup, stm.data(), stm.size() } };
        if (c.bothBuilds)
            parts.push_back ({ "", 0x08020000, c.secondGroup, gd.data(), gd.size() });

        UsbBurnEngine engine;
        EXPECT_EQ (engine.burnParts (parts, 4, recorder()), c.result);

        if (c.burned == c.firstGroup)
        {
            EXPECT_EQ (unit->flash[0x08010000], stm);
            EXPECT_EQ (unit->flash.count (0x08020000), 0u);
        }
        else if (c.burned == c.secondGroup)
        {
            EXPECT_EQ (unit->flash.count (0x08010000), 0u);
            EXPECT_EQ (unit->flash[0x08020000], gd);
            // The passed-over build is still reported as done, with "100" as its second progress
            // text.
            EXPECT_EQ (progress[1], "100");   // the passed-over build
        }
        else
        {
            EXPECT_TRUE (unit->flash.empty());
        }

        // burnContext is shared across iterations, so the flag is cleared before the next case.
        burnContext().noModelReported = false;
    }
}

TEST_F (UsbBurnEngineTest, TotalChecksumEchoes)
{
    const auto data = firmwarefiles::seededBytes (7, 3000);

    // The unit is not replaced between these runs, so flash and log carry over; the log is cleared
    // before the last run, which counts data packets.
    unit->echoGroupTwoAlternative = true;
    EXPECT_EQ (burn (0x08002800, data, 2), 0);

    unit->echoGroupTwoAlternative = false;
    unit->wrongChecksumEcho = true;
    EXPECT_EQ (burn (0x08002800, data, 2), 1);
    EXPECT_TRUE (diagnostics.contains ("Total checksum error."));
    EXPECT_EQ (unit->commands().back(), 3);

    unit->wrongChecksumEcho = false;
    unit->wrongAddressEcho = true;
    unit->log.clear();
    EXPECT_EQ (burn (0x08002800, data, 2), 1);
    // A wrong address echo fails the part before any data packet is sent.
    EXPECT_EQ (unit->count (1), 0);
    EXPECT_EQ (unit->commands().back(), 3);
}

TEST_F (UsbBurnEngineTest, PackageFrameAndAnEmptyPackage)
{
    UsbBurnEngine engine;
    // Even with no parts, the package frame is closed with 8 and a bye.
    EXPECT_EQ (engine.burnParts ({}, 4, recorder()), 0);
    EXPECT_EQ (unit->commands(), (std::vector<int> { 8, 3 }));

    unit->log.clear();
    const auto a = firmwarefiles::seededBytes (8, 100), b = firmwarefiles::seededBytes (9, 700);
    const std::vector<PartToBurn> parts { { "", 0x40020000, 0, a.data(), a.size() },
                                          { "TAG-1.2", 0x47E00000, 0, b.data(), b.size() } };
    EXPECT_EQ (engine.burnParts (parts, 4, recorder()), 0);

    const auto sent = unit->commands();
    ASSERT_GE (sent.size(), 4u);
    // The run opens with 7, then 9 carrying the tag. Here the tag is taken from the second part,
    // the only one that has one.
    EXPECT_EQ (sent[0], 7);
    EXPECT_EQ (sent[1], 9);
    EXPECT_EQ (unit->log[1].payload, Bytes ({ 'T', 'A', 'G', '-', '1', '.', '2' }));
    EXPECT_EQ (sent[sent.size() - 2], 8);
    EXPECT_EQ (sent.back(), 3);
    EXPECT_EQ (unit->flash[0x40020000], a);
    EXPECT_EQ (unit->flash[0x47E00000], b);
    // The part index counts from zero, so the last of two parts is 1.
    EXPECT_EQ (burnContext().partCount, 2);
    EXPECT_EQ (burnContext().currentPartIndex, 1);
}

TEST_F (UsbBurnEngineTest, WholePackagesOfBothLines)
{
    struct Layout { std::uint32_t address; int group; std::size_t size; };
    const std::vector<Layout> layout {
        { 0x40020000, 0, 5000 }, { 0x08010000, 1, 900 }, { 0x08010000 + 0x100000, 4, 900 },
        { 0x08002800, 2, 1500 }, { 0x08002800 + 0x10000, 5, 1500 }, { 0x00000000, 6, 1300 },
        { 0x08020000, 7, 800 }, { 0x00100000, 7, 800 }, { 0x47CC0000, 3, 2100 } };

    // Every layout is burned on both lines in both reply modes; the model argument is 5 for the
    // second line and 2 otherwise.
    for (const bool secondLine : { false, true })
        for (const std::uint8_t mode : { 1, 2 })
        {
            unit = std::make_unique<SimulatedUsbUpdateUnit>();
            unit->secondLine = secondLine;
            unit->replyMode = mode;

            std::vector<Bytes> images;
            std::vector<PartToBurn> parts;
            for (size_t i = 0; i < layout.size(); ++i)
                images.push_back (firmwarefiles::seededBytes ((juce::int64) (100 + i), layout[i].size));
            for (size_t i = 0; i < layout.size(); ++i)
                parts.push_back ({ i == 0 ? "PKG" : "", layout[i].address, layout[i].group, images[i].data(), images[i].size() });

            UsbBurnEngine engine;
            ASSERT_EQ (engine.burnParts (parts, secondLine ? 5 : 2, recorder()), 0) << "second line " << secondLine;

            for (size_t i = 0; i < layout.size(); ++i)
            {
                // Groups 4 and 5 are passed over on these defaults because the simulator's boards
                // are STM32 unless a GD32 flag is set.
                const bool skipped = layout[i].group == 4 || layout[i].group == 5;   // STM32 boards
                if (skipped)
                    EXPECT_EQ (unit->flash.count (layout[i].address), 0u);
                else
                    EXPECT_EQ (unit->flash[layout[i].address], images[i]) << "part " << i;
            }

            std::vector<std::uint8_t> expectedBits;
            for (const auto& part : layout)
                if (part.group != 4 && part.group != 5)
                    expectedBits.push_back (UsbBurnEngine::groupBits (part.group, secondLine));
            EXPECT_EQ (unit->dataBitsPerPart, expectedBits);
        }
}

TEST_F (UsbBurnEngineTest, InjectedFaultsEndTheRunWithinItsBound)
{
    const auto a = firmwarefiles::seededBytes (10, 1200), b = firmwarefiles::seededBytes (11, 1200);
    const std::vector<PartToBurn> parts { { "", 0x40020000, 0, a.data(), a.size() },
                                          { "", 0x47E00000, 0, b.data(), b.size() } };

    // Packets of a run: start 1, then per part probe, hello, address, 3 chunks, terminator, checksum, bye (9).
    struct Case { const char* name; std::function<void (SimulatedUsbUpdateUnit&)> inject; int thrown; bool firstWhole; };
    const std::vector<Case> cases {
        { "short reply to a chunk", [] (auto& u) { u.shortReplyAt = 5; }, 0, false },
        { "no reply to a chunk", [] (auto& u) { u.noReplyAt = 6; }, 0, false },
        { "no reply to the checksum", [] (auto& u) { u.noReplyAt = 9; }, 0, true },
        { "silent after the hello", [] (auto& u) { u.silentFrom = 4; }, 0, false },
        { "silent second part", [] (auto& u) { u.silentFrom = 11; }, 0, true },
        { "write error", [] (auto& u) { u.writeErrorAt = 6; }, 2, false },
        { "read error", [] (auto& u) { u.readErrorAt = 7; }, 1, false },
        { "vanished", [] (auto& u) { u.vanishAt = 5; }, 2, false },
        { "no reply to the probe", [] (auto& u) { u.junkProbeReply = true; u.noReplyAt = 2; }, 0, false },
    };

    // Write errors and vanishing throw int 2 and read errors throw 1; every other fault returns 1.
    for (const auto& c : cases)
    {
        unit = std::make_unique<SimulatedUsbUpdateUnit>();
        c.inject (*unit);

        UsbBurnEngine engine;
        int result = -1, thrown = 0;

        try
        {
            result = engine.burnParts (parts, 4, recorder());
        }
        catch (int code)
        {
            thrown = code;
        }

        // Closing here keeps TearDown's claimed check valid whichever way the run ended.
        engine.device.close();
        EXPECT_EQ (thrown, c.thrown) << c.name;

        if (thrown == 0)
        {
            EXPECT_EQ (result, 1) << c.name;
        }

        // Whatever the unit holds, the run failed; the second part was never begun.
        EXPECT_EQ (unit->flash[0x40020000] == a, c.firstWhole) << c.name;
        EXPECT_EQ (unit->flash.count (0x47E00000) != 0 && unit->flash[0x47E00000] == b, false) << c.name;
    }
}

TEST_F (UsbBurnEngineTest, BurnsLoadedPackagesOfEveryModel)
{
    struct Case { std::array<juce::uint8, 3> tail; int model; std::vector<std::string> names; bool gd32SubBoard; };
    const std::vector<Case> cases {
        { { 0, 'P', 'V' }, 1, { "K9 code", "stm32 code", "gd32 code", "stm32F030 code", "gd32F330 code", "K9 system" }, false },
        { { 0, 'B', 'V' }, 2, { "K9 code", "K9 voice", "FPGA", "K9 patch" }, false },
        { { 0, '2', 'C' }, 3, { "K9_2c patch", "K9_2c system", "K9_2c selfcheck" }, false },
        { { 0, '5', 'Z' }, 4, { "Z-K9_s bootloader", "K9_s code", "K9_5z patch", "K9_5z upper patch" }, false },
        { { 'D', '2', '7' }, 5, { "GD1 code", "GD2 spi flash wave", "GD2 spi flash boot", "K9_5z multi patch" }, true },
    };

    for (const auto& c : cases)
    {
        unit = std::make_unique<SimulatedUsbUpdateUnit>();
        // Models 5 and up use the second line, whose sub board is GD32 in the only such case.
        unit->secondLine = c.model >= 5;
        unit->subBoardGD32 = c.gd32SubBoard;

        firmwarefiles::PackageBuilder builder;
        builder.tail = c.tail;
        builder.seed = c.model;
        for (size_t i = 0; i < c.names.size(); ++i)
            builder.addPart (c.names[i], 1500 + 700 * i, i == 1 ? "V1.5.6" : "");

        const auto file = builder.build();
        DatFileTarqa package;
        ASSERT_EQ (package.load (std::make_shared<juce::MemoryInputStream> (file.data(), file.size(), true)), 0);
        // The three tail bytes must make the loader report the case's model.
        ASSERT_EQ (package.model, c.model);

        UsbBurnEngine engine;
        ASSERT_EQ (engine.burnPackage (package, recorder()), 0) << "model " << c.model;

        for (const auto& part : builder.parts)
        {
            const auto target = flashTargetFor (part.name);
            // The build for the other chip is group 1 on a GD32 sub board and group 4 otherwise.
            // Group 5 is always passed over because no keybed here is GD32.
            const bool wrongBuild = target.chipGroup == (c.gd32SubBoard ? 1 : 4) || target.chipGroup == 5;

            if (wrongBuild)
                EXPECT_EQ (unit->flash.count (target.flashAddress) != 0 && unit->flash[target.flashAddress] == part.data, false) << part.name;
            else
                EXPECT_EQ (unit->flash[target.flashAddress], part.data) << part.name;
        }

        const auto sent = unit->commands();
        EXPECT_EQ (sent[0], 7);
        EXPECT_EQ (sent[1], 9);
        // The 9 packet carries the version given to the part at index 1.
        EXPECT_EQ (unit->log[1].payload, Bytes ({ 'V', '1', '.', '5', '.', '6' }));
        EXPECT_EQ (sent[sent.size() - 2], 8);
        // Every device the engine opened was closed again.
        EXPECT_EQ (unit->opens, unit->closes);
    }
}
