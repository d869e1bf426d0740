/*
 * Implements a MIDI backend fake: the test sets the device lists, outputs record how many sends
 * overlap, and the test feeds the open input with deliver. lock guards the device lists, the names
 * set to fail and the send handler. inputLock guards the open input pointer and its started flag,
 * so deliver cannot run while that port is being stopped or destroyed. Only the most recently
 * opened input is tracked, and an atomic count of live outputs backs isOutputOpen.
 */
#include "FakeMidiBackend.h"

#include <chrono>
#include <thread>

class FakeMidiBackend::FakeInput final : public MidiBackend::Input
{
public:
    FakeInput (FakeMidiBackend& b, juce::String n, juce::MidiInputCallback* c) : backend (b), name (std::move (n)), callback (c) {}

    // Clears the pointer only if it still names this port, since a later openInput may already
    // have replaced it.
    ~FakeInput() override
    {
        const std::lock_guard<std::mutex> guard (backend.inputLock);
        if (backend.openInputPort == this)
            backend.openInputPort = nullptr;
    }

    // Taken under inputLock because deliver reads started under the same lock.
    void start() override
    {
        const std::lock_guard<std::mutex> guard (backend.inputLock);
        started = true;
    }

    void stop() override
    {
        const std::lock_guard<std::mutex> guard (backend.inputLock);
        started = false;
    }

    juce::String getName() const override { return name; }

    FakeMidiBackend& backend;
    juce::String name;
    juce::MidiInputCallback* callback;
    bool started = false;
};

class FakeMidiBackend::FakeOutput final : public MidiBackend::Output
{
public:
    // The count rises with each output made and falls when it is destroyed, so isOutputOpen is
    // true while any output exists.
    FakeOutput (FakeMidiBackend& b, juce::String n) : backend (b), name (std::move (n)) { ++backend.openOutputs; }
    ~FakeOutput() override { --backend.openOutputs; }

    juce::String getName() const override { return name; }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        // Raises the recorded maximum with a compare-and-swap loop; on failure most is reloaded,
        // and the loop ends once the stored maximum is at least inside. Two overlapping senders
        // give inside 2, which replaces a maximum of 1.
        const auto inside = ++backend.sendsInside;
        auto most = backend.mostConcurrentSends.load();
        while (inside > most && ! backend.mostConcurrentSends.compare_exchange_weak (most, inside)) {}

        // Long enough for an unserialised second sender to overlap.
        std::this_thread::sleep_for (std::chrono::microseconds (50));

        // The handler is copied under the lock and called after it is released, so a handler that
        // calls setSendHandler does not lock the non-recursive mutex twice.
        std::function<void (const juce::MidiMessage&)> handler;
        {
            const std::lock_guard<std::mutex> guard (backend.lock);
            handler = backend.sendHandler;
        }
        if (handler)
            handler (message);

        --backend.sendsInside;
    }

    void clearAllPendingMessages() override {}

    FakeMidiBackend& backend;
    juce::String name;
};

namespace
{
// Identifiers join kind, index and name, such as "in0:Synth", so two devices with the same name
// still get distinct identifiers.
juce::Array<juce::MidiDeviceInfo> devicesNamed (const juce::StringArray& names, const juce::String& kind)
{
    juce::Array<juce::MidiDeviceInfo> devices;
    for (int i = 0; i < names.size(); ++i)
        devices.add ({ names[i], kind + juce::String (i) + ":" + names[i] });
    return devices;
}
}

void FakeMidiBackend::setInputs (juce::StringArray names)
{
    const std::lock_guard<std::mutex> guard (lock);
    inputs = devicesNamed (names, "in");
}

void FakeMidiBackend::setOutputs (juce::StringArray names)
{
    const std::lock_guard<std::mutex> guard (lock);
    outputs = devicesNamed (names, "out");
}

// The name stays listed by the device getters, but nameOf skips it, so opening it returns null.
void FakeMidiBackend::failToOpen (const juce::String& name)
{
    const std::lock_guard<std::mutex> guard (lock);
    failing.insert (name);
}

void FakeMidiBackend::setSendHandler (std::function<void (const juce::MidiMessage&)> handler)
{
    const std::lock_guard<std::mutex> guard (lock);
    sendHandler = std::move (handler);
}

// Returns false when no input is open, when it is not started, or when the bytes are empty;
// otherwise the bytes go to the port's callback as one message with no source.
bool FakeMidiBackend::deliver (const std::vector<uint8_t>& bytes)
{
    const std::lock_guard<std::mutex> guard (inputLock);
    if (openInputPort == nullptr || ! openInputPort->started || bytes.empty())
        return false;

    openInputPort->callback->handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes.data(), (int) bytes.size()));
    return true;
}

bool FakeMidiBackend::isInputOpen() const
{
    const std::lock_guard<std::mutex> guard (inputLock);
    return openInputPort != nullptr;
}

bool FakeMidiBackend::isOutputOpen() const
{
    return openOutputs.load() > 0;
}

juce::Array<juce::MidiDeviceInfo> FakeMidiBackend::getInputDevices()
{
    const std::lock_guard<std::mutex> guard (lock);
    return inputs;
}

juce::Array<juce::MidiDeviceInfo> FakeMidiBackend::getOutputDevices()
{
    const std::lock_guard<std::mutex> guard (lock);
    return outputs;
}

// Callers hold lock, since this reads failing. An empty identifier never matches, so its open
// fails.
juce::String FakeMidiBackend::nameOf (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier) const
{
    for (const auto& device : devices)
        if (device.identifier == identifier && identifier.isNotEmpty() && failing.count (device.name) == 0)
            return device.name;

    return {};
}

// The name is looked up under lock and the port registered under inputLock; the two locks are
// never held at the same time.
std::unique_ptr<MidiBackend::Input> FakeMidiBackend::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    juce::String name;
    {
        const std::lock_guard<std::mutex> guard (lock);
        name = nameOf (inputs, identifier);
    }
    if (name.isEmpty())
        return nullptr;

    auto in = std::make_unique<FakeInput> (*this, name, callback);
    const std::lock_guard<std::mutex> guard (inputLock);
    openInputPort = in.get();
    return in;
}

// The whole open runs under lock; the output's constructor touches only the atomic count.
std::unique_ptr<MidiBackend::Output> FakeMidiBackend::openOutput (const juce::String& identifier)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto name = nameOf (outputs, identifier);
    if (name.isEmpty())
        return nullptr;

    return std::make_unique<FakeOutput> (*this, name);
}
