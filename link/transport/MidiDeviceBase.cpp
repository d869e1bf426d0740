/*
 * Connects the program to one instrument over either a pair of MIDI ports or a serial port, and
 * moves request frames out and reply frames in. Construction starts a single read job that runs
 * for the link's whole life and reports serial frames and port loss back through two callbacks.
 * Incoming frames from either path have their header and final byte stripped before the text goes
 * to the request queue, and each one is time-stamped so the queue can tell when the link has gone
 * quiet. Each serial open or close takes a new connection number, so late loss notices from an
 * older connection are ignored. The free functions at the end reach the program's link through
 * g_midiDevice, and fall back to the program's queue when no link exists.
 */
#include "link/transport/MidiDeviceBase.h"

#include "link/transport/DeviceDetection.h"
#include "platform/InstrumentPorts.h"
#include "link/transport/JuceMidiBackend.h"
#include "link/transport/LinkClient.h"
#include "link/dispatch/TransferProgressSink.h"
#include "link/protocol/SynthLog.h"
#include "link/protocol/SysExFrame.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/StatusText.h"
#include "platform/SerialPortTermios.h"

#include <limits>

std::atomic<MidiDeviceBase*> g_midiDevice { nullptr };
std::atomic<int> g_connectedDeviceType { -1 };

// Before the first frame the link counts as silent.
std::atomic<int64_t> g_lastReceiveTime { std::numeric_limits<int64_t>::min() / 2 };

namespace
{
/** Numbered across every link the process makes: a notice left by a link
    that is gone never matches a connection of the link that replaced it. */
uint32_t nextSerialConnection()
{
    // Starts at 0, so the first number handed out is 1, which differs from the link's starting
    // value of 0.
    static std::atomic<uint32_t> last { 0 };
    return ++last;
}

// The header plus one trailing byte: a frame of n bytes carries n - headerBytes - 1 bytes of text,
// starting right after the header.
constexpr std::size_t frameOverhead = SysExFrame::headerBytes + 1;
}

MidiDeviceBase::MidiDeviceBase() : MidiDeviceBase (Options {})
{
}

// Each empty option falls back to the system default; the initialisers run in the order the
// members are declared, so port exists before the read job that is built on it.
MidiDeviceBase::MidiDeviceBase (Options options)
    : midi (options.midi != nullptr ? std::move (options.midi) : std::make_shared<JuceMidiBackend>()),
      queue (options.queue != nullptr ? *options.queue : *SysExMessageQueue::GetInstance()),
      clock (options.clock ? std::move (options.clock) : ReceiveSilence::monotonicMs),
      port (options.port != nullptr ? std::move (options.port) : std::make_shared<SerialPortTermios>())
{
    CDCReadThreadJob::Receiver receiver;
    receiver.frameReceived = [this] (const uint8_t* frame, std::size_t length) { serialFrameReceived (frame, length); };
    receiver.deviceGone = [this] (const PlatformError& error, uint32_t connection) { serialDeviceGone (error, connection); };

    readJob = std::make_unique<CDCReadThreadJob> (port, serialConnection, std::move (receiver));

    // One job runs here for the link's whole life: one thread is enough.
    pool = std::make_unique<juce::ThreadPool> (1);
    pool->addJob (readJob.get(), false);

    // Attached last, so the queue only reaches a link whose ports, clock and read job are all in
    // place.
    queue.setTransport (this);
}

MidiDeviceBase::~MidiDeviceBase()
{
    // The job must be gone before the port and the link it calls into.
    readJob->signalJobShouldExit();
    // Wakes a read that is blocked on the port, so the job can see the exit flag; removeAllJobs
    // then interrupts it and waits up to 200 ms.
    port->interruptRead();
    pool->removeAllJobs (true, 200);
    pool.reset();
    readJob.reset();

    {
        const std::lock_guard<std::mutex> guard (sendLock);
        if (output != nullptr)
            output->clearAllPendingMessages();
    }

    // Stopping the input ends MIDI callbacks before the queue is detached, so none can hand a
    // frame to a link that is being torn down.
    if (input != nullptr)
        input->stop();

    input.reset();
    queue.setTransport (nullptr);

    auto* self = this;
    // Clears the global only while it still points at this link, leaving any newer link in place.
    g_midiDevice.compare_exchange_strong (self, nullptr);

    {
        // Released under the lock, because sendToDevice may still be called from another thread
        // through g_midiDevice until this point.
        const std::lock_guard<std::mutex> guard (sendLock);
        output.reset();
    }

    connectedPort.reset();
    port->clearPortName();
    port->close();
}

//==============================================================================
void MidiDeviceBase::setTransport (int newTransport)
{
    if (transport.load() == newTransport)
        return;

    // Any change of transport drops both the MIDI and the serial connections; setting the same
    // value again keeps them.
    transport = newTransport;
    closePorts();
}

void MidiDeviceBase::openMidiPorts (int inputIndex, int outputIndex)
{
    closePorts();

    const auto inputs = midi->getInputDevices();
    // An index outside the list passes the identifier of a default-built device info, and a null
    // port that results leaves that side unopened.
    const auto inputInfo = juce::isPositiveAndBelow (inputIndex, inputs.size()) ? inputs.getReference (inputIndex) : juce::MidiDeviceInfo();
    input = midi->openInput (inputInfo.identifier, this);

    if (input != nullptr)
        input->start();

    const auto outputs = midi->getOutputDevices();
    const auto outputInfo = juce::isPositiveAndBelow (outputIndex, outputs.size()) ? outputs.getReference (outputIndex) : juce::MidiDeviceInfo();
    auto opened = midi->openOutput (outputInfo.identifier);

    {
        // Swapped in under sendLock because sendToDevice reads output from other threads.
        const std::lock_guard<std::mutex> guard (sendLock);
        output = std::move (opened);
    }

    // Both ports open means no status message; otherwise the message names whichever side is
    // missing.
    if (input != nullptr && output != nullptr)
        return;

    if (input != nullptr)
        postStatusText ("MIDI device output connection error.");
    else if (output != nullptr)
        postStatusText ("MIDI device input connection error.");
    else
        postStatusText ("MIDI device input/output connection error.");
}

bool MidiDeviceBase::connectMidi (int inputIndex, int outputIndex)
{
    // Requests and frames pending for the previous connection are dropped before the new ports
    // open.
    clearRequestsAndQueue();
    openMidiPorts (inputIndex, outputIndex);

    // Needs both ports open and the output's name still in the system's output list.
    if (! isDevicePresent())
        return false;

    // The slice size tells the queue how it cuts frames for MIDI, and clearing stopped lets it
    // send again.
    queue.sliceSize = SysExMessageQueue::midiSliceSize;
    queue.stopped = false;

    // True means the model request was sent; the answer arrives later through the queue.
    if (auto* client = getLinkClient ("ask for the model"))
        client->requestHardwareVersion();

    return true;
}

bool MidiDeviceBase::connectCdc (CdcPortInfo portInfo)
{
    clearRequestsAndQueue();

    // The number changes before the open, so a loss notice still queued from the previous
    // connection no longer matches.
    serialConnection = nextSerialConnection();
    port->setPortName (portInfo.portName);

    if (! port->open())
    {
        // The old port is closed by now: its record must not make the link look open.
        connectedPort.reset();
        serialOpenFailure = port->getLastError();
        SynthLog ("%s: %s\n", "MidiDeviceBase::connectCdc", serialOpenFailure.detail.c_str());
        return false;
    }

    // Reset on success, so getSerialOpenFailure only ever describes the latest attempt.
    serialOpenFailure = {};
    connectedPort = std::make_unique<CdcPortInfo> (std::move (portInfo));
    queue.sliceSize = SysExMessageQueue::serialSliceSize;
    queue.stopped = false;

    if (auto* client = getLinkClient ("ask for the model"))
        client->requestHardwareVersion();

    return true;
}

void MidiDeviceBase::closePorts()
{
    {
        const std::lock_guard<std::mutex> guard (sendLock);
        if (output != nullptr)
        {
            output->clearAllPendingMessages();
            output.reset();
        }
    }

    if (input != nullptr)
    {
        input->stop();
        input.reset();
    }

    // Releasing connectedPort makes isOpen report false for the serial transport right away.
    connectedPort.reset();

    // The port waits for a read or write in progress before it lets go of the device.
    serialConnection = nextSerialConnection();
    port->clearPortName();
    port->close();
}

bool MidiDeviceBase::isOpen() const
{
    switch (transport.load())
    {
        // Reads output and input without sendLock; both are changed only on the message thread,
        // where this is called.
        case midiTransport:   return output != nullptr && input != nullptr;
        case serialTransport: return connectedPort != nullptr;
        default:              return false;
    }
}

bool MidiDeviceBase::isDevicePresent()
{
    switch (transport.load())
    {
        case midiTransport:
        {
            if (output == nullptr || input == nullptr)
                return false;

            // Only the output's name is checked against the system list; the input's presence is
            // not looked up.
            const auto name = output->getName();
            for (const auto& device : midi->getOutputDevices())
                if (device.name == name)
                    return true;

            return false;
        }

        case serialTransport:
        {
            if (connectedPort == nullptr)
                return false;

            for (const auto& listed : enumerateCdcPorts (0))
                if (listed.sameDevice (*connectedPort))
                    return true;

            return false;
        }

        default:
            return false;
    }
}

juce::String MidiDeviceBase::getMidiOutputName() const
{
    return output != nullptr ? output->getName() : juce::String();
}

juce::String MidiDeviceBase::getMidiInputName() const
{
    return input != nullptr ? input->getName() : juce::String();
}

namespace
{
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& device : devices)
        names.add (device.name);
    return names;
}
}

juce::StringArray MidiDeviceBase::getMidiInputNames()
{
    return namesOf (midi->getInputDevices());
}

juce::StringArray MidiDeviceBase::getMidiOutputNames()
{
    return namesOf (midi->getOutputDevices());
}

bool MidiDeviceBase::reconnectLastPorts()
{
    const auto inputName = getLastMidiInName();
    const auto outputName = getLastMidiOutName();

    if (inputName.isEmpty() || outputName.isEmpty())
        return false;

    // indexOf returns the first exact name match, so when two devices share a name the earlier one
    // is used.
    const auto inputIndex = getMidiInputNames().indexOf (inputName);
    const auto outputIndex = getMidiOutputNames().indexOf (outputName);

    if (inputIndex < 0 || outputIndex < 0)
        return false;

    return connectMidi (inputIndex, outputIndex);
}

void MidiDeviceBase::clearRequestsAndQueue()
{
    if (auto* client = getLinkClient ("drop the requests"))
        client->clearRequests();

    queue.Clear();
}

//==============================================================================
int MidiDeviceBase::sendToDevice (const uint8_t* frame, std::size_t length)
{
    // Null or empty frames write nothing and report 0, on either transport.
    if (frame == nullptr || length == 0)
        return 0;

    switch (transport.load())
    {
        case serialTransport:
            // The port writes one whole frame at a time itself.
            return port->isOpen() ? port->write (frame, (int) length) : 0;

        case midiTransport:
        {
            // The MIDI output does not guard its own encoder: one sender at a time.
            const std::lock_guard<std::mutex> guard (sendLock);
            if (output == nullptr)
                return 0;

            // Reports the full length once sent; the MIDI path has no failure result of its own.
            output->sendMessageNow (juce::MidiMessage (frame, (int) length));
            return (int) length;
        }

        default:
            return 0;
    }
}

bool MidiDeviceBase::isReceiveSilent()
{
    // Silence starts strictly after 5000 ms: with the last frame at 10000, a clock of 15000 is not
    // silent, 15001 is.
    return clock() - g_lastReceiveTime.load() > ReceiveSilence::silenceMs;
}

void MidiDeviceBase::noteFrameReceived()
{
    g_lastReceiveTime = clock();
}

void MidiDeviceBase::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* bytes = message.getRawData();
    const auto length = (std::size_t) message.getRawDataSize();

    // Messages without the frame header are ignored and do not count as activity.
    if (! SysExFrame::hasHeader (bytes, length))
        return;

    const auto textLength = length - frameOverhead;
    // Over MIDI, a frame with more than 8191 bytes of text is dropped without being noted as
    // received.
    if (textLength > maxMidiTextBytes)
    {
        SynthLog ("%s: frame of %d bytes dropped\n", "MidiDeviceBase::handleIncomingMidiMessage", (int) length);
        return;
    }

    // Noted before the frame is handed on, so whoever its reply wakes sees the link alive.
    noteFrameReceived();
    queue.RecvFrame (reinterpret_cast<const char*> (bytes + SysExFrame::headerBytes), textLength);
}

void MidiDeviceBase::serialFrameReceived (const uint8_t* frame, std::size_t length)
{
    // Any complete frame shows the unit is alive, whatever its header; noted
    // before the frame is handed on, so whoever its reply wakes sees it.
    noteFrameReceived();

    if (SysExFrame::hasHeader (frame, length))
        queue.RecvFrame (reinterpret_cast<const char*> (frame + SysExFrame::headerBytes), length - frameOverhead);
}

void MidiDeviceBase::serialDeviceGone (const PlatformError& error, uint32_t connection)
{
    // Called on the read job's thread; only the log line happens here.
    SynthLog ("%s: %s\n", "CDCReadThreadJob", error.detail.c_str());

    // Captures only the connection number, not this; the link is looked up again on the message
    // thread, where the destructor will already have cleared g_midiDevice if the link has gone.
    juce::MessageManager::callAsync ([connection]
    {
        // Only when that connection still stands: the user may have moved on meanwhile.
        auto* link = g_midiDevice.load();
        if (link != nullptr && link->getSerialConnection() == connection && link->isOpen())
            disconnectAndReset();
    });
}

//==============================================================================
int sendToDevice (const juce::MidiMessage& frame)
{
    // With no link, the frame is dropped and 0 is returned.
    auto* link = g_midiDevice.load();
    if (link == nullptr)
        return 0;

    return link->sendToDevice (frame.getRawData(), (std::size_t) frame.getRawDataSize());
}

void disconnectAndReset()
{
    auto* client = getLinkClient ("reset the connection");

    auto* progress = client != nullptr ? client->progressWindow() : nullptr;
    // A progress window that is showing gets closed as finished, since no more replies can move it
    // on.
    if (progress != nullptr && progress->getState() == TransferProgressSink::windowShown)
        progress->close (TransferProgressSink::finished);

    if (client != nullptr)
        client->clearRequests();

    auto* link = g_midiDevice.load();
    if (link != nullptr)
    {
        link->getQueue().Clear();
        link->closePorts();
    }
    else
    {
        // With no link, the program's own queue is emptied instead.
        SysExMessageQueue::GetInstance()->Clear();
    }

    // A default-built record stands for "no unit", and setConnectedDevice passes it on to the
    // displays.
    setConnectedDevice (HardwareVersionRecord {});
}

void setConnectedDevice (HardwareVersionRecord record)
{
    // Written before the client is told, so its displays already see the new model when they read
    // the global.
    g_connectedDeviceType = record.model;

    if (auto* client = getLinkClient ("show the connected model"))
        client->connectedDeviceChanged (record);
}

bool deviceHasMultiBanks (int deviceType)
{
    // True only for these four values.
    return deviceType == -1 || deviceType == 3 || deviceType == 5 || deviceType == 6;
}

bool isReceiveSilent()
{
    if (auto* link = g_midiDevice.load())
        return link->isReceiveSilent();

    // Without a link, the same 5000 ms test runs against the monotonic clock.
    return ReceiveSilence::monotonicMs() - g_lastReceiveTime.load() > ReceiveSilence::silenceMs;
}
