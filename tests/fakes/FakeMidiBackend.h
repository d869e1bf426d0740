#pragma once

#include "link/transport/MidiBackend.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

/** MIDI ports without ALSA: device lists a test sets, opens that fail on
    request, an output that hands each message to a test's function and an
    input the test feeds as the MIDI input thread would. */
class FakeMidiBackend final : public MidiBackend
{
public:
    /** Device names in list order; the identifiers are made from them. */
    void setInputs (juce::StringArray names);
    void setOutputs (juce::StringArray names);

    /** Opening the device of this name fails from now on. */
    void failToOpen (const juce::String& name);

    /** Receives each message the open output sends, on the sender's thread. */
    void setSendHandler (std::function<void (const juce::MidiMessage&)> handler);

    /** Feeds bytes to the open, started input's callback, as one message; false
        when no input listens. Any thread. */
    bool deliver (const std::vector<uint8_t>& bytes);

    bool isInputOpen() const;
    bool isOutputOpen() const;

    /** The most senders that were inside sendMessageNow at once. */
    int getMostConcurrentSends() const noexcept { return mostConcurrentSends.load(); }

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<Input> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    std::unique_ptr<Output> openOutput (const juce::String& identifier) override;

private:
    class FakeInput;
    class FakeOutput;

    juce::String nameOf (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier) const;

    mutable std::mutex lock;   // lists, failures, handler
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    std::set<juce::String> failing;
    std::function<void (const juce::MidiMessage&)> sendHandler;

    mutable std::mutex inputLock;   // held while the callback runs, as a real input stops only between messages
    FakeInput* openInputPort = nullptr;
    std::atomic<int> openOutputs { 0 };

    std::atomic<int> sendsInside { 0 };
    std::atomic<int> mostConcurrentSends { 0 };
};
