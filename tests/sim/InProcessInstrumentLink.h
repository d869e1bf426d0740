#pragma once

#include "SimulatedInstrument.h"
#include "fakes/FakeMidiBackend.h"
#include "link/transport/ReceiveSilence.h"
#include "link/dispatch/SysExTransport.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class SysExMessageQueue;

/** The simulated instrument on its own thread, in the process: the path the
    MIDI ports take. Frames the program sends are queued to the instrument's
    thread, never handled on the sender's thread (the queue sends with its
    locks held). Frames the instrument sends are delivered on its thread, as a
    MIDI input thread would deliver them. */
class InProcessInstrumentLink : public SysExTransport
{
public:
    using Clock = ReceiveSilence::Clock;
    using FrameReceiver = std::function<void (const std::vector<uint8_t>& frame)>;

    explicit InProcessInstrumentLink (int model = 1, Clock clock = ReceiveSilence::monotonicMs);
    ~InProcessInstrumentLink() override;

    /** Delivers the instrument's frames to the queue as the MIDI receive path
        does: header checked, text handed to RecvFrame, receive time noted. */
    void connectTo (SysExMessageQueue& queue);
    void setReceiver (FrameReceiver receiver);

    /** Plugs the instrument in behind fake MIDI ports named as the unit's
        ("TARQATRONE", after a "Through" port): what the program sends there
        reaches the instrument, its frames come back as MIDI input. Unplug with
        setReceiver (nullptr) before the backend goes. */
    void plugInto (FakeMidiBackend& midi);

    /** Runs f with the instrument locked (state, faults). */
    template <typename Function>
    auto withInstrument (Function&& f)
    {
        const std::lock_guard<std::mutex> guard (instrumentLock);
        return f (instrument);
    }

    /** Waits until everything sent has been handled and every reply that is
        due has been delivered; false on time-out. */
    bool waitForIdle (int timeoutMs = 5000);

    /** The frames the program sent, in order. */
    std::vector<std::vector<uint8_t>> framesFromProgram() const;

    int sendToDevice (const uint8_t* frame, std::size_t length) override;
    bool isReceiveSilent() override { return silence.isSilent(); }

    ReceiveSilence silence;

private:
    void run();
    bool hasDueOutput();

    Clock clock;
    mutable std::mutex instrumentLock;
    SimulatedInstrument instrument;

    mutable std::mutex inboxLock;
    std::condition_variable wake, idle;
    std::vector<std::vector<uint8_t>> inbox;
    std::vector<std::vector<uint8_t>> sentLog;
    bool busy = false;
    bool quit = false;

    std::mutex receiverLock;
    FrameReceiver receiver;

    std::thread thread;
};
