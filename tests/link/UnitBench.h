#pragma once

#include "link/LinkWiring.h"
#include "link/dispatch/MsgProc.h"
#include "link/transport/MidiDeviceBase.h"
#include "link/protocol/SysExFrame.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/dispatch/SysExTransport.h"
#include "banks/state/StatusText.h"
#include "fakes/FakeDispatcherLink.h"
#include "fakes/FakeTransferProgress.h"
#include "sim/SimulatedInstrument.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

/** Milliseconds that move only when the bench steps. */
struct FakeClock
{
    std::atomic<int64_t> now { 1000000 };

    std::function<int64_t()> function()  { return [this] { return now.load(); }; }
};

/** The simulated instrument reached without threads: frames from the queue
    go in at once; its answers reach the queue when the bench delivers them,
    never while the queue is sending. */
class DirectUnitLink : public SysExTransport
{
public:
    DirectUnitLink (int model, FakeClock& clockToUse) : unit (model), clock (clockToUse) {}

    void connectTo (SysExMessageQueue& queueToUse)
    {
        queue = &queueToUse;
        queue->setTransport (this);
    }

    int sendToDevice (const uint8_t* frame, std::size_t length) override
    {
        unit.receiveBytes (frame, length, clock.now);
        return (int) length;
    }

    bool isReceiveSilent() override { return clock.now - lastFrameMs > 5000; }

    void deliverDueFrames()
    {
        for (const auto& frame : unit.takeDueFrames (clock.now))
        {
            lastFrameMs = clock.now;
            if (queue != nullptr && SysExFrame::hasHeader (frame.data(), frame.size()))
            {
                const auto text = SysExFrame::textOf (frame.data(), frame.size());
                queue->RecvFrame (text.data(), text.size());
            }
        }
    }

    SimulatedInstrument unit;

private:
    FakeClock& clock;
    SysExMessageQueue* queue = nullptr;
    int64_t lastFrameMs = 0;
};

/** The program's dispatcher and request queue, stepped by hand one
    millisecond at a time, with the instrument-side banks' registry installed
    and the status texts recorded. Installed as the program's dispatcher while
    it lives. */
class DispatcherBench
{
public:
    DispatcherBench()
    {
        unitLink.onDisconnect = [this] { ++disconnects; };
        wiring = wireLink ({ &proc, nullptr, &unitLink });
        setStatusTextSink ([this] (const juce::String& text) { statusTexts.add (text); });
    }

    /** Wires the dispatcher to a real link in the stand-in's place, as the program does. */
    void wireWithLink (MidiDeviceBase& link)
    {
        wiring = nullptr;
        wiring = wireLink ({ &proc, &link });
    }

    ~DispatcherBench()
    {
        setStatusTextSink (nullptr);
        wiring = nullptr;
        selectLine (false);
    }

    /** Delivers every message posted so far (and those they post). */
    static void pumpMessages() { ::pumpMessages(); }

    /** One millisecond: requests into the queue, the queue's timer, the unit's answers. */
    void step()
    {
        ++clock.now;
        proc.tick();
        queue.tick();
        if (deliver)
            deliver();
        pumpMessages();
    }

    /** Steps until the condition holds; false after maxMs. */
    bool runUntil (const std::function<bool()>& condition, int maxMs = 60000)
    {
        pumpMessages();
        for (int ms = 0; ms < maxMs; ++ms)
        {
            if (condition())
                return true;
            step();
        }
        return condition();
    }

    /** Until every request is answered or dropped. */
    bool runUntilIdle (int maxMs = 60000)
    {
        return runUntil ([this] { return proc.getRequests().empty() && queue.getQueuedCount() == 0; }, maxMs);
    }

    FakeClock clock;
    SysExMessageQueue queue { nullptr, {}, false };
    FakeTransferProgress progress;
    MsgProc proc { queue, &progress, false };
    FakeDispatcherLink unitLink;
    std::unique_ptr<LinkWiring> wiring;
    std::function<void()> deliver;
    juce::StringArray statusTexts;
    int disconnects = 0;
};
