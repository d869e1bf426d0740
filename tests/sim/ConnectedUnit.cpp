/*
 * Builds the program's link around a simulated instrument for tests. The constructor picks a
 * serial or MIDI line from the model, then creates the request queue, dispatcher, link and wiring.
 * connect opens the port and pumps messages until the model is recognised. unplug removes the
 * unit's ports and signals a device change. The destructor tears everything down in reverse and
 * resets the global connection state. unitDifferences lists where two instrument memories differ.
 */
#include "ConnectedUnit.h"

#include "banks/files/UnitBackupImage.h"
#include "link/transport/DeviceChangeHandler.h"
#include "platform/InstrumentPorts.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"

ConnectedUnit::ConnectedUnit (int modelToUse) : ConnectedUnit (modelToUse, Options()) {}

ConnectedUnit::ConnectedUnit (int modelToUse, Options unitOptions) : model (modelToUse)
{
    // Models 5 and up go over a pseudo-terminal as a serial port; lower models go over in-process
    // MIDI ports.
    const bool overSerial = model >= 5;
    selectLine (overSerial);

    // An empty clock in the options falls back to the monotonic one.
    const auto clock = unitOptions.clock ? unitOptions.clock : ReceiveSilence::Clock (ReceiveSilence::monotonicMs);
    queue = std::make_unique<SysExMessageQueue> (nullptr, SysExMessageQueue::ResponsePoster(), unitOptions.realTimers);
    // MsgProc takes the queue by reference, so the queue is created first and destroyed last.
    proc = std::make_unique<MsgProc> (*queue, &progress, unitOptions.realTimers);
    MidiDeviceBase::Options options;
    options.queue = queue.get();
    options.clock = clock;
    options.port = unitOptions.serialPort;

    if (overSerial)
    {
        ptyUnit = std::make_unique<PtyInstrumentPort> (model, clock);
        ptyUnit->withInstrument ([] (SimulatedInstrument& u) { u.fillWithTestContent(); });
        // The fake CDC list names only the pseudo-terminal, which is what
        // enumerateCdcPorts(0).at(0) in connect opens.
        cdcPorts->setPorts ({ FakeCdcPortSource::port (ptyUnit->getDevicePath()) });
        setCdcPortSource (cdcPorts);
    }
    else
    {
        midiUnit = std::make_unique<InProcessInstrumentLink> (model, clock);
        midiUnit->withInstrument ([] (SimulatedInstrument& u) { u.fillWithTestContent(); });
        midiUnit->plugInto (*midi);
        options.midi = midi;
    }

    link = std::make_unique<MidiDeviceBase> (options);
    wiring = wireLink ({ proc.get(), link.get(), nullptr, &applier });
    link->setTransport (overSerial ? MidiDeviceBase::serialTransport : MidiDeviceBase::midiTransport);
}

ConnectedUnit::~ConnectedUnit()
{
    // The unit is detached from its receiver before the link it feeds is destroyed.
    if (midiUnit != nullptr)
        midiUnit->setReceiver (nullptr);

    // Teardown runs in reverse dependency order: wiring, link and dispatcher go before the queue
    // they use.
    wiring = nullptr;
    link = nullptr;
    proc = nullptr;
    midiUnit = nullptr;
    ptyUnit = nullptr;
    queue = nullptr;
    setCdcPortSource (nullptr);
    // Resetting to -1 keeps the next connect from matching a model left over from this unit.
    g_connectedDeviceType = -1;
    selectLine (false);
}

bool ConnectedUnit::connect()
{
    const bool opened = ptyUnit != nullptr ? link->connectCdc (enumerateCdcPorts (0).at (0))
                                           : link->connectMidi (1, 1);

    // A successful open alone is not enough: the model reply must set g_connectedDeviceType to
    // this model.
    return opened && runUntil ([this] { return g_connectedDeviceType == model; });
}

void ConnectedUnit::useLargeMidiSlices()
{
    if (midiUnit == nullptr)
        return;

    // The queue and the unit both switch to 1024, so both ends cut and expect the same slices.
    queue->sliceSize = 1024;
    midiUnit->withInstrument ([] (SimulatedInstrument& u) { u.setSliceSize (1024); return 0; });
}

bool ConnectedUnit::runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return pumpMessagesUntil (condition, timeoutMs);
}

void ConnectedUnit::unplug()
{
    if (ptyUnit != nullptr)
    {
        cdcPorts->setPorts ({});
        ptyUnit->closeLink();
    }
    else
    {
        midiUnit->withInstrument ([] (SimulatedInstrument& u) { u.disappear(); return 0; });
        midi->setInputs ({});
        midi->setOutputs ({});
    }

    // The program is told of the change as the system would tell it, after the ports are gone.
    DeviceChangeHandler::deviceChangeProc();
}

bool ConnectedUnit::isIdle() const
{
    return proc->getInFlightCount() + proc->getPendingCount() == 0 && queue->getQueuedCount() == 0;
}

std::string unitDifferences (const SimulatedInstrument::Memory& a, const SimulatedInstrument::Memory& b)
{
    std::string found;
    // Entries stop being added once the text reaches 400 characters, so a large difference stays
    // short.
    const auto note = [&found] (const std::string& what) { if (found.size() < 400) found += what + "; "; };

    for (std::size_t bank = 0; bank < SimulatedInstrument::patchBankCount; ++bank)
        for (std::size_t slot = 0; slot < SimulatedInstrument::slotsPerBank; ++slot)
            if (a.patches[bank][slot] != b.patches[bank][slot])
                note ("patch " + std::to_string (bank) + "/" + std::to_string (slot));

    for (std::size_t index = 0; index < SimulatedInstrument::multiBankCount; ++index)
        for (std::size_t slot = 0; slot < SimulatedInstrument::slotsPerBank; ++slot)
            if (a.multis[index][slot] != b.multis[index][slot])
                note ("multi " + std::to_string (index) + "/" + std::to_string (slot));

    if (a.favourites != b.favourites)     note ("favourites");
    if (a.microTunings != b.microTunings) note ("micro-tunings");
    if (a.phrase != b.phrase)             note ("phrase");
    return found;
}
