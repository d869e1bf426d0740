#pragma once

#include "InProcessInstrumentLink.h"
#include "PtyInstrumentPort.h"
#include "fakes/FakeCdcPortSource.h"
#include "fakes/FakeMidiBackend.h"
#include "fakes/FakeTransferProgress.h"
#include "fakes/RecordingBankApplier.h"
#include "link/LinkWiring.h"
#include "link/dispatch/MsgProc.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/transport/MidiDeviceBase.h"

#include <functional>
#include <memory>

/** A simulated unit connected to the program's whole link as the program
    wires it: the request queue and dispatcher on their real 1 ms timers (or
    ticked by the test), the link as g_midiDevice, over MIDI ports in process
    (models 1-4) or over a pseudo-terminal as the serial port (models 5 and 6).
    The transfer progress window is a recording fake. Construct on the
    message thread; one at a time. */
class ConnectedUnit
{
public:
    struct Options
    {
        bool realTimers = true;                    // else the test ticks the queue and the dispatcher
        ReceiveSilence::Clock clock;               // the link's and the unit's; monotonic when empty
        std::shared_ptr<SerialPort> serialPort;    // the link's; SerialPortTermios when null
    };

    explicit ConnectedUnit (int model);
    ConnectedUnit (int model, Options options);
    ~ConnectedUnit();

    /** Opens the ports and waits for the model reply; false when it never came. */
    bool connect();

    /** Slices of 1024 bytes both ways over MIDI instead of 128: the same
        protocol in an eighth of the frames, for tests about what travels
        rather than how it is cut (the link's own tests cover 128). */
    void useLargeMidiSlices();

    /** Runs the message loop until the condition holds; false after timeoutMs. */
    bool runUntil (const std::function<bool()>& condition, int timeoutMs = 60000);

    /** Pulls the unit's cable: it answers nothing more, its ports leave the
        system's lists and the program hears of the device change. */
    void unplug();

    /** No request waiting or in flight. */
    bool isIdle() const;

    template <typename Function>
    auto withUnit (Function&& f)
    {
        return ptyUnit != nullptr ? ptyUnit->withInstrument (std::forward<Function> (f))
                                  : midiUnit->withInstrument (std::forward<Function> (f));
    }

    SimulatedInstrument::Memory memory() { return withUnit ([] (SimulatedInstrument& u) { return u.memory; }); }

    /** Codes of the requests the unit has seen. */
    std::vector<int> requestCodes() { return withUnit ([] (SimulatedInstrument& u) { return u.requestCodes(); }); }

    const int model;
    FakeTransferProgress progress;
    RecordingBankApplier applier;
    std::unique_ptr<SysExMessageQueue> queue;
    std::unique_ptr<MsgProc> proc;
    std::unique_ptr<MidiDeviceBase> link;
    std::unique_ptr<LinkWiring> wiring;

    /** The unit: in process behind the MIDI ports, or behind the
        pseudo-terminal; the other is null. */
    std::unique_ptr<InProcessInstrumentLink> midiUnit;
    std::unique_ptr<PtyInstrumentPort> ptyUnit;

private:
    std::shared_ptr<FakeMidiBackend> midi = std::make_shared<FakeMidiBackend>();
    std::shared_ptr<FakeCdcPortSource> cdcPorts = std::make_shared<FakeCdcPortSource>();
};

/** Where two unit memories differ, in words; empty when they are equal. */
std::string unitDifferences (const SimulatedInstrument::Memory& a, const SimulatedInstrument::Memory& b);
