#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

/** The MIDI ports as the instrument link uses them: the device lists, and
    opening a port by its identifier. JuceMidiBackend is the system's (ALSA
    through JUCE); tests put a fake in its place, with the simulated instrument
    behind its ports. */
class MidiBackend
{
public:
    /** An open input; its callback gets every message until stop() or deletion. */
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
        virtual juce::String getName() const = 0;
    };

    /** An open output. */
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual juce::String getName() const = 0;
        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
        /** Drops messages scheduled for later sending. */
        virtual void clearAllPendingMessages() = 0;
    };

    virtual ~MidiBackend() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getInputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getOutputDevices() = 0;

    /** Null when the device cannot be opened (an empty identifier never opens). */
    virtual std::unique_ptr<Input> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<Output> openOutput (const juce::String& identifier) = 0;
};
