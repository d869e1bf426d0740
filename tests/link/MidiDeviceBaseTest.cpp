/*
 * Tests MidiDeviceBase against fakes: a fake serial port, a fake MIDI backend with two named
 * devices, the unit's USB serial port listed at /dev/ttyACM0, and a clock the test moves through
 * nowMs. Connecting over either transport is checked for the slice size it sets, the version
 * request it queues and the status text it gives on failure. Received MIDI and serial bytes are
 * checked for which frames reach the queue and which stamp g_lastReceiveTime. Reset, device-change
 * notices, unplugging and a replaced link are checked for clearing requests exactly once. The last
 * tests send from several threads and destroy a link while its read job is blocked.
 */
#include "LinkBench.h"
#include "link/transport/DeviceChangeHandler.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SysExFrame.h"
#include "fakes/FakeDeviceWatcher.h"
#include "fakes/FakeMidiBackend.h"
#include "fakes/FakeSerialPort.h"
#include "fakes/WatchedSerialPort.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;

// Matches the second entry of both fake device lists, so MIDI index 1 is the unit.
const juce::String unitPortName = "TARQATRONE MIDI 1";

Bytes frameOf (Bytes payload) { return SysExFrame::build (payload); }

// Only the model byte varies; the rest of the payload is fixed.
Bytes versionReply (int model) { return frameOf ({ RESP_GET_HARDWARE_VER, 0, 0x23, 0x01, (uint8_t) model, 0, 0x56, 0x04 }); }

// Fills phraseBytes bytes of 0x42 after code and zero byte; phraseReply (100) frames a 102-byte
// payload.
Bytes phraseReply (std::size_t phraseBytes)
{
    Bytes payload { RESP_GET_ARP_PHRASE, 0 };
    payload.resize (2 + phraseBytes, 0x42);
    return frameOf (payload);
}

// The link over fake ports: a fake serial port, fake MIDI devices named like
// the unit's, the USB serial port of a unit listed at /dev/ttyACM0, and a
// clock the test moves.
class Link : public ::testing::Test, protected LinkSurroundings
{
protected:
    // Index 0 is the foreign device and index 1 the unit; listing unitSerial lets serial presence
    // checks find the unit.
    Link()
    {
        midi->setInputs ({ "Other MIDI", unitPortName });
        midi->setOutputs ({ "Other MIDI", unitPortName });
        cdcPorts->setPorts ({ unitSerial });

        useLinkOn (port);
    }

    /** Makes the link (the program's) over that serial port and the fake MIDI. */
    void useLinkOn (std::shared_ptr<FakeSerialPort> serialPort)
    {
        MidiDeviceBase::Options options;
        options.port = std::move (serialPort);
        options.midi = midi;
        options.queue = &queue;
        // The link reads time only from nowMs, so receive stamps and silence depend on what the
        // test adds to it.
        options.clock = [this] { return nowMs.load(); };
        link = std::make_unique<MidiDeviceBase> (options);
        // Published after the assignment, because destroying a previous link clears g_midiDevice,
        // as the destructor's check expects; publishing first would leave it null.
        g_midiDevice = link.get();
    }

    ~Link() override
    {
        link = nullptr;
        // Destroying the program's link must take it out of g_midiDevice.
        EXPECT_EQ (g_midiDevice.load(), nullptr);
    }

    bool connectSerial()
    {
        link->setTransport (MidiDeviceBase::serialTransport);
        return link->connectCdc (unitSerial);
    }

    const CdcPortInfo unitSerial = FakeCdcPortSource::port ("/dev/ttyACM0");
    // Starting far from zero keeps a reset g_lastReceiveTime of 0 distinct from the current time.
    std::atomic<int64_t> nowMs { 1000000 };
    std::shared_ptr<FakeSerialPort> port = std::make_shared<FakeSerialPort>();
    std::shared_ptr<FakeMidiBackend> midi = std::make_shared<FakeMidiBackend>();
    std::unique_ptr<MidiDeviceBase> link;
};
}

TEST_F (Link, OpeningMidiPortsSaysWhichOneIsMissing)
{
    struct Case { int input, output; const char* text; };
    // Only two devices each way exist, so 5, 2 and -1 are all missing. The text names the input,
    // the output, or both, as with { 2, -1 }.
    const Case cases[] = {
        { 1, 1, nullptr },
        { 1, 5, "MIDI device output connection error." },
        { -1, 1, "MIDI device input connection error." },
        { 2, -1, "MIDI device input/output connection error." },
    };

    for (const auto& c : cases)
    {
        statusTexts.clear();
        link->openMidiPorts (c.input, c.output);
        EXPECT_EQ (link->isOpen(), c.text == nullptr);
        EXPECT_EQ (getStatusTexts(), c.text == nullptr ? juce::StringArray() : juce::StringArray (c.text)) << c.input << " " << c.output;
    }

    // Listed, but it will not open.
    statusTexts.clear();
    // The unit's output is listed but will not open; input 0 opens, output 1 fails, and no version
    // request is made after the failure.
    midi->failToOpen (unitPortName);
    EXPECT_FALSE (link->connectMidi (0, 1));
    EXPECT_EQ (getStatusTexts(), juce::StringArray ("MIDI device output connection error."));
    EXPECT_EQ (versionRequests, 0);
}

TEST_F (Link, ConnectingOverMidiAsksForTheModelWithSlicesOf128)
{
    // Starts from the serial slice size, a stopped queue and a stale request, so each change seen
    // afterwards is the connect's work.
    queue.sliceSize = SysExMessageQueue::serialSliceSize;
    queue.stopped = true;
    queue.PutQueue (SysExPayload (REQ_GET_BANK_LIST));

    ASSERT_TRUE (link->connectMidi (1, 1));

    EXPECT_EQ (link->getMidiOutputName(), unitPortName);
    EXPECT_EQ (queue.sliceSize.load(), SysExMessageQueue::midiSliceSize);
    EXPECT_FALSE (queue.stopped.load());
    EXPECT_EQ (clearedRequests, 1);
    EXPECT_EQ (queue.getHeadCode(), REQ_GET_HARDWARE_VER) << "the old request was dropped";
    EXPECT_EQ (queue.getQueuedCount(), 1);
}

TEST_F (Link, MidiReceivePathPassesOnlyWholeFramesOfTheUnit)
{
    struct Case { const char* name; Bytes message; bool movesTime; bool posts; };
    // Each case adds 10 ms and zeroes the stamp, so movesTime asks whether that one message
    // stamped the current time. The foreign case differs from the others only in the byte after
    // 0xF0. The last two sizes lie on either side of the limit the case names give: the first
    // frame passes, the second is dropped without a stamp.
    const Case cases[] = {
        { "header alone", { 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F, 0xF7 }, false, false },
        { "one text byte", { 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F, 0x41, 0xF7 }, true, false },
        { "foreign header", { 0xF0, 0x43, 0x20, 0x2B, 0x00, 0x6F, 0x41, 0x41, 0xF7 }, false, false },
        { "version reply", versionReply (1), true, true },
        { "longest text, 8188", phraseReply (6135), true, true },
        { "text of 8192", phraseReply (6138), false, false },
    };

    for (const auto& c : cases)
    {
        const auto before = responses.size();
        nowMs += 10;
        g_lastReceiveTime = 0;

        link->handleIncomingMidiMessage (nullptr, juce::MidiMessage (c.message.data(), (int) c.message.size()));

        EXPECT_EQ (g_lastReceiveTime.load() == nowMs.load(), c.movesTime) << c.name;
        EXPECT_EQ (responses.size() - before, c.posts ? 1u : 0u) << c.name;
    }
}

TEST_F (Link, ReceiveSilenceStartsAfter5000Ms)
{
    // Stamps the current time through a whole reply.
    link->handleIncomingMidiMessage (nullptr, juce::MidiMessage (versionReply (1).data(), (int) versionReply (1).size()));

    // The limit is strict: exactly 5000 ms after the last frame is not yet silence, 5001 ms is;
    // the link's check and the unqualified one agree.
    nowMs += 5000;
    EXPECT_FALSE (link->isReceiveSilent());
    EXPECT_FALSE (isReceiveSilent());

    nowMs += 1;
    EXPECT_TRUE (link->isReceiveSilent());
    EXPECT_TRUE (isReceiveSilent());
}

TEST (DeviceHasMultiBanks, OnlyModelsWithMultisAndNone)
{
    // Types 3, 5, 6 and -1, the no-device value, report multi banks; 0, 1, 2, 4 and 7 do not.
    for (const int type : { -1, 3, 5, 6 })
        EXPECT_TRUE (deviceHasMultiBanks (type)) << type;
    for (const int type : { 0, 1, 2, 4, 7 })
        EXPECT_FALSE (deviceHasMultiBanks (type)) << type;
}

TEST_F (Link, PresenceFollowsTheSystemsDeviceLists)
{
    EXPECT_FALSE (link->isDevicePresent()) << "nothing open";

    link->openMidiPorts (1, 1);
    EXPECT_TRUE (link->isDevicePresent());
    // Over MIDI, presence asks whether the open output's name is still listed, case included.
    midi->setOutputs ({ "Other MIDI", unitPortName.toLowerCase() });
    EXPECT_FALSE (link->isDevicePresent()) << "names compare exactly";
    midi->setOutputs ({});
    EXPECT_FALSE (link->isDevicePresent());

    ASSERT_TRUE (connectSerial());
    EXPECT_TRUE (link->isDevicePresent());
    // Over serial, the same path with other ids counts as absent; a port listed second is still
    // found.
    cdcPorts->setPorts ({ FakeCdcPortSource::port ("/dev/ttyACM0", "0a67", "5123") });
    EXPECT_FALSE (link->isDevicePresent()) << "another product on the same port";
    cdcPorts->setPorts ({});
    EXPECT_FALSE (link->isDevicePresent());
    cdcPorts->setPorts ({ FakeCdcPortSource::port ("/dev/ttyACM3"), unitSerial });
    EXPECT_TRUE (link->isDevicePresent()) << "listed second";

    // Presence stays false under transport 5 even while the serial port is open.
    link->setTransport (5);
    EXPECT_FALSE (link->isDevicePresent());
}

TEST_F (Link, ConnectingOverTheSerialPortUsesSlicesOf8192)
{
    ASSERT_TRUE (connectSerial());

    EXPECT_TRUE (link->isOpen());
    EXPECT_TRUE (port->isOpen());
    EXPECT_EQ (port->getPortName(), "/dev/ttyACM0");
    ASSERT_NE (link->getConnectedPort(), nullptr);
    EXPECT_TRUE (link->getConnectedPort()->sameDevice (unitSerial));
    EXPECT_EQ (queue.sliceSize.load(), SysExMessageQueue::serialSliceSize);
    EXPECT_EQ (versionRequests, 1);

    // The version request is sent only once the queue is ticked, so the first write waits on
    // runUntil.
    ASSERT_TRUE (runUntil ([&] { return ! port->getWrites().empty(); }));
    EXPECT_EQ (port->getWrites().front(), frameOf ({ REQ_GET_HARDWARE_VER, 0 }));
}

TEST_F (Link, AFailedSerialConnectLeavesNoConnectionBehind)
{
    ASSERT_TRUE (connectSerial());

    // The open of /dev/ttyACM1 fails as busy; the old connection is gone, but the attempted name
    // stays on the port.
    port->setOpenFailure (PlatformErrorCode::busy);
    EXPECT_FALSE (link->connectCdc (FakeCdcPortSource::port ("/dev/ttyACM1")));

    EXPECT_FALSE (link->isOpen());
    EXPECT_EQ (link->getConnectedPort(), nullptr);
    EXPECT_FALSE (link->isDevicePresent());
    EXPECT_EQ (port->getPortName(), "/dev/ttyACM1");
    // Nothing is written while closed, no status text appears, and the failed attempt requests no
    // version.
    EXPECT_EQ (link->sendToDevice (frameOf ({ 40, 0 }).data(), 10), 0);
    EXPECT_TRUE (getStatusTexts().isEmpty());
    EXPECT_EQ (versionRequests, 1);
}

TEST_F (Link, ResetDropsEverythingAndRecordsThatNoUnitIsThere)
{
    struct Case { int progressState; std::vector<int> closedWith; };
    // A shown window is closed as finished; a cancelled one is left open.
    const Case cases[] = {
        { TransferProgressSink::windowShown, { TransferProgressSink::finished } },
        { TransferProgressSink::cancelPressed, {} },   // a cancelled transfer keeps its window
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (connectSerial());
        setConnectedDevice ({ 0x0123, 5, 0x0456, true, true });
        ASSERT_EQ (g_connectedDeviceType.load(), 5);
        progress.state = c.progressState;
        progress.closedWith.clear();
        const auto clearedBefore = clearedRequests;

        // Reset clears requests once, empties the queue, closes and unnames the port, and reports
        // a record with model -1 and no versions.
        disconnectAndReset();

        EXPECT_EQ (progress.closedWith, c.closedWith);
        EXPECT_EQ (clearedRequests, clearedBefore + 1);
        EXPECT_EQ (queue.getQueuedCount(), 0);
        EXPECT_FALSE (link->isOpen());
        EXPECT_FALSE (port->isOpen());
        EXPECT_EQ (port->getPortName(), "");
        EXPECT_EQ (g_connectedDeviceType.load(), -1);
        ASSERT_FALSE (devices.empty());
        EXPECT_EQ (devices.back().model, -1);
        EXPECT_FALSE (devices.back().firmwareVersionPresent || devices.back().secondVersionPresent);
    }
}

TEST_F (Link, ADeviceChangeResetsOnlyALinkWhoseDeviceHasGone)
{
    auto watcher = std::make_unique<FakeDeviceWatcher>();
    auto* notices = watcher.get();
    auto handler = createDeviceChangeWindow (std::move (watcher));

    const auto check = [&]
    {
        // Runs the change check directly and then delivers whatever it posted.
        DeviceChangeHandler::deviceChangeProc();
        pumpMessages();
    };

    // Nothing open: nothing to check.
    cdcPorts->setPorts ({});
    check();
    EXPECT_EQ (clearedRequests, 0);

    cdcPorts->setPorts ({ unitSerial });
    ASSERT_TRUE (connectSerial());
    const auto clearedAfterConnect = clearedRequests;

    check();
    EXPECT_TRUE (link->isOpen()) << "still listed";
    EXPECT_EQ (clearedRequests, clearedAfterConnect);

    // Gone: the notice is checked once the devices have settled.
    cdcPorts->setPorts ({});
    // A real notice first leaves the handler settling with the link still open; the reset comes
    // only after settling, once.
    notices->simulateDeviceChange();
    pumpMessages();
    EXPECT_TRUE (handler->isSettling());
    EXPECT_TRUE (link->isOpen());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! link->isOpen(); }));
    pumpMessages();

    EXPECT_FALSE (link->isOpen());
    EXPECT_EQ (clearedRequests, clearedAfterConnect + 1);
    EXPECT_EQ (g_connectedDeviceType.load(), -1);
}

TEST_F (Link, SerialFramesReachTheQueueHoweverTheyAreRead)
{
    ASSERT_TRUE (connectSerial());

    const auto reply = versionReply (5);
    const Bytes foreign { 0xF0, 0x43, 0x10, 0x4C, 0xF7 };
    const auto phrase = phraseReply (100);

    // Stream layout: two stray bytes, the version reply, a frame with a foreign header, then a
    // phrase reply.
    Bytes stream { 0x0D, 0x0A };
    stream.insert (stream.end(), reply.begin(), reply.end());
    stream.insert (stream.end(), foreign.begin(), foreign.end());
    stream.insert (stream.end(), phrase.begin(), phrase.end());

    g_lastReceiveTime = 0;
    // A read of 9 bytes ends inside the reply. The second read completes the reply and the foreign
    // frame but stops 20 bytes short of the phrase's end, so it stays pending.
    port->queueReply (Bytes (stream.begin(), stream.begin() + 9));
    port->queueReply (Bytes (stream.begin() + 9, stream.end() - 20));
    ASSERT_TRUE (runUntil ([&] { return g_lastReceiveTime.load() == nowMs.load(); }));

    // The reply and the foreign frame are complete; the last one waits for its end.
    EXPECT_TRUE (responsesOf<RespGetArpPhrase>().empty());
    port->queueReply (Bytes (stream.end() - 20, stream.end()));
    ASSERT_TRUE (runUntil ([&] { return responsesOf<RespGetArpPhrase>().size() == 1; }));

    const auto versions = responsesOf<RespGetHardwareVer>();
    ASSERT_EQ (versions.size(), 1u);
    EXPECT_EQ (versions[0]->model, 5);
    // The version request queued by the connect is retired by the matching reply.
    EXPECT_EQ (queue.getQueuedCount(), 0) << "the reply retired the request";
}

TEST_F (Link, AnUnpluggedSerialUnitResetsTheLinkOnce)
{
    ASSERT_TRUE (connectSerial());
    setConnectedDevice ({ 0x0123, 5, 0x0456, true, true });
    const auto clearedAfterConnect = clearedRequests;

    port->simulateUnplug();
    ASSERT_TRUE (runUntil ([&] { return ! link->isOpen(); }));

    // The read job goes on reading the closed port: a second reset would come from those reads.
    const auto reads = port->getReadsStarted();
    // Waiting for two more reads gives any reset caused by reads of the closed port time to be
    // posted before the count is checked.
    ASSERT_TRUE (runUntil ([&] { return port->getReadsStarted() >= reads + 2; }));
    pumpMessages();
    EXPECT_EQ (clearedRequests, clearedAfterConnect + 1);
    EXPECT_EQ (g_connectedDeviceType.load(), -1);
    EXPECT_FALSE (port->isOpen());

    // The read job carries on with the next connection.
    port->clearWrites();
    ASSERT_TRUE (connectSerial());
    port->queueReply (versionReply (6));
    ASSERT_TRUE (runUntil ([&] { return responsesOf<RespGetHardwareVer>().size() == 1; }));
}

// A link that is replaced (as every test replaces the program's) may leave
// its read job's notice that the device went in the message queue. The next
// link's first connection must not be taken for the one it speaks of.
TEST_F (Link, ANoticeLeftByALinkThatIsGoneLeavesTheNextLinkConnected)
{
    ASSERT_TRUE (connectSerial());
    const auto reads = port->getReadsStarted();
    port->simulateUnplug();

    // The read job has reported the failed read (and read again) while no
    // message was handled: its notice waits in the queue.
    for (int wait = 0; wait < 20000 && port->getReadsStarted() < reads + 2; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_GE (port->getReadsStarted(), reads + 2);

    // The old link goes while its notice is still queued, and the next link is built on a fresh
    // port.
    link = nullptr;
    auto nextPort = std::make_shared<FakeSerialPort>();
    useLinkOn (nextPort);

    ASSERT_TRUE (connectSerial());
    // Delivering the stale notice only now must not close the new connection.
    pumpMessages();

    EXPECT_TRUE (link->isOpen());
    EXPECT_TRUE (nextPort->isOpen());
}

TEST_F (Link, MidiSendsFromSeveralThreadsNeverOverlap)
{
    std::atomic<int> sent { 0 };
    midi->setSendHandler ([&] (const juce::MidiMessage& message)
    {
        EXPECT_TRUE (message.isSysEx());
        ++sent;
    });
    link->openMidiPorts (1, 1);

    const auto frame = juce::MidiMessage::createSysExMessage (Bytes { 0x00, 0x20, 0x2B, 0x00, 0x6F, 0x41 }.data(), 6);
    // Three threads times 200 sends make 600; a highest overlap of 1 means no two sends were ever
    // inside the backend at once.
    const auto sendMany = [&] { for (int i = 0; i < 200; ++i) sendToDevice (frame); };

    std::thread first (sendMany), second (sendMany);
    sendMany();
    first.join();
    second.join();

    EXPECT_EQ (sent.load(), 600);
    EXPECT_EQ (midi->getMostConcurrentSends(), 1);
}

namespace
{
/** A quiet line whose reads end only when interrupted, whatever time-out the
    reader asks for; a read that no one interrupts waits out the failure
    guard and is counted. */
class InterruptOnlyPort final : public SerialPort
{
public:
    void setPortName (const std::string& name) override   { line.setPortName (name); }
    std::string getPortName() const override             { return line.getPortName(); }
    void clearPortName() override                         { line.clearPortName(); }
    bool open() override                                  { return line.open(); }
    void close() override                                 { line.close(); }
    bool isOpen() const override                          { return line.isOpen(); }
    int write (const void* b, int n) override             { return line.write (b, n); }
    PlatformError getLastError() const override           { return line.getLastError(); }

    // Ignores the requested timeout and waits up to 20 s for an interrupt, counting a wait that
    // runs out. The flag is consumed, and an interrupt that arrives with no read waiting ends the
    // next read at once. Always returns 0 bytes.
    int read (void*, int, int) override
    {
        std::unique_lock<std::mutex> l (lock);
        if (! changed.wait_for (l, std::chrono::seconds (20), [this] { return interrupted; }))
            ++readsNeverInterrupted;
        interrupted = false;
        return 0;
    }

    void interruptRead() override
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            interrupted = true;
        }
        // The flag is set under the lock and the waiters are woken after it is released.
        changed.notify_all();
    }

    std::atomic<int> readsNeverInterrupted { 0 };

private:
    FakeSerialPort line;
    std::mutex lock;
    std::condition_variable changed;
    bool interrupted = false;
};
}

TEST (MidiDeviceBase, GoesOnlyOnceItsReadJobHasStopped)
{
    LinkSurroundings surroundings;
    auto line = std::make_shared<InterruptOnlyPort>();
    auto port = std::make_shared<WatchedSerialPort> (line);
    // The link gets no clock; WatchedSerialPort wraps the line to count reads begun and reads
    // still inside.
    auto link = std::make_unique<MidiDeviceBase> (MidiDeviceBase::Options { port, std::make_shared<FakeMidiBackend>(), &surroundings.queue, {} });

    link->setTransport (MidiDeviceBase::serialTransport);
    ASSERT_TRUE (link->connectCdc (FakeCdcPortSource::port ("/dev/ttyACM0")));
    // The link is destroyed only once its read job is blocked inside a read.
    ASSERT_TRUE (pollUntil ([&] { return port->readsInside.load() > 0; }));

    // The job waits for bytes; going must interrupt that wait, not sit it out.
    // A read begun after the job was told to stop would wait out the guard too.
    const auto reads = port->readsStarted.load();
    link = nullptr;
    // A read left to wait out the 20 s guard would show here; the destructor must have interrupted
    // it.
    EXPECT_EQ (line->readsNeverInterrupted.load(), 0);

    EXPECT_EQ (port->readsInside.load(), 0);
    // No read is still running and none began after the stop; the port is closed.
    EXPECT_EQ (port->readsStarted.load(), reads);
    EXPECT_FALSE (port->isOpen());
}
