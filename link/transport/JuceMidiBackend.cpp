/*
 * Puts JUCE's MIDI device classes behind the MidiBackend interface. Device lists come straight
 * from JUCE, and each opened device is wrapped in a JuceInput or JuceOutput that owns it and
 * forwards every call. Opening returns null both for an empty identifier and when JUCE cannot open
 * the device, so callers test a single result.
 */
#include "link/transport/JuceMidiBackend.h"

namespace
{
// Owns the JUCE input, so destroying the wrapper closes the device; the callback given at opening
// receives messages between start() and stop().
class JuceInput final : public MidiBackend::Input
{
public:
    explicit JuceInput (std::unique_ptr<juce::MidiInput> in) : device (std::move (in)) {}

    void start() override                   { device->start(); }
    void stop() override                    { device->stop(); }
    juce::String getName() const override   { return device->getName(); }

private:
    std::unique_ptr<juce::MidiInput> device;
};

// Owns the JUCE output and forwards immediate sends and clears of the pending queue.
class JuceOutput final : public MidiBackend::Output
{
public:
    explicit JuceOutput (std::unique_ptr<juce::MidiOutput> out) : device (std::move (out)) {}

    juce::String getName() const override                       { return device->getName(); }
    void sendMessageNow (const juce::MidiMessage& message) override { device->sendMessageNow (message); }
    void clearAllPendingMessages() override                     { device->clearAllPendingMessages(); }

private:
    std::unique_ptr<juce::MidiOutput> device;
};
}

juce::Array<juce::MidiDeviceInfo> JuceMidiBackend::getInputDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiBackend::getOutputDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiBackend::Input> JuceMidiBackend::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    // An empty identifier is refused before JUCE is asked, as the MidiBackend contract states.
    if (identifier.isEmpty())
        return nullptr;

    auto device = juce::MidiInput::openDevice (identifier, callback);
    if (device == nullptr)
        return nullptr;

    return std::make_unique<JuceInput> (std::move (device));
}

std::unique_ptr<MidiBackend::Output> JuceMidiBackend::openOutput (const juce::String& identifier)
{
    if (identifier.isEmpty())
        return nullptr;

    auto device = juce::MidiOutput::openDevice (identifier);
    if (device == nullptr)
        return nullptr;

    return std::make_unique<JuceOutput> (std::move (device));
}
