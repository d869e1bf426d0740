/*
 * Drives the program's device detection from end to end: automatic scans over MIDI port pairs, and
 * over USB serial ports found through a fake sysfs tree, answered by simulated units. The
 * Detection fixture wires the link to a dispatcher bench whose clock is stepped by hand. It routes
 * sent bytes to the unit registered under the output port's name and delivers that unit's due
 * frames through the fake MIDI backend. The tests check which ports get a version request, which
 * model ends up connected, the status texts shown, and that the scan's globals return to rest.
 */
#include "UnitBench.h"
#include "link/transport/DeviceDetection.h"
#include "link/transport/LinkClient.h"
#include "link/transport/MidiDeviceBase.h"
#include "link/protocol/RequestMessages.h"
#include "link/unit/UnitOperations.h"
#include "banks/files/SettingsStore.h"
#include "fakes/FakeMidiBackend.h"
#include "platform/CdcPortSource.h"
#include "platform/SerialPortTermios.h"
#include "platform/SysfsCdcPortSource.h"
#include "sim/PtyInstrumentPort.h"
#include "support/FileModesObeyed.h"
#include "support/LineScope.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace
{
/** A version request that notes whether it was freed while its own callback ran. */
struct ProbeVersionRequest : ReqGetHardwareVer
{
    // The callback counts destructions before and after onHardwareVersion runs; any difference is
    // a request freed while the callback was still running, which the tests expect to stay zero.
    explicit ProbeVersionRequest (bool scanning)
        : ReqGetHardwareVer ([scanning] (CommRespMessage* response)
          {
              const auto before = destroyed;
              const auto finished = onHardwareVersion (scanning, response);
              freedDuringCallback += destroyed - before;
              return finished;
          })
    {
    }

    ~ProbeVersionRequest() override { ++destroyed; }

    // These counters are shared by all instances, and a test sets both to zero before it starts.
    static inline int destroyed = 0;
    static inline int freedDuringCallback = 0;
};

// The program's link, dispatcher and request queue wired as the program wires
// them, over MIDI ports whose other ends are simulated units (or nothing), and
// stepped by hand one millisecond at a time.
class Detection : public ::testing::Test
{
protected:
    Detection()
    {
        // Each version record the dispatcher passes on appends its model, so models lists every
        // connection in order.
        displays.onDevice = [this] (const HardwareVersionRecord& record) { models.push_back (record.model); };
        bench.proc.addListener (&displays);

        // Outgoing bytes go to the unit registered under the current output port's name, stamped
        // with the bench clock; sends to a port that has no unit are dropped.
        midi->setSendHandler ([this] (const juce::MidiMessage& message)
        {
            if (auto* unit = unitBehind (link->getMidiOutputName()))
                unit->receiveBytes (message.getRawData(), (std::size_t) message.getRawDataSize(), bench.clock.now);
        });

        MidiDeviceBase::Options options;
        options.midi = midi;
        options.queue = &bench.queue;
        options.clock = bench.clock.function();
        options.port = serialPort;
        link = std::make_unique<MidiDeviceBase> (options);
        bench.wireWithLink (*link);

        // Called as the bench steps: the frames that the unit behind the current input port has
        // made due by now reach the link as MIDI input.
        bench.deliver = [this]
        {
            if (auto* unit = unitBehind (link->getMidiInputName()))
                for (const auto& frame : unit->takeDueFrames (bench.clock.now))
                    midi->deliver (frame);
        };

        // Settings are cleared so that no saved port names change where a scan starts.
        resetSettings();
    }

    // Puts back the globals the tests change (the CDC port source, the scan state, the settings
    // and the connected device type) so each test starts from the same state.
    ~Detection() override
    {
        bench.wiring = nullptr;
        bench.proc.removeListener (&displays);
        link = nullptr;
        setCdcPortSource (nullptr);
        endDeviceScan();
        resetSettings();
        g_connectedDeviceType = -1;
    }

    /** A unit that answers the version request with this model (0: never answers). */
    SimulatedInstrument& addUnit (const juce::String& inputName, const juce::String& outputName, int model)
    {
        // Model 0 builds a model 1 unit that never answers REQ_GET_HARDWARE_VER. The unit is
        // stored under both names, so one unit sees what goes out on outputName and answers on
        // inputName.
        auto unit = std::make_shared<SimulatedInstrument> (model == 0 ? 1 : model);
        unit->setSliceSize (SysExMessageQueue::midiSliceSize);
        if (model == 0)
            unit->faults.neverAnswer = { REQ_GET_HARDWARE_VER };
        units[inputName] = unit;
        units[outputName] = unit;
        return *unit;
    }

    SimulatedInstrument* unitBehind (const juce::String& portName)
    {
        const auto found = units.find (portName);
        return found != units.end() ? found->second.get() : nullptr;
    }

    int versionRequestsTo (const juce::String& portName)
    {
        // Counts the version requests that reached the unit behind portName; units.at throws if no
        // unit was added under that name.
        const auto codes = units.at (portName)->requestCodes();
        return (int) std::count (codes.begin(), codes.end(), (int) REQ_GET_HARDWARE_VER);
    }

    bool scanIsOver() const
    {
        // A scan at rest: automatic connection is off and both the MIDI and the CDC scan index are
        // back at zero.
        return ! g_autoConnect && g_midiScanIndex == 0 && g_cdcScanIndex == 0;
    }

    bool runUntilConnectedOrOver (int maxMs = 60000)
    {
        // Steps the bench until a model is reported or the scan has given up, for at most maxMs
        // steps of the hand-driven clock.
        return bench.runUntil ([this] { return ! models.empty() || ! g_autoConnect; }, maxMs);
    }

    DispatcherBench bench;
    std::shared_ptr<FakeMidiBackend> midi = std::make_shared<FakeMidiBackend>();
    std::shared_ptr<WatchedSerialPort> serialPort = std::make_shared<WatchedSerialPort> (std::make_shared<SerialPortTermios>());
    std::map<juce::String, std::shared_ptr<SimulatedInstrument>> units;
    std::unique_ptr<MidiDeviceBase> link;
    std::vector<int> models;
    FakeDispatcherListener displays;
};
}

TEST_F (Detection, TriesTheLinePortsOneAfterAnotherUntilOneAnswers)
{
    // Only ports whose input and output carry the same name are paired. The output list is in a
    // different order, yet the scan begins at TARQATRONE A.
    midi->setInputs ({ "TARQATRONE A", "Through", "TARQATRONE B", "Tarqatrone C" });
    midi->setOutputs ({ "Through", "TARQATRONE A", "Tarqatrone C", "TARQATRONE B" });
    addUnit ("TARQATRONE A", "TARQATRONE A", 0);
    addUnit ("Through", "Through", 2);
    addUnit ("TARQATRONE B", "TARQATRONE B", 7);
    addUnit ("Tarqatrone C", "Tarqatrone C", 3);

    autoConnect();
    EXPECT_TRUE (g_autoConnect);
    EXPECT_EQ (link->getMidiOutputName(), "TARQATRONE A");

    ASSERT_TRUE (runUntilConnectedOrOver());
    // A stays silent and B reports model 7, which is never shown: only C's model 3 reaches the
    // display, and Through, with model 2, is never asked.
    EXPECT_EQ (models, std::vector<int> { 3 });
    EXPECT_EQ (g_connectedDeviceType, 3);
    EXPECT_EQ (link->getMidiInputName(), "Tarqatrone C");
    EXPECT_EQ (link->getMidiOutputName(), "Tarqatrone C");
    EXPECT_TRUE (scanIsOver());
    EXPECT_TRUE (bench.statusTexts.isEmpty()) << "a scan skips silent and unsupported units without a word: "
                                              << bench.statusTexts.joinIntoString (" | ");

    EXPECT_EQ (versionRequestsTo ("TARQATRONE A"), 1);
    EXPECT_EQ (versionRequestsTo ("TARQATRONE B"), 1);
    EXPECT_EQ (versionRequestsTo ("Through"), 0) << "not one of the line's ports";
}

TEST_F (Detection, TheCallbackThatMovesOnKeepsItsOwnRequestAlive)
{
    // The link's client as wired, but with a version request that watches itself.
    struct ProbingClient : LinkClient
    {
        // Forwards to the bench as the program's client would, except that each version request is
        // a ProbeVersionRequest that remembers whether a scan was running when it was posted.
        explicit ProbingClient (DispatcherBench& b) : wired (b) {}
        void clearRequests() override          { wired.proc.clearRequestsForLink(); }
        void requestHardwareVersion() override { wired.proc.postMessage (new ProbeVersionRequest (g_autoConnect)); }
        void connectedDeviceChanged (const HardwareVersionRecord& r) override { wired.proc.connectedDeviceChanged (r); }
        TransferProgressSink* progressWindow() override { return &wired.progress; }
        DispatcherBench& wired;
    } probing (bench);
    setLinkClient (&probing);

    midi->setInputs ({ "TARQATRONE 1", "TARQATRONE 2", "TARQATRONE 3" });
    midi->setOutputs ({ "TARQATRONE 1", "TARQATRONE 2", "TARQATRONE 3" });
    // Port 1 answers with an unsupported model, port 2 stays silent and port 3 answers model 1, so
    // the scan moves on twice before it connects.
    addUnit ("TARQATRONE 1", "TARQATRONE 1", 7);
    addUnit ("TARQATRONE 2", "TARQATRONE 2", 0);
    addUnit ("TARQATRONE 3", "TARQATRONE 3", 1);
    ProbeVersionRequest::destroyed = 0;
    ProbeVersionRequest::freedDuringCallback = 0;

    autoConnect();
    ASSERT_TRUE (runUntilConnectedOrOver());
    EXPECT_EQ (models, std::vector<int> { 1 });

    // Moving on drops every request, this callback's own among them; the
    // dispatcher holds it until the callback has returned.
    EXPECT_EQ (ProbeVersionRequest::freedDuringCallback, 0);
    bench.runUntilIdle();
    // One request per port, three in all, has been freed once the dispatcher has nothing left to
    // do.
    EXPECT_EQ (ProbeVersionRequest::destroyed, 3);
}

TEST_F (Detection, EndsWithTheTextWhenNoCandidateIsLeft)
{
    struct Case
    {
        const char* what;
        bool morda;
        juce::StringArray inputs, outputs;
        int startIndex;
        const char* text;
    };
    // Each case gives the line, the MIDI ports present, where the scan resumes and the one status
    // text expected.
    const Case cases[] = {
        { "names differing in case are no pair", false, { "TARQATRONE X" }, { "Tarqatrone X" }, 0, "Tarqatrone not detected!" },
        { "no line port at all", false, { "Through" }, { "Through" }, 0, "Tarqatrone not detected!" },
        { "index beyond the list", false, { "TARQATRONE X" }, { "TARQATRONE X" }, 5, "Tarqatrone not detected!" },
        { "no serial port of the unit", true, {}, {}, 0, "Mordatrone not detected!" },
    };

    // A sysfs root that does not exist leaves the serial scan with no candidates.
    setCdcPortSource (std::make_shared<SysfsCdcPortSource> ("/nonexistent-sysfs"));

    for (const auto& c : cases)
    {
        selectLine (c.morda);
        link->setTransport (c.morda ? MidiDeviceBase::serialTransport : MidiDeviceBase::midiTransport);
        midi->setInputs (c.inputs);
        midi->setOutputs (c.outputs);
        // The scan state is set as if mid-scan, and a device type of 2 shows whether detection
        // resets it to -1.
        g_connectedDeviceType = 2;
        bench.statusTexts.clear();

        g_autoConnect = true;
        g_midiScanIndex = c.startIndex;
        // detectNextDevice returns false when no candidate remains, and the expected text must be
        // the only status shown.
        EXPECT_FALSE (detectNextDevice()) << c.what;

        EXPECT_EQ (bench.statusTexts.joinIntoString (" | ").toStdString(), c.text) << c.what;
        EXPECT_EQ (g_connectedDeviceType, -1) << c.what;
        EXPECT_FALSE (link->isOpen()) << c.what;
        EXPECT_TRUE (scanIsOver()) << c.what;
    }
}

TEST_F (Detection, TheSavedPortsComeFirst)
{
    midi->setInputs ({ "TARQATRONE A", "Studio In" });
    midi->setOutputs ({ "Studio Out", "TARQATRONE A" });
    addUnit ("Studio In", "Studio Out", 4);
    addUnit ("TARQATRONE A", "TARQATRONE A", 2);

    // Saved ports of any names, there now: the scan goes no further.
    setLastMidiPortNames ("Studio In", "Studio Out");
    autoConnect();
    ASSERT_TRUE (runUntilConnectedOrOver());
    EXPECT_EQ (models, std::vector<int> { 4 });
    EXPECT_EQ (versionRequestsTo ("TARQATRONE A"), 0);
    EXPECT_TRUE (scanIsOver());

    // Saved ports that open but stay silent: the line's ports from the first.
    models.clear();
    // The one unit behind both saved names now stays silent, so the scan falls back to the line's
    // ports and finds model 2.
    units.at ("Studio In")->faults.neverAnswer = { REQ_GET_HARDWARE_VER };
    autoConnect();
    ASSERT_TRUE (runUntilConnectedOrOver());
    EXPECT_EQ (models, std::vector<int> { 2 });

    // Saved ports no longer there: the scan starts at once, and nothing is said about them.
    models.clear();
    bench.statusTexts.clear();
    setLastMidiPortNames ("Gone In", "Gone Out");
    // reconnectLastPorts returns false and posts no text when the saved ports are absent, and the
    // scan then starts on TARQATRONE A at once.
    EXPECT_FALSE (link->reconnectLastPorts());
    EXPECT_TRUE (bench.statusTexts.isEmpty());
    autoConnect();
    EXPECT_EQ (link->getMidiOutputName(), "TARQATRONE A");
    ASSERT_TRUE (runUntilConnectedOrOver());
    EXPECT_EQ (models, std::vector<int> { 2 });
    EXPECT_TRUE (bench.statusTexts.isEmpty());
}

TEST_F (Detection, AnUnsupportedModelOutsideAScanIsReported)
{
    midi->setInputs ({ "TARQATRONE B" });
    midi->setOutputs ({ "TARQATRONE B" });
    addUnit ("TARQATRONE B", "TARQATRONE B", 7);

    // With no scan running, a direct connection to the first input and output reaches model 7.
    // That model is reported with a text, and the link is closed and left unconnected.
    endDeviceScan();
    ASSERT_TRUE (link->connectMidi (0, 0));
    ASSERT_TRUE (bench.runUntil ([this] { return ! bench.statusTexts.isEmpty(); }));
    EXPECT_EQ (bench.statusTexts[0], "The device is not supported.");
    EXPECT_FALSE (link->isOpen());
    EXPECT_EQ (g_connectedDeviceType, -1);
}

//==============================================================================
namespace
{
/** A sysfs tree and a device folder in a temporary folder: class/tty entries
    link to tty folders below their USB device, and the device folder's nodes
    are links to the real terminals. */
class FakeSysfs
{
public:
    FakeSysfs()
    {
        root.createDirectory();
        devices.createDirectory();
    }

    ~FakeSysfs() { root.deleteRecursively(); }

    // Makes one USB serial device: the idVendor, idProduct and product files of the USB device,
    // and a tty folder below it whose uevent names the tty. It also adds a class/tty link to that
    // folder and a device-folder link from the tty name to terminal.
    void addUsbTty (const juce::String& ttyName, const juce::String& vid, const juce::String& pid,
                    const juce::String& busPath, const std::string& terminal)
    {
        const auto usbDevice = sysfs.getChildFile ("devices/usb1/" + busPath);
        write (usbDevice, "idVendor", vid);
        write (usbDevice, "idProduct", pid);
        write (usbDevice, "product", "MORDATRONE");

        const auto ttyFolder = usbDevice.getChildFile (busPath + ":1.0/tty/" + ttyName);
        write (ttyFolder, "uevent", "DEVNAME=" + ttyName);

        const auto classEntry = sysfs.getChildFile ("class/tty/" + ttyName);
        classEntry.getParentDirectory().createDirectory();
        juce::File::createSymbolicLink (classEntry, ttyFolder.getFullPathName(), true);
        juce::File::createSymbolicLink (devices.getChildFile (ttyName), terminal, true);
    }

    std::shared_ptr<CdcPortSource> source() const
    {
        // The source is built on the fake tree and the fake device folder instead of the system's
        // own.
        return std::make_shared<SysfsCdcPortSource> (sysfs.getFullPathName().toStdString(), devices.getFullPathName().toStdString());
    }

private:
    // Creates folder if needed and writes value with a trailing newline, as sysfs attribute files
    // hold it.
    static void write (const juce::File& folder, const juce::String& name, const juce::String& value)
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithText (value + "\n");
    }

    // createTempFile only yields a unique path; the constructor makes it a folder and the
    // destructor deletes it with everything below.
    juce::File root { juce::File::createTempFile ("detection") };
    juce::File sysfs { root.getChildFile ("sys") };
    juce::File devices { root.getChildFile ("dev") };
};
}

TEST_F (Detection, FindsTheSerialUnitByItsIds)
{
    PtyInstrumentPort unit (5);
    PtyInstrumentPort otherDevice (6);
    ASSERT_TRUE (unit.isOpen());

    FakeSysfs sysfs;
    // The other device has vendor 1a86 and is never asked; the unit has vendor 0a67 and product
    // 5123, the product the test expects to connect.
    sysfs.addUsbTty ("ttyACM0", "1a86", "5023", "1-1", otherDevice.getDevicePath());
    sysfs.addUsbTty ("ttyACM1", "0a67", "5123", "1-2", unit.getDevicePath());
    setCdcPortSource (sysfs.source());

    selectLine (true);
    link->setTransport (MidiDeviceBase::serialTransport);

    bool settled = true;
    // The units answer on their own threads: time moves on once the line has settled.
    bench.deliver = [&] { settled = settled && waitForSerialLineToSettle (*serialPort, { &unit, &otherDevice }); };

    autoConnect();
    ASSERT_TRUE (runUntilConnectedOrOver (20000));
    EXPECT_TRUE (settled);
    EXPECT_EQ (models, std::vector<int> { 5 }) << bench.statusTexts.joinIntoString (" | ");
    ASSERT_NE (link->getConnectedPort(), nullptr);
    EXPECT_EQ (link->getConnectedPort()->pid, "5123");
    EXPECT_TRUE (scanIsOver());
    EXPECT_EQ (otherDevice.withInstrument ([] (SimulatedInstrument& u) { return u.requests.size(); }), 0u)
        << "a port of another vendor is not tried";

    // Closes the port while both pty units still exist, since they are destroyed only when the
    // test ends.
    link->closePorts();
}

TEST_F (Detection, AFoundPortThatWillNotOpenIsNamedWithTheNotDetectedText)
{
    // Each case: the unit's port as the system lists it, and what keeps it out.
    enum class Obstacle { noPermission, heldByAnotherProgram, noNode };
    struct Case
    {
        const char* what;
        Obstacle obstacle;
        const char* text;
    };
    // A refused or held port names its cause after the not-detected text, while a listed port with
    // no node gets the plain text.
    const Case cases[] = {
        { "a node the user may not open", Obstacle::noPermission,
          "Mordatrone not detected! You may not use the instrument's port: install the udev rule, join the dialout group and log in again (see the README)." },
        { "a port another program holds", Obstacle::heldByAnotherProgram,
          "Mordatrone not detected! The instrument's port is in use by another program." },
        { "a listed port without its node", Obstacle::noNode, "Mordatrone not detected!" },
    };

    selectLine (true);
    link->setTransport (MidiDeviceBase::serialTransport);

    for (const auto& c : cases)
    {
        PtyInstrumentPort unit (5);
        ASSERT_TRUE (unit.isOpen());
        // The noNode case lists a path that does not exist; the other cases point at the unit's
        // real terminal.
        const auto node = c.obstacle == Obstacle::noNode ? std::string ("/nonexistent/ttyACM0") : unit.getDevicePath();

        FakeSysfs sysfs;
        sysfs.addUsbTty ("ttyACM0", "0a67", "5023", "1-1", node);
        setCdcPortSource (sysfs.source());

        SerialPortTermios otherProgram;
        std::optional<FileModesObeyed> asNormalUser;

        // Either another SerialPortTermios holds the node open, or the node's mode is set to 0 and
        // a FileModesObeyed is held for the rest of the case.
        if (c.obstacle == Obstacle::heldByAnotherProgram)
        {
            otherProgram.setPortName (node);
            ASSERT_TRUE (otherProgram.open()) << c.what;
        }
        else if (c.obstacle == Obstacle::noPermission)
        {
            ASSERT_EQ (::chmod (node.c_str(), 0), 0) << c.what;
            asNormalUser.emplace();
        }

        bench.statusTexts.clear();
        autoConnect();
        ASSERT_TRUE (runUntilConnectedOrOver()) << c.what;

        EXPECT_EQ (bench.statusTexts.joinIntoString (" | ").toStdString(), c.text) << c.what;
        EXPECT_EQ (g_connectedDeviceType, -1) << c.what;
        EXPECT_FALSE (link->isOpen()) << c.what;
        EXPECT_TRUE (scanIsOver()) << c.what;
        // In none of the cases does the unit receive a request.
        EXPECT_EQ (unit.withInstrument ([] (SimulatedInstrument& u) { return u.requests.size(); }), 0u) << c.what;
    }
}

TEST_F (Detection, APortThatWillNotOpenDoesNotStopTheScan)
{
    // refused sits on ttyACM0, ahead of the unit on ttyACM1 with the same ids, and its mode is set
    // to 0.
    PtyInstrumentPort refused (5);
    PtyInstrumentPort unit (6);
    ASSERT_TRUE (refused.isOpen() && unit.isOpen());

    FakeSysfs sysfs;
    sysfs.addUsbTty ("ttyACM0", "0a67", "5023", "1-1", refused.getDevicePath());
    sysfs.addUsbTty ("ttyACM1", "0a67", "5023", "1-2", unit.getDevicePath());
    setCdcPortSource (sysfs.source());
    ASSERT_EQ (::chmod (refused.getDevicePath().c_str(), 0), 0);
    FileModesObeyed asNormalUser;

    selectLine (true);
    link->setTransport (MidiDeviceBase::serialTransport);
    bool settled = true;
    bench.deliver = [&] { settled = settled && waitForSerialLineToSettle (*serialPort, { &unit }); };

    autoConnect();
    ASSERT_TRUE (runUntilConnectedOrOver (20000));
    EXPECT_TRUE (settled);
    EXPECT_EQ (models, std::vector<int> { 6 });
    // The refused port is passed over without a word once a later port connects.
    EXPECT_TRUE (bench.statusTexts.isEmpty()) << bench.statusTexts.joinIntoString (" | ");

    // The next scan that finds nothing does not bring back the last one's refusal.
    link->closePorts();
    setCdcPortSource (std::make_shared<SysfsCdcPortSource> ("/nonexistent-sysfs"));
    autoConnect();
    EXPECT_EQ (bench.statusTexts, juce::StringArray ("Mordatrone not detected!"));
}
