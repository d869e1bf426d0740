#include "LinkBench.h"
#include "link/protocol/ResponseMessages.h"
#include "fakes/FakeMidiBackend.h"
#include "sim/InProcessInstrumentLink.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
using Bytes = std::vector<uint8_t>;

// The program's link on MIDI ports whose other end is the simulated
// instrument (a Tarqatrone Corvelle) on its own thread, standing in for the
// ALSA sequencer this machine does not have.
class LinkOverMidi : public ::testing::Test, protected LinkSurroundings
{
protected:
    LinkOverMidi()
    {
        midi->setInputs ({ "Through", "TARQATRONE" });
        midi->setOutputs ({ "Through", "TARQATRONE" });
        midi->setSendHandler ([this] (const juce::MidiMessage& message)
        {
            unit.sendToDevice (message.getRawData(), (std::size_t) message.getRawDataSize());
        });
        unit.setReceiver ([this] (const Bytes& frame) { midi->deliver (frame); });
        unit.withInstrument ([] (SimulatedInstrument& u) { u.setModel (3); u.fillWithTestContent(); });

        link = makeMidiLink (midi);
    }

    ~LinkOverMidi() override
    {
        unit.setReceiver (nullptr);
        link = nullptr;
    }

    /** Ticks without waiting: the instrument answers between ticks. */
    bool runUntil (const std::function<bool()>& condition)
    {
        std::size_t framesSeen = 0;
        return LinkSurroundings::runUntil (condition, 10000, [&]
        {
            const auto sent = unit.framesFromProgram().size();
            if (sent != framesSeen)
            {
                framesSeen = sent;
                unit.waitForIdle();
            }
        });
    }

    std::shared_ptr<FakeMidiBackend> midi = std::make_shared<FakeMidiBackend>();
    InProcessInstrumentLink unit { 3 };
    std::unique_ptr<MidiDeviceBase> link;
};
}

TEST_F (LinkOverMidi, ConnectsReadsAndWritesThroughSlicesOf128)
{
    ASSERT_TRUE (link->connectMidi (1, 1));
    ASSERT_TRUE (runUntil ([&] { return ! responsesOf<RespGetHardwareVer>().empty(); }));
    EXPECT_EQ (responsesOf<RespGetHardwareVer>().back()->model, 3);
    EXPECT_EQ (link->getMidiOutputName(), "TARQATRONE");
    EXPECT_FALSE (isReceiveSilent());

    // A patch written and read back travels in slices of 128 both ways.
    writeAndReadBackPatch (unit, "Through MIDI", [this] (const std::function<bool()>& condition) { return runUntil (condition); });
    if (HasFatalFailure())
        return;

    for (const auto& frame : unit.framesFromProgram())
        EXPECT_LE (frame.size(), 7u + (4 + 4 + 128 + 2) / 3 * 4) << "no frame beyond one slice of 128";

    link->closePorts();
    EXPECT_FALSE (midi->isInputOpen());
    EXPECT_FALSE (midi->isOutputOpen());
}
