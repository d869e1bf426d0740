#pragma once

#include "link/transport/CDCReadThreadJob.h"
#include "link/protocol/HardwareVersionRecord.h"
#include "link/transport/MidiBackend.h"
#include "link/transport/ReceiveSilence.h"
#include "link/dispatch/SysExTransport.h"
#include "platform/CdcPortInfo.h"
#include "platform/SerialPort.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class SysExMessageQueue;

/** The one link between the program and a connected instrument: a pair of
    MIDI ports (Tarqatrone line, transport 0) or the instrument's USB serial
    port (Mordatrone line, transport 1). It opens and closes them, tells
    whether the instrument is still there, writes the request queue's frames
    and hands it the frames that arrive.

    Frames arrive on two threads: the MIDI input's callback, and the "CDC" read
    job on the link's pool, which reads the serial port for the link's whole
    life. Both hand the frame text to the queue and note the receive time.

    Threads: construction, destruction, opening, closing, connecting and the
    presence check on the message thread. sendToDevice may be called from any
    thread; frames never interleave on the wire. */
class MidiDeviceBase : public juce::MidiInputCallback,
                       public SysExTransport
{
public:
    /** What the link works with; anything left empty is the system's own. */
    struct Options
    {
        std::shared_ptr<SerialPort> port;    // SerialPortTermios when null
        std::shared_ptr<MidiBackend> midi;   // JUCE's MIDI devices when null
        SysExMessageQueue* queue = nullptr;  // the program's queue when null; must outlive the link
        ReceiveSilence::Clock clock;         // monotonic milliseconds when empty
    };

    static constexpr int midiTransport = 0;
    static constexpr int serialTransport = 1;

    /** Over MIDI a frame's text fills at most this much (the text buffer of
        8192 bytes less its NUL); longer frames are dropped. */
    static constexpr std::size_t maxMidiTextBytes = 8191;

    MidiDeviceBase();
    explicit MidiDeviceBase (Options options);
    ~MidiDeviceBase() override;

    /** 0 MIDI ports, 1 serial port. A change closes both. */
    void setTransport (int newTransport);
    int getTransport() const noexcept                 { return transport.load(); }

    /** Opens the MIDI ports at these places of the device lists (outside a
        list: nothing). Reports a missing port on the status line. */
    void openMidiPorts (int inputIndex, int outputIndex);

    /** Opens the ports and, when the output is there, asks the unit for its
        model. True means asked, not answered. */
    bool connectMidi (int inputIndex, int outputIndex);

    /** Opens the serial port of this record and asks the unit for its model.
        False when the port does not open: then no connection stands. */
    bool connectCdc (CdcPortInfo portInfo);

    /** Why the last connectCdc could not open its port (code none when it
        opened), for telling the user what keeps a found unit out. */
    const PlatformError& getSerialOpenFailure() const noexcept { return serialOpenFailure; }

    /** Closes both transports, whatever the current one. */
    void closePorts();

    /** Ports open: both MIDI ports (transport 0) or a serial connection (1). */
    bool isOpen() const;

    /** The open ports' device is still listed by the system. */
    bool isDevicePresent();

    /** The open output's device name, else empty. */
    juce::String getMidiOutputName() const;

    /** The open input's device name, else empty. */
    juce::String getMidiInputName() const;

    /** The names of the MIDI devices there now, in the system's order. */
    juce::StringArray getMidiInputNames();
    juce::StringArray getMidiOutputNames();

    /** Opens the MIDI ports saved in the settings (exact names, first match)
        and asks for the model; false, silently, when a name is not saved or
        not there. Message thread. */
    bool reconnectLastPorts();

    /** The record of the connected serial port, or null. */
    const CdcPortInfo* getConnectedPort() const noexcept { return connectedPort.get(); }

    SysExMessageQueue& getQueue() const noexcept     { return queue; }

    /** Moves on whenever the serial connection is closed or reopened. */
    uint32_t getSerialConnection() const noexcept    { return serialConnection.load(); }

    // SysExTransport
    int sendToDevice (const uint8_t* frame, std::size_t length) override;
    bool isReceiveSilent() override;

    // juce::MidiInputCallback: called on the MIDI input's thread.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

private:
    void serialFrameReceived (const uint8_t* frame, std::size_t length);
    void serialDeviceGone (const PlatformError& error, uint32_t connection);
    void noteFrameReceived();
    void clearRequestsAndQueue();

    std::atomic<int> transport { midiTransport };
    std::shared_ptr<MidiBackend> midi;
    SysExMessageQueue& queue;
    ReceiveSilence::Clock clock;

    std::mutex sendLock;                    // one MIDI send at a time; guards output
    std::unique_ptr<MidiBackend::Output> output;
    std::unique_ptr<MidiBackend::Input> input;

    std::shared_ptr<SerialPort> port;
    std::unique_ptr<CdcPortInfo> connectedPort;
    PlatformError serialOpenFailure;        // message thread, like connectCdc
    std::atomic<uint32_t> serialConnection { 0 };

    std::unique_ptr<CDCReadThreadJob> readJob;
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiDeviceBase)
    JUCE_DECLARE_NON_COPYABLE (MidiDeviceBase)
};

/** The program's link, set by the main editor after it built it; null before
    and after. Read from any thread. */
extern std::atomic<MidiDeviceBase*> g_midiDevice;

/** Model of the connected unit: -1 none, 1 to 6. Written only by
    setConnectedDevice. */
extern std::atomic<int> g_connectedDeviceType;

/** When the last frame arrived, in monotonic milliseconds (the link's clock).
    Written by both receiving threads, read by the queue's timer. */
extern std::atomic<int64_t> g_lastReceiveTime;

/** Writes one complete frame through the program's link: the bytes written,
    0 when there is no link or nothing is open, -1 on failure. Any thread. */
int sendToDevice (const juce::MidiMessage& frame);

/** Drops the connection and every pending request: closes a running progress
    window, empties the dispatcher and the queue, closes the ports and records
    that no unit is connected. Message thread. */
void disconnectAndReset();

/** Records the connected model in g_connectedDeviceType and tells the editor's
    displays. Message thread. */
void setConnectedDevice (HardwareVersionRecord record);

/** Models that have multi banks; -1 (none) counts as having them. */
bool deviceHasMultiBanks (int deviceType);

/** True when more than 5000 ms have passed since the last frame arrived. */
bool isReceiveSilent();
