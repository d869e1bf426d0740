#include "LinkBench.h"
#include "link/protocol/ResponseMessages.h"
#include "link/transport/JuceMidiBackend.h"
#include "sim/InProcessInstrumentLink.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using Bytes = std::vector<uint8_t>;

/** The ALSA sequencer, which JUCE's MIDI ports go through, needs the
    snd-seq kernel module's /dev/snd/seq; no sound card is needed. */
bool hasAlsaSequencer()
{
    const int fd = ::open ("/dev/snd/seq", O_RDWR | O_CLOEXEC);

    if (fd < 0)
        return false;

    ::close (fd);
    return true;
}

constexpr const char* noSequencer = "no ALSA sequencer here: /dev/snd/seq is missing (the snd-seq kernel module is "
                                    "not loaded, or the container was not given /dev/snd), so the system's MIDI "
                                    "ports cannot be tried";

int indexOf (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return i;

    return -1;
}

/** The simulated instrument behind two virtual ALSA ports of this process,
    made without any sound card: what the program sends to "ORVEK test unit
    in" reaches the instrument, and its frames come out of "ORVEK test unit
    out". */
class VirtualMidiUnit : private juce::MidiInputCallback
{
public:
    explicit VirtualMidiUnit (InProcessInstrumentLink& simulated) : unit (simulated)
    {
        toUnit = juce::MidiInput::createNewDevice ("ORVEK test unit in", this);
        fromUnit = juce::MidiOutput::createNewDevice ("ORVEK test unit out");

        if (toUnit != nullptr)
            toUnit->start();

        unit.setReceiver ([this] (const Bytes& frame)
        {
            if (fromUnit != nullptr)
                fromUnit->sendMessageNow (juce::MidiMessage (frame.data(), (int) frame.size()));
        });
    }

    ~VirtualMidiUnit() override
    {
        unit.setReceiver (nullptr);

        if (toUnit != nullptr)
            toUnit->stop();
    }

    bool exists() const     { return toUnit != nullptr && fromUnit != nullptr; }

private:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        unit.sendToDevice (message.getRawData(), (std::size_t) message.getRawDataSize());
    }

    InProcessInstrumentLink& unit;
    std::unique_ptr<juce::MidiInput> toUnit;
    std::unique_ptr<juce::MidiOutput> fromUnit;
};

struct IgnoringCallback : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
};

// The program's link on the system's MIDI ports (JuceMidiBackend), whose
// other ends are the simulated instrument's virtual ports.
class LinkOverAlsa : public ::testing::Test, protected LinkSurroundings
{
protected:
    void SetUp() override
    {
        if (! hasAlsaSequencer())
            GTEST_SKIP() << noSequencer;

        unit.withInstrument ([] (SimulatedInstrument& u) { u.setModel (3); u.fillWithTestContent(); });
        virtualUnit = std::make_unique<VirtualMidiUnit> (unit);
        ASSERT_TRUE (virtualUnit->exists());

        link = makeMidiLink (midi);
    }

    void TearDown() override
    {
        link = nullptr;
        virtualUnit = nullptr;
    }

    std::shared_ptr<JuceMidiBackend> midi = std::make_shared<JuceMidiBackend>();
    InProcessInstrumentLink unit { 3 };
    std::unique_ptr<VirtualMidiUnit> virtualUnit;
    std::unique_ptr<MidiDeviceBase> link;
};
}

TEST (JuceMidiBackend, OpensNoPortThatIsNotListed)
{
    JuceMidiBackend midi;
    IgnoringCallback callback;

    EXPECT_EQ (midi.openInput ({}, &callback), nullptr);
    EXPECT_EQ (midi.openOutput ({}), nullptr);
    EXPECT_EQ (midi.openInput ("999-999", &callback), nullptr);
    EXPECT_EQ (midi.openOutput ("999-999"), nullptr);

    // What the program meets on a machine without the sequencer: no ports.
    if (! hasAlsaSequencer())
    {
        EXPECT_TRUE (midi.getInputDevices().isEmpty());
        EXPECT_TRUE (midi.getOutputDevices().isEmpty());
    }
}

TEST_F (LinkOverAlsa, ConnectsReadsAndWritesThroughTheSystemsMidiPorts)
{
    const auto input = indexOf (midi->getInputDevices(), "ORVEK test unit out");
    const auto output = indexOf (midi->getOutputDevices(), "ORVEK test unit in");
    ASSERT_GE (input, 0);
    ASSERT_GE (output, 0);

    ASSERT_TRUE (link->connectMidi (input, output));
    ASSERT_TRUE (runUntil ([&] { return ! responsesOf<RespGetHardwareVer>().empty(); }));
    EXPECT_EQ (responsesOf<RespGetHardwareVer>().back()->model, 3);
    EXPECT_EQ (link->getMidiOutputName(), "ORVEK test unit in");
    EXPECT_TRUE (link->isDevicePresent());

    // A patch written and read back: several slices each way, as ALSA events.
    writeAndReadBackPatch (unit, "Through ALSA", [this] (const std::function<bool()>& condition) { return runUntil (condition); });
    if (HasFatalFailure())
        return;

    link->closePorts();
    EXPECT_FALSE (link->isDevicePresent());
}
