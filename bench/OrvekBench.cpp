// Backs up and restores a whole unit through the program's own stack (unit
// sequences, dispatcher, request queue, serial link) and reports how close
// the time comes to what the line allows.
//
// Built-in unit: the simulated instrument behind a pseudo-terminal whose far
// side paces its bytes to a line rate. Outside unit: any serial device, e.g.
// the other end of a pseudo-terminal served by another program.


#include "link/LinkWiring.h"
#include "link/transport/MidiDeviceBase.h"
#include "link/dispatch/MsgProc.h"
#include "link/protocol/ResponseCallbacks.h"
#include "link/protocol/SysExCodes.h"
#include "link/protocol/SysExFrame.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "platform/FreedMemory.h"
#include "link/unit/UnitOperations.h"
#include "banks/state/StatusText.h"
#include "banks/files/UnitBackupImage.h"
#include "platform/CdcPortInfo.h"
#include "platform/SerialPortTermios.h"
#include "fakes/WatchedSerialPort.h"
#include "sim/PtyInstrumentPort.h"
#include "support/LineScope.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <numeric>
#include <optional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace juce
{
// JUCE's dispatch step: waits for the next message and handles it, as the
// program's own message loop does.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int tarqaModel = 3;   // a Tarqatrone with multi banks
constexpr int mordaModel = 6;
constexpr int midiRate = 31250;
constexpr int serialRate = 256000;
constexpr int usbFullSpeedRate = 10000000;   // 1 MB/s at ten bits a byte

struct Options
{
    std::vector<int> models { tarqaModel, mordaModel };
    std::vector<int> rates;          // empty: the line's own rate, then unpaced
    int sliceSize = 0;               // 0: 128 on the Tarqatrone line (MIDI), 8192 on the Mordatrone line
    std::string device;              // an outside unit instead of the built-in one
    int deviceRate = 0;              // the outside unit's line rate, for the lower bound
    int serveModel = 0;              // > 0: only serve the built-in unit
    int banks = 0;                   // > 0: only this many single banks, no multi banks
};

void printUsage()
{
    std::cout <<
        "orvek_bench: backs up and restores a whole unit and times it.\n"
        "\n"
        "  orvek_bench [--line tarqa|morda|both | --model 1-6] [--rate BAUD[,BAUD...] | --usb] [--slice BYTES] [--banks N]\n"
        "      Built-in simulated unit (models 3 and 6 unless given) over a\n"
        "      pseudo-terminal paced to each rate (0 = unpaced). Default: the line's\n"
        "      own rate (31250 MIDI for the Tarqatrone line, 256000 serial for the\n"
        "      Mordatrone line), then unpaced. --banks N backs up and restores only\n"
        "      the first N single banks and no multi banks: a whole Tarqatrone unit\n"
        "      takes about an hour each way at MIDI rate. --usb paces the unit to\n"
        "      1 MB/s (a Mordatrone at USB full speed), the same as --rate 10000000.\n"
        "\n"
        "  orvek_bench --device PATH --model 1-6 [--rate BAUD] [--slice BYTES]\n"
        "      An outside unit on a serial device. --rate only feeds the lower bound.\n"
        "\n"
        "  orvek_bench --serve MODEL [--rate BAUD]\n"
        "      Serves the built-in unit, filled with test content, on a pseudo-terminal\n"
        "      and prints its path, until stopped: an outside unit for --device.\n"
        "\n"
        "Each run: back up, change the unit, restore; then the unit must be as it was\n"
        "(an outside unit is backed up again and the two backups compared). Exits 1\n"
        "when a sequence fails or the restored unit differs, 2 on bad arguments.\n";
}

std::optional<Options> parseArguments (int argc, char** argv)
{
    Options options;
    std::optional<int> model;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto value = [&] () -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };

        if (arg == "--help" || arg == "-h")
            return std::nullopt;

        if (arg == "--line")
        {
            const auto line = value();
            if (line == "tarqa")       options.models = { tarqaModel };
            else if (line == "morda")  options.models = { mordaModel };
            else if (line == "both")   options.models = { tarqaModel, mordaModel };
            else                       return std::nullopt;
        }
        else if (arg == "--rate")
        {
            options.rates.clear();
            for (const auto& rate : juce::StringArray::fromTokens (value(), ",", {}))
                options.rates.push_back (rate.getIntValue());
        }
        else if (arg == "--usb")    options.rates = { usbFullSpeedRate };
        else if (arg == "--slice")  options.sliceSize = juce::String (value()).getIntValue();
        else if (arg == "--device") options.device = value();
        else if (arg == "--model")  model = juce::String (value()).getIntValue();
        else if (arg == "--serve")  options.serveModel = juce::String (value()).getIntValue();
        else if (arg == "--banks")  options.banks = juce::String (value()).getIntValue();
        else                        return std::nullopt;
    }

    if (options.serveModel != 0 && (options.serveModel < 1 || options.serveModel > 6))
        return std::nullopt;

    if (options.banks < 0 || options.banks > 8)
        return std::nullopt;

    if (model)
    {
        if (*model < 1 || *model > 6)
            return std::nullopt;
        options.models = { *model };
    }

    if (! options.device.empty())
    {
        if (! model)
            return std::nullopt;
        options.deviceRate = options.rates.empty() ? 0 : options.rates.front();
    }

    return options;
}

/** Handles messages until the condition holds or the time is up. A timer
    wakes the loop now and then: once the link has given up and closed its
    port, no other message may ever come. */
bool runUntil (const std::function<bool()>& condition, Clock::duration limit)
{
    struct WakeUp final : juce::Timer
    {
        void timerCallback() override {}
    } wakeUp;
    wakeUp.startTimer (100);

    const auto end = Clock::now() + limit;
    while (! condition())
    {
        if (Clock::now() > end)
            return false;
        juce::dispatchNextMessageOnSystemQueue (false);
    }
    return true;
}

/** The longest the link may take over these requests before it has had
    every reply or given up on one, which ends their sequence: each is sent
    once and resent up to three times, a time-out apart, and a resend may
    wait one more time-out while the unit sends other frames. Time-outs count
    timer ticks, a millisecond each when the machine keeps up; twice that
    leaves room for one that does not. */
Clock::duration longestLinkTime (const std::vector<ComnReqMessage::Ptr>& requests)
{
    constexpr int64_t timeOutsPerRequest = 2 * SysExMessageQueue::sendsPerRequest - 1;

    int64_t ticks = 0;
    for (const auto& request : requests)
        ticks += timeOutsPerRequest * (request->code == REQ_BURN_PATCH ? SysExMessageQueue::burnTimeoutTicks
                                                                       : SysExMessageQueue::defaultTimeoutTicks);
    return std::chrono::milliseconds (2 * ticks);
}

/** The process's resident memory in MB. */
double residentMegabytes()
{
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
    return 0.0;
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

double medianOf (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

double meanOf (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : std::accumulate (values.begin(), values.end(), 0.0) / (double) values.size();
}

/** Median time for a tiny frame to reach the simulated unit through an
    unpaced pseudo-terminal and its answer to come back: the part of every
    exchange no implementation can avoid here. */
double measureRoundTripSeconds()
{
    PtyInstrumentPort unit (mordaModel);
    const int fd = ::open (unit.getDevicePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 0.0;

    termios settings {};
    tcgetattr (fd, &settings);
    cfmakeraw (&settings);
    tcsetattr (fd, TCSANOW, &settings);

    const auto frame = SysExFrame::build (std::vector<uint8_t> { 24, 0 });
    std::vector<double> trips;

    for (int i = 0; i < 200; ++i)
    {
        const auto start = Clock::now();
        if (::write (fd, frame.data(), frame.size()) != (ssize_t) frame.size())
            break;

        for (bool done = false; ! done;)
        {
            pollfd in { fd, POLLIN, 0 };
            if (::poll (&in, 1, 1000) <= 0)
                break;
            uint8_t bytes[64];
            const auto got = ::read (fd, bytes, sizeof (bytes));
            done = got <= 0 || std::memchr (bytes, 0xF7, (std::size_t) got) != nullptr;
        }
        trips.push_back (secondsSince (start));
    }

    ::close (fd);
    return medianOf (trips);
}

struct PhaseResult
{
    bool succeeded = false;
    int64_t requests = 0;
    struct Counts
    {
        uint64_t bytesOut = 0, bytesIn = 0, writes = 0;
    } counts;
    double seconds = 0.0;
    std::optional<PtyInstrumentPort::Gaps> gaps;   // the built-in unit's view
};

/** Where two images differ, in words; empty when equal. */
std::string compareImages (UnitBackupImage& a, UnitBackupImage& b, bool morda)
{
    std::string found;
    const auto note = [&found] (const std::string& what) { if (found.size() < 300) found += what + "; "; };

    const auto samePatch = [morda] (TarqaDat& x, TarqaDat& y, int slot)
    {
        std::vector<uint8_t> bx (SlotSize::mordaPatch), by (SlotSize::mordaPatch);
        const auto nx = morda ? x.getMordaPatchData (slot, bx.data()) : x.getTarqaPatchData (slot, bx.data());
        const auto ny = morda ? y.getMordaPatchData (slot, by.data()) : y.getTarqaPatchData (slot, by.data());
        if (nx != ny || std::memcmp (bx.data(), by.data(), (std::size_t) nx) != 0)
            return false;
        if (! morda)
            return true;

        PatchExtension ex, ey;
        x.getPatchExtension (slot, &ex);
        y.getPatchExtension (slot, &ey);
        return ex.isPresent() == ey.isPresent() && ex.extraLength == ey.extraLength
            && ex.blockLength == ey.blockLength && ex.word1 == ey.word1 && ex.word2 == ey.word2
            && (! ex.isPresent() || std::memcmp (ex.extra.get(), ey.extra.get(), ex.extraLength) == 0);
    };

    for (int bank = 0; bank < UnitBackupImage::numBanks; ++bank)
        for (int slot = 0; slot < 128; ++slot)
            if (! samePatch (a.banks[bank], b.banks[bank], slot))
                note ("bank " + std::to_string (bank) + " slot " + std::to_string (slot));

    for (int index = 0; index < UnitBackupImage::numMultis; ++index)
        for (int slot = 0; slot < 128; ++slot)
        {
            uint8_t rx[SlotSize::mordaMulti] = {}, ry[SlotSize::mordaMulti] = {};
            const auto nx = morda ? a.multis[index].getMordaMultiData (slot, rx) : a.multis[index].getTarqaMultiData (slot, rx);
            const auto ny = morda ? b.multis[index].getMordaMultiData (slot, ry) : b.multis[index].getTarqaMultiData (slot, ry);
            if (nx != ny || std::memcmp (rx, ry, (std::size_t) nx) != 0
                || ! samePatch (*a.multis[index].getPart (false), *b.multis[index].getPart (false), slot)
                || ! samePatch (*a.multis[index].getPart (true), *b.multis[index].getPart (true), slot))
                note ("multi " + std::to_string (index) + " slot " + std::to_string (slot));
        }

    if (a.favourites.ids != b.favourites.ids)
        note ("favourites");
    for (int table = 0; table < UnitBackupImage::numMicroTunings; ++table)
        if (a.microTunings[table].length != b.microTunings[table].length
            || std::memcmp (a.microTunings[table].data, b.microTunings[table].data, a.microTunings[table].length) != 0)
            note ("micro-tuning " + std::to_string (table));
    if (a.arpPhrase != b.arpPhrase)
        note ("arpeggio phrase");

    return found;
}

/** One unit, one line rate: the program's stack over a serial port. */
class BenchRun
{
public:
    BenchRun (int modelToUse, int rate, const Options& options)
        : model (modelToUse), morda (modelToUse >= 5), lineRate (rate), banks (options.banks)
    {
        selectLine (morda);
        sliceSize = options.sliceSize > 0 ? options.sliceSize
                  : (options.device.empty() && ! morda ? SysExMessageQueue::midiSliceSize : SysExMessageQueue::serialSliceSize);

        if (options.device.empty())
        {
            unit = std::make_unique<PtyInstrumentPort> (model);
            unit->setLineRate (rate);
            unit->withInstrument ([this] (SimulatedInstrument& u)
            {
                u.setSliceSize (sliceSize);
                u.fillWithTestContent();
                return 0;
            });
            devicePath = unit->getDevicePath();
        }
        else
        {
            devicePath = options.device;
        }

        queue = std::make_unique<SysExMessageQueue> (nullptr, SysExMessageQueue::ResponsePoster(), true);
        dispatcher = std::make_unique<MsgProc> (*queue, nullptr, true);

        port = std::make_shared<WatchedSerialPort> (std::make_shared<SerialPortTermios>());
        MidiDeviceBase::Options linkOptions;
        linkOptions.port = port;
        linkOptions.queue = queue.get();
        link = std::make_unique<MidiDeviceBase> (linkOptions);
        wiring = wireLink ({ dispatcher.get(), link.get() });
        link->setTransport (MidiDeviceBase::serialTransport);
    }

    ~BenchRun()
    {
        wiring = nullptr;
        link = nullptr;
        dispatcher = nullptr;
        queue = nullptr;
        unit = nullptr;
        g_connectedDeviceType = -1;
    }

    bool connect()
    {
        CdcPortInfo info;
        info.portName = devicePath;
        if (! link->connectCdc (info))
        {
            std::cerr << "cannot open " << devicePath << "\n";
            return false;
        }

        // A unit that does not answer is given up on by the link, which
        // then closes the port.
        if (! runUntil ([this] { return g_connectedDeviceType > 0 || ! link->isOpen(); }, std::chrono::seconds (15)))
        {
            std::cerr << "no answer to the version request on " << devicePath << " within 15 s\n";
            return false;
        }

        if (g_connectedDeviceType <= 0)
        {
            std::cerr << "no answer to the version request on " << devicePath << ": the link gave up and closed the port\n";
            return false;
        }

        if (g_connectedDeviceType != model)
        {
            std::cerr << "the unit reports model " << g_connectedDeviceType.load() << ", not " << model << "\n";
            return false;
        }

        queue->sliceSize = sliceSize;
        return true;
    }

    PhaseResult backup (UnitBackupImage& image)
    {
        juce::SparseSet<int> singles, multis;
        singles.addRange ({ 0, banks > 0 ? banks : 8 });
        if (deviceHasMultiBanks (model) && banks == 0)
            multis.addRange ({ 0, 5 });

        return timed ([&] (SequenceOutcome done) { unitBackup (singles, multis, morda, &image, std::move (done)); });
    }

    PhaseResult restore (UnitBackupImage& image)
    {
        return timed ([&] (SequenceOutcome done) { unitRestore (morda, image, std::move (done)); });
    }

    /** Edits that a restore must undo: a swap and a rename in the first bank
        the backup holds whole, and another favourites list. True when the
        unit took them all and is still connected. */
    bool change (UnitBackupImage& backedUp)
    {
        int bank = 0;
        while (bank < UnitBackupImage::numBanks && ! backedUp.banks[bank].isFull())
            ++bank;

        if (bank < UnitBackupImage::numBanks)
        {
            juce::SparseSet<int> slots;
            slots.addRange ({ 0, 2 });
            unitSwapPatches (bank, 5, slots, nullptr);
            unitRenamePatch (bank, 9, "BENCH", nullptr);
        }
        unitSendFavourites ({ 1, 2, 3 }, true);

        // The sequence ends as the link ends it: every reply in, or a request
        // given up on (the unit told to leave its silent state, the
        // connection dropped). Leaving earlier could leave the unit silent.
        juce::dispatchNextMessageOnSystemQueue (true);
        const auto limit = longestLinkTime (dispatcher->getRequests());
        const bool ended = runUntil ([this]
        {
            return ! link->isOpen()
                || (dispatcher->getInFlightCount() + dispatcher->getPendingCount() == 0 && queue->getQueuedCount() == 0);
        }, limit);

        if (! ended)
        {
            std::cerr << "the link neither finished the changes nor gave up on them within "
                      << std::chrono::duration_cast<std::chrono::seconds> (limit).count() << " s\n";
            return false;
        }

        if (! link->isOpen() || g_connectedDeviceType != model)
        {
            std::cerr << "the changes did not go through: the link gave up and dropped the connection\n";
            return false;
        }

        return true;
    }

    SimulatedInstrument::Memory unitMemory()
    {
        return unit->withInstrument ([] (SimulatedInstrument& u) { return u.memory; });
    }

    bool hasBuiltInUnit() const noexcept { return unit != nullptr; }

    /** The simulated unit keeps every frame it saw and sent, for tests to
        read; the bench reads none, and in this process they would count as
        the program's memory. */
    void forgetUnitLogs()
    {
        if (unit != nullptr)
            unit->withInstrument ([] (SimulatedInstrument& u)
            {
                u.requests = {};
                u.framesIn = {};
                u.framesOut = {};
                return 0;
            });
    }

    /** Runs until the queue's and the dispatcher's timers are idle; false when they keep running. */
    bool settle()
    {
        return runUntil ([this] { return ! queue->isTicking() && ! dispatcher->isTicking() && ! queue->isReleasingMemory(); },
                         std::chrono::seconds (5));
    }

    const int model;
    const bool morda;
    const int lineRate;
    const int banks;
    int sliceSize = 0;

private:
    PhaseResult::Counts countsNow() const
    {
        return { (uint64_t) port->bytesWritten.load(), (uint64_t) port->bytesRead.load(), (uint64_t) port->writes.load() };
    }

    PhaseResult timed (const std::function<void (SequenceOutcome)>& startSequence)
    {
        std::optional<bool> outcome;
        PhaseResult result;
        const auto before = countsNow();
        const auto requestsBefore = dispatcher->getQueuedRequestCount();
        if (unit != nullptr)
            unit->takeGaps();
        const auto start = Clock::now();

        startSequence ([&outcome] (bool succeeded) { outcome = succeeded; });
        runUntil ([&outcome] { return outcome.has_value(); }, std::chrono::hours (6));

        result.seconds = secondsSince (start);
        result.succeeded = outcome.value_or (false);
        result.requests = dispatcher->getQueuedRequestCount() - requestsBefore;
        const auto after = countsNow();
        result.counts = { after.bytesOut - before.bytesOut, after.bytesIn - before.bytesIn, after.writes - before.writes };
        if (unit != nullptr)
            result.gaps = unit->takeGaps();
        return result;
    }

    std::unique_ptr<PtyInstrumentPort> unit;
    std::string devicePath;
    std::unique_ptr<SysExMessageQueue> queue;
    std::unique_ptr<MsgProc> dispatcher;
    std::unique_ptr<LinkWiring> wiring;
    std::shared_ptr<WatchedSerialPort> port;
    std::unique_ptr<MidiDeviceBase> link;
};

void printHeader()
{
    std::printf ("%-11s %7s %6s %-8s %8s %11s %11s %9s %9s %9s %9s %7s\n", "line", "rate", "slice", "phase", "requests",
                 "to unit", "from unit", "elapsed", "wire", "trips", "bound", "ratio");
}

void printPhase (const BenchRun& run, const char* phase, const PhaseResult& r, double roundTrip)
{
    const auto bytes = (double) (r.counts.bytesOut + r.counts.bytesIn);
    const auto wire = run.lineRate > 0 ? bytes * 10.0 / run.lineRate : 0.0;
    const auto trips = (double) r.counts.writes * roundTrip;
    const auto bound = wire + trips;

    char rate[16];
    std::snprintf (rate, sizeof (rate), "%d", run.lineRate);
    std::printf ("%-11s %7s %6d %-8s %8lld %11llu %11llu %8.2fs %8.2fs %8.2fs %8.2fs %7s%s\n",
                 run.morda ? "Mordatrone" : "Tarqatrone", run.lineRate > 0 ? rate : "unpaced", run.sliceSize, phase,
                 (long long) r.requests, (unsigned long long) r.counts.bytesOut, (unsigned long long) r.counts.bytesIn,
                 r.seconds, wire, trips, bound,
                 run.lineRate > 0 ? juce::String (r.seconds / bound, 3).toRawUTF8() : "-",
                 r.succeeded ? "" : "  FAILED");

    const auto overhead = r.seconds - bound;
    if (r.requests > 0)
        std::printf ("%-11s %7s %6s %-8s beyond the bound: %.2f s, %.3f ms per request, %.3f ms per frame sent (%llu frames)\n",
                     "", "", "", "", overhead, overhead * 1000.0 / (double) r.requests,
                     overhead * 1000.0 / (double) std::max<uint64_t> (1, r.counts.writes),
                     (unsigned long long) r.counts.writes);
    if (r.gaps)
        std::printf ("%-11s %7s %6s %-8s gap at the unit, its reply to the next request: median %.3f ms, mean %.3f ms (%zu); "
                     "slice to acknowledgement or next slice: median %.3f ms, mean %.3f ms (%zu)\n",
                     "", "", "", "", medianOf (r.gaps->requests) / 1000.0, meanOf (r.gaps->requests) / 1000.0,
                     r.gaps->requests.size(), medianOf (r.gaps->slices) / 1000.0, meanOf (r.gaps->slices) / 1000.0,
                     r.gaps->slices.size());
    std::fflush (stdout);
}

/** Serves the simulated unit until the process is stopped. */
int serve (int model, int rate)
{
    PtyInstrumentPort unit (model);
    unit.setLineRate (rate);
    unit.withInstrument ([] (SimulatedInstrument& u) { u.fillWithTestContent(); return 0; });
    std::printf ("%s\n", unit.getDevicePath().c_str());
    std::fflush (stdout);

    for (;;)
        ::pause();
}

/** Backs up, changes, restores and backs up again; true when all went well
    and the unit came back as it was. */
bool runOnce (int model, int rate, const Options& options, double roundTrip)
{
    BenchRun run (model, rate, options);
    if (! run.connect())
        return false;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvek_bench", "");
    folder.createDirectory();
    const auto file = folder.getChildFile (run.morda ? "unit.Mordatronebackup" : "unit.tarqabackup");

    // Measured before the bench copies the unit's memory, and without the
    // simulated unit's frame logs, so that only the program is compared.
    run.forgetUnitLogs();
    releaseFreedMemory();
    const auto idleMemory = residentMegabytes();

    std::optional<SimulatedInstrument::Memory> original;
    if (run.hasBuiltInUnit())
        original = run.unitMemory();
    double backupMegabytes = 0.0;

    auto first = std::make_unique<UnitBackupImage>();
    first->filePath = file.getFullPathName();
    const auto backup = run.backup (*first);
    printPhase (run, "backup", backup, roundTrip);

    bool ok = backup.succeeded && file.existsAsFile();
    if (ok)
        ok = run.change (*first);

    if (ok)
    {
        auto loaded = std::make_unique<UnitBackupImage>();
        ok = loaded->load (file.getFullPathName());
        if (! ok)
            std::cerr << "the backup file does not read back\n";

        if (ok)
        {
            const auto restore = run.restore (*loaded);
            printPhase (run, "restore", restore, roundTrip);
            ok = restore.succeeded;
        }

        backupMegabytes = (double) file.getSize() / (1024.0 * 1024.0);
    }


    // An outside unit is compared through a second backup; the built-in one
    // directly, below.
    if (ok && ! original)
    {
        auto second = std::make_unique<UnitBackupImage>();
        second->filePath = folder.getChildFile ("again").getFullPathName();
        ok = run.backup (*second).succeeded;

        const auto differences = ok ? compareImages (*first, *second, run.morda) : std::string();
        if (! differences.empty())
        {
            std::cerr << "the restored unit differs: " << differences << "\n";
            ok = false;
        }
    }

    if (ok && original)
    {
        const auto now = run.unitMemory();
        if (now.patches != original->patches || now.multis != original->multis || now.favourites != original->favourites
            || now.microTunings != original->microTunings || now.phrase != original->phrase)
        {
            std::cerr << "the unit's memory differs from before the backup\n";
            ok = false;
        }
    }

    // The bench's own image and copy of the unit go first: what stays is the
    // program's (and the simulated unit's), once the link has gone idle again.
    first = nullptr;
    original.reset();

    if (ok)
    {
        const bool idle = run.settle();
        run.forgetUnitLogs();

        // The program hands its free pages back once its queue has been idle
        // a while, which may have passed before the bench let go of its own
        // images: theirs go back the same way, so what is measured is what
        // the program holds.
        releaseFreedMemory();
        const auto after = residentMegabytes();
        std::printf ("%-11s memory before the backup %.1f MB, after the restore %.1f MB (%+.1f MB; the backup file %.1f MB)%s\n",
                     run.morda ? "Mordatrone" : "Tarqatrone", idleMemory, after, after - idleMemory, backupMegabytes,
                     idle ? "" : "; the link's timers still run");
    }

    folder.deleteRecursively();
    return ok;
}
}

int main (int argc, char** argv)
{
    const auto options = parseArguments (argc, argv);
    if (! options)
    {
        printUsage();
        return 2;
    }

    if (options->serveModel > 0)
        return serve (options->serveModel, options->rates.empty() ? 0 : options->rates.front());

    juce::ScopedJuceInitialiser_GUI juce;
    setStatusTextSink ([] (const juce::String& text) { std::cerr << "status: " << text << "\n"; });

    const auto roundTrip = measureRoundTripSeconds();
    std::printf ("round trip of a tiny frame through an unpaced pseudo-terminal: %.1f us\n", roundTrip * 1.0e6);
    printHeader();

    bool allWell = true;
    for (const auto model : options->models)
    {
        if (! options->device.empty())
        {
            allWell = runOnce (model, options->deviceRate, *options, roundTrip) && allWell;
            continue;
        }

        auto rates = options->rates;
        if (rates.empty())
            rates = { model >= 5 ? serialRate : midiRate, 0 };

        for (const auto rate : rates)
            allWell = runOnce (model, rate, *options, roundTrip) && allWell;
    }

    setStatusTextSink (nullptr);
    return allWell ? 0 : 1;
}
