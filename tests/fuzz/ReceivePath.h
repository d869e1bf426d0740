#pragma once

#include "ReceivedBytes.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/transport/LinkClient.h"
#include "link/transport/MidiDeviceBase.h"
#include "tests/support/LineScope.h"

#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

// The program's receive paths for bytes from the instrument, over ports that
// deliver the pieces of a receive target's input (ReceivedBytes.h): the
// link's MIDI input callback, fed by JUCE's MIDI byte concatenator as the
// ALSA input thread feeds it, and the link's "CDC" job, which reads the
// serial port on the link's own thread and cuts the stream into frames.
// Behind them the request queue decodes, joins and parses what arrives.
namespace receivepath
{
using receivedbytes::Bytes;

/** The port the link's read job reads: each piece of an input is what one
    read returns. feed() returns once the job has handled every piece and
    come back for more. */
class PieceSerialPort final : public SerialPort
{
public:
    void setPortName (const std::string& name) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        opened = false;
        portName = name;
    }

    std::string getPortName() const override
    {
        const std::lock_guard<std::mutex> guard (lock);
        return portName;
    }

    void clearPortName() override
    {
        const std::lock_guard<std::mutex> guard (lock);
        portName.clear();
    }

    bool open() override
    {
        const std::lock_guard<std::mutex> guard (lock);
        opened = ! portName.empty();
        arrived.notify_all();
        return opened;
    }

    void close() override
    {
        const std::lock_guard<std::mutex> guard (lock);
        opened = false;
    }

    bool isOpen() const override
    {
        const std::lock_guard<std::mutex> guard (lock);
        return isOpenLocked();
    }

    int read (void* buffer, int numBytes, int timeoutMs) override
    {
        std::unique_lock<std::mutex> guard (lock);

        // Back for more with nothing left: everything fed has been handled.
        if (feeding && pieces.empty())
        {
            feeding = false;
            handled.notify_all();
        }

        arrived.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                          [this] { return interrupted || (isOpenLocked() && ! pieces.empty()); });

        if (interrupted)
        {
            interrupted = false;
            return 0;
        }

        if (! isOpenLocked())
            return -1;

        if (pieces.empty() || numBytes <= 0)
            return 0;

        auto& piece = pieces.front();
        const auto count = (int) std::min (piece.size(), (size_t) numBytes);
        std::memcpy (buffer, piece.data(), (size_t) count);
        piece.erase (piece.begin(), piece.begin() + count);

        if (piece.empty())
            pieces.pop_front();

        return count;
    }

    void interruptRead() override
    {
        const std::lock_guard<std::mutex> guard (lock);
        interrupted = true;
        arrived.notify_all();
    }

    int write (const void*, int numBytes) override
    {
        return isOpen() ? numBytes : -1;
    }

    PlatformError getLastError() const override   { return {}; }

    void feed (const std::vector<Bytes>& newPieces)
    {
        if (newPieces.empty())
            return;

        std::unique_lock<std::mutex> guard (lock);
        pieces.assign (newPieces.begin(), newPieces.end());
        feeding = true;
        arrived.notify_all();
        // Bounded, so that a read job that stopped taking pieces ends the run
        // with a message instead of a hang.
        if (! handled.wait_for (guard, std::chrono::seconds (60), [this] { return ! feeding; }))
        {
            std::fprintf (stderr, "the link's read job stopped taking the pieces fed to it\n");
            std::abort();
        }
    }

private:
    bool isOpenLocked() const   { return opened && ! portName.empty(); }

    mutable std::mutex lock;
    std::condition_variable arrived, handled;
    std::string portName;
    bool opened = false, interrupted = false, feeding = false;
    std::deque<Bytes> pieces;
};

/** One MIDI port each way. The open input's callback receives what JUCE's
    ALSA input thread would make of the pieces: each piece is one decoded
    event (at most the thread's 16 KiB), pushed through its concatenator. */
class PieceMidiBackend final : public MidiBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override    { return { { portName, "in" } }; }
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override   { return { { portName, "out" } }; }

    std::unique_ptr<Input> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        if (identifier.isEmpty() || callback == nullptr)
            return nullptr;

        concatenator.reset();
        return std::make_unique<PortInput> (*this, callback);
    }

    std::unique_ptr<Output> openOutput (const juce::String& identifier) override
    {
        return identifier.isEmpty() ? nullptr : std::make_unique<PortOutput>();
    }

    void deliver (const std::vector<Bytes>& pieces)
    {
        if (listening == nullptr || ! listening->started)
            return;

        for (const auto& piece : pieces)
            for (size_t start = 0; start < piece.size(); start += eventBytes)
                concatenator.pushMidiData (piece.data() + start, (int) std::min (eventBytes, piece.size() - start), 0.0,
                                           (juce::MidiInput*) nullptr, *listening->callback);
    }

private:
    static constexpr size_t eventBytes = 16 * 1024;
    static inline const juce::String portName { "Tarqatrone" };

    struct PortInput final : Input
    {
        PortInput (PieceMidiBackend& b, juce::MidiInputCallback* c) : backend (b), callback (c) { backend.listening = this; }
        ~PortInput() override                   { backend.listening = nullptr; }
        void start() override                   { started = true; }
        void stop() override                    { started = false; }
        juce::String getName() const override   { return portName; }

        PieceMidiBackend& backend;
        juce::MidiInputCallback* callback;
        bool started = false;
    };

    struct PortOutput final : Output
    {
        juce::String getName() const override             { return portName; }
        void sendMessageNow (const juce::MidiMessage&) override {}
        void clearAllPendingMessages() override           {}
    };

    PortInput* listening = nullptr;
    juce::MidiDataConcatenator concatenator { 2048 };
};

/** The dispatcher and displays above the link, which have nothing to do here. */
struct QuietLinkClient final : LinkClient
{
    void clearRequests() override                                      {}
    void requestHardwareVersion() override                             {}
    void connectedDeviceChanged (const HardwareVersionRecord&) override {}
    TransferProgressSink* progressWindow() override                    { return nullptr; }
};

/** The program's link and a queue of its own, over those ports. Its read
    job runs on the link's thread for the object's life, as in the program. */
class ReceivePath
{
public:
    explicit ReceivePath (SysExMessageQueue::ResponsePoster poster = [] (CommRespMessage::Ptr) {})
        : queue (nullptr, std::move (poster), false)
    {
        setLinkClient (&client);

        MidiDeviceBase::Options options;
        options.port = port;
        options.midi = midi;
        options.queue = &queue;
        link = std::make_unique<MidiDeviceBase> (options);
        g_midiDevice = link.get();
    }

    ~ReceivePath()
    {
        link.reset();
        setLinkClient (nullptr);
    }

    /** One input: a connection made as the device dialog makes it (the
        queue emptied, the slice size of the transport, a half-received frame
        forgotten), requests waiting for their replies, then the input's
        pieces as they arrive, and one timer step. */
    void receive (const receivedbytes::Input& input)
    {
        selectLine (input.mordaLine);

        if (input.serial)
        {
            link->setTransport (MidiDeviceBase::serialTransport);
            link->connectCdc ({ "/dev/ttyACM0", "MRD27 (ttyACM0)", "0a67", "5023", {} });
        }
        else
        {
            link->setTransport (MidiDeviceBase::midiTransport);
            link->connectMidi (0, 0);
        }

        // The first request goes out as it is queued.
        for (const int code : waitingRequests)
            queue.PutQueue (waitingRequest (code, input.argument));

        if (input.serial)
            port->feed (input.pieces);
        else
            midi->deliver (input.pieces);

        queue.tick();
    }

    SysExMessageQueue& getQueue() noexcept   { return queue; }

    /** The codes of the requests waiting for replies, head first. */
    static constexpr int waitingRequests[] = { 4, 6, 36, 2, 24 };

    /** A waiting request: its code, the argument byte and half of it (bank
        and slot, or an index). Four bytes, which the queue keeps without a
        heap block, so an input leaves no allocation behind. */
    static SysExPayload waitingRequest (int code, uint8_t argument)
    {
        SysExPayload request (code);
        request.appendByte (argument).appendByte (argument >> 1);
        return request;
    }

private:
    QuietLinkClient client;
    std::shared_ptr<PieceSerialPort> port = std::make_shared<PieceSerialPort>();
    std::shared_ptr<PieceMidiBackend> midi = std::make_shared<PieceMidiBackend>();
    SysExMessageQueue queue;
    std::unique_ptr<MidiDeviceBase> link;

    JUCE_DECLARE_NON_COPYABLE (ReceivePath)
};
}
