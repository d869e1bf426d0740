/*
 * Drives the program's unit sequences end to end against a simulated instrument: bank and patch
 * lists, backup and restore, reads, writes with a burn, and insert, swap and cover. Every test
 * runs over two setups, an in-process MIDI connection and a pseudo-terminal serial line. Each test
 * calls start to build a ConnectedUnit and hook the status text sink and the bank-list listener.
 * It then calls connect to open the link and wait for the connected device type. runUntil and
 * runUntilIdle move things forward, either by pumping the message loop under real timers or by
 * calling step, which advances a fake millisecond clock and ticks the dispatcher and queue by
 * hand. The tests then compare simulator memory, status texts and connection state with what each
 * sequence must leave.
 */
#include "link/transport/MidiDeviceBase.h"
#include "link/dispatch/MsgProc.h"
#include "link/protocol/RequestMessages.h"
#include "link/protocol/ResponseCallbacks.h"
#include "link/protocol/SysExCodes.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/unit/UnitOperations.h"
#include "banks/files/FavFile.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/state/SharedState.h"
#include "banks/state/StatusText.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UnitBackupImage.h"
#include "fakes/FakeSerialPort.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"
#include "support/SlotRange.h"
#include "fakes/FakeDispatcherLink.h"
#include "fakes/WatchedSerialPort.h"
#include "platform/InstrumentPorts.h"
#include "platform/SerialPortTermios.h"
#include "sim/ConnectedUnit.h"

#include <gtest/gtest.h>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;
using Memory = SimulatedInstrument::Memory;

// One parameter set of the suite: name becomes the test-name suffix and the printed form, and
// model is compared with g_connectedDeviceType; a model of 5 or more selects the Morda branches in
// the tests.
struct Setup
{
    const char* name;
    int model;
    bool overPty;   // the serial path; otherwise MIDI ports in process
};

// Lets gtest print a Setup by its name in failure messages and test listings instead of as raw
// bytes.
std::ostream& operator<< (std::ostream& out, const Setup& setup) { return out << setup.name; }

/** The whole program stack against the simulated instrument: the unit
    sequences, the dispatcher, the request queue and the instrument link,
    over MIDI ports (in process, slices of 128) or over a pseudo-terminal
    (the serial path, slices of 8192). With real timers the dispatcher and
    the queue run on their 1 ms timers; otherwise the test ticks them and the
    link's clock moves one millisecond per tick. */
class UnitEndToEnd : public ::testing::TestWithParam<Setup>
{
protected:
    // Detaches panes from the dispatcher before the unit is released, then clears the global
    // status sink so the lambda capturing this fixture is not called once the fixture is gone.
    void TearDown() override
    {
        if (unit != nullptr)
            unit->proc->removeListener (&panes);

        unit = nullptr;
        setStatusTextSink (nullptr);
    }

    // Must run before connect or any runUntil, since those use unit. With fake timers the link
    // reads fakeNowMs, which only step advances. Over the pseudo-terminal the WatchedSerialPort is
    // kept in serialPort so step can wait for the line to settle; the MIDI path gets a
    // FakeSerialPort that nothing else refers to.
    void start (bool realTimers)
    {
        const auto setup = GetParam();
        usesRealTimers = realTimers;

        const ReceiveSilence::Clock clock = realTimers ? ReceiveSilence::Clock (ReceiveSilence::monotonicMs)
                                                       : ReceiveSilence::Clock ([this] { return fakeNowMs.load(); });

        setStatusTextSink ([this] (const juce::String& text)
        {
            // statusTexts is appended here and copied in getStatusTexts under the same mutex, so
            // the sink and the test never touch the array at once.
            const std::lock_guard<std::mutex> guard (lock);
            statusTexts.add (text);
        });

        ConnectedUnit::Options options;
        options.realTimers = realTimers;
        options.clock = clock;

        if (setup.overPty)
            options.serialPort = serialPort = std::make_shared<WatchedSerialPort> (std::make_shared<SerialPortTermios>());
        else
            options.serialPort = std::make_shared<FakeSerialPort>();

        unit = std::make_unique<ConnectedUnit> (setup.model, options);
        // Only the latest bank list is kept; the backup test waits for bankNames to become
        // non-empty as its sign that the list reply was handled.
        panes.onBankList = [this] (int, const juce::StringArray& names) { bankNames = names; };
        unit->proc->addListener (&panes);
    }

    // A failed ASSERT here returns only from connect, not from the test, so a test may continue
    // without a connection and fail on its next assertion. Over the pseudo-terminal the first
    // enumerated CDC port is used.
    void connect()
    {
        const auto setup = GetParam();
        if (setup.overPty)
            ASSERT_TRUE (unit->link->connectCdc (enumerateCdcPorts (0).at (0)));
        else
            ASSERT_TRUE (unit->link->connectMidi (1, 1));

        ASSERT_TRUE (runUntil ([&] { return g_connectedDeviceType == setup.model; }));
    }

    /** Until every request posted so far is finished (they reach the
        dispatcher through the message loop first). */
    std::optional<int> runUntilIdle (int limit = 60000)
    {
        // One pump or step comes first because requests posted just before this call reach the
        // dispatcher through the message loop; without it isIdle could report idle before they are
        // queued.
        if (usesRealTimers)
            pumpMessages();
        else
            step();
        // limit is in milliseconds with real timers and in ticks with the fake clock.
        return runUntil ([this] { return unit->isIdle(); }, limit);
    }

    /** Runs until the condition holds: with real timers for up to timeoutMs,
        otherwise for up to that many ticks. Returns the ticks used (real
        timers: 0), or nothing when the condition never held. */
    std::optional<int> runUntil (const std::function<bool()>& condition, int limit = 60000)
    {
        // Both branches return 0 on success, so callers only check whether a value is present;
        // elapsed time is measured through the ticks member instead, as the silence test does.
        if (usesRealTimers)
        {
            if (! pumpMessagesUntil (condition, limit))
                return std::nullopt;
            return 0;
        }

        // The condition is checked before each tick, so one that already holds costs no tick; with
        // a limit of 30000 at most 30000 steps run before giving up.
        for (int ticks = 0; ! condition(); ++ticks)
        {
            if (ticks >= limit)
                return std::nullopt;
            step();
        }
        return 0;
    }

    /** One millisecond of the program's time. The in-process unit is waited
        for; the pseudo-terminal gets a moment of real time. */
    void step()
    {
        // ticks and fakeNowMs move together, one per call; ticks lets tests measure timeouts, and
        // fakeNowMs is the clock handed to the link when start chose fake timers.
        ++ticks;
        ++fakeNowMs;
        // The dispatcher, then the queue, each millisecond; the queue's timeout constants used by
        // the tests are counted in these ticks.
        unit->proc->tick();
        unit->queue->tick();

        // In process: only when the program sent new frames since the last step is the simulated
        // unit waited for, so its replies exist before time moves on; an unchanged frame count
        // means there is nothing to wait for.
        if (unit->midiUnit != nullptr)
        {
            const auto sent = unit->midiUnit->framesFromProgram().size();
            if (sent != framesSeen)
            {
                framesSeen = sent;
                unit->midiUnit->waitForIdle();
            }
        }
        else if (expectReplies)
        {
            // Before time moves on; a line that never settles fails the test once.
            if (! waitForSerialLineToSettle (*serialPort, { unit->ptyUnit.get() }))
            {
                ADD_FAILURE() << "the serial line did not settle";
                expectReplies = false;
            }
        }

        // Pumping last delivers whatever this step posted to the message loop before the caller
        // checks its condition again.
        pumpMessages();
    }

    juce::StringArray getStatusTexts()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return statusTexts;
    }

    // The returned callback keeps a reference to outcome, so the optional must outlive the
    // sequence; each test keeps it on its own stack until runUntil sees it set.
    std::function<void (bool)> recordOutcome (std::optional<bool>& outcome)
    {
        return [&outcome] (bool succeeded) { outcome = succeeded; };
    }

    bool usesRealTimers = true;
    // Tests clear it when the unit is not meant to answer, so step stops waiting for a serial line
    // that will stay silent.
    bool expectReplies = true;
    std::shared_ptr<WatchedSerialPort> serialPort;
    // Atomic because the link reads it through the clock lambda made in start, while only step
    // writes it.
    std::atomic<int64_t> fakeNowMs { 1000000 };
    int ticks = 0;
    // Frame count from the in-process unit at the last wait; step compares it to detect new
    // traffic.
    std::size_t framesSeen = 0;

    std::mutex lock;
    juce::StringArray statusTexts;
    juce::StringArray bankNames;

    FakeDispatcherListener panes;
    std::unique_ptr<ConnectedUnit> unit;
};

// Every test runs once per setup; the name generator makes the setup name the suffix, as in
// Paths/UnitEndToEnd.<test>/MordatroneOverPty.
INSTANTIATE_TEST_SUITE_P (Paths, UnitEndToEnd,
                          ::testing::Values (Setup { "TarqatroneOverMidi", 3, false },
                                             Setup { "MordatroneOverPty", 6, true }),
                          [] (const ::testing::TestParamInfo<Setup>& info) { return std::string (info.param.name); });
}

TEST_P (UnitEndToEnd, BacksUpTheWholeUnitAndRestoresItByteForByte)
{
    // Of the two setups only model 6 takes the Morda branches here.
    const bool morda = GetParam().model >= 5;
    start (true);
    connect();

    // Bank list and every patch list behind the favourites.
    unit->proc->postMessage (new ReqGetBankListMsg (1));
    ASSERT_TRUE (runUntil ([this] { return ! bankNames.isEmpty(); }));
    EXPECT_EQ (bankNames.size(), 18);

    FavFile favourites;
    favourites.setBankNames (bankNames);
    // Requests the patch names behind every bank: the 18 single banks plus the multi banks, 23
    // lists in all, and the multi lists follow the single ones in patchNames.
    unitRequestPatchLists (&favourites, bankNames.size());
    ASSERT_TRUE (runUntilIdle());
    ASSERT_EQ (favourites.patchNames.size(), 23u);
    // Spot checks one slot per list against the simulator: slot 127 of each single bank and slot 5
    // of each of the five multi banks.
    unit->withUnit ([&favourites] (SimulatedInstrument& u)
    {
        for (int bank = 0; bank < 18; ++bank)
            EXPECT_EQ (favourites.patchNames[bank][127], juce::String (u.patchName (bank, 127))) << "bank " << bank;
        for (int index = 0; index < 5; ++index)
            EXPECT_EQ (favourites.patchNames[18 + index][5], juce::String (u.multiName (index, 5))) << "multi " << index;
        return 0;
    });

    // Back up a fully populated unit to a file.
    const auto original = unit->memory();
    // The temporary path is made into a folder so the backup file can be created inside it.
    const auto folder = juce::File::createTempFile ("backup");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile (morda ? "unit.Mordatronebackup" : "unit.tarqabackup");

    auto image = std::make_unique<UnitBackupImage>();
    image->filePath = file.getFullPathName();

    std::optional<bool> backedUp;
    unitBackup (slotRange (0, 8), slotRange (0, 5), morda, image.get(), recordOutcome (backedUp));
    // A limit of 90000 ms, longer than the default, since a whole-unit backup runs under real
    // timers.
    ASSERT_TRUE (runUntil ([&backedUp] { return backedUp.has_value(); }, 90000));
    EXPECT_TRUE (*backedUp);
    EXPECT_TRUE (file.existsAsFile());
    // The count covers every request the dispatcher queued since connecting, not only the backup's
    // own, and differs by one between the two model lines.
    EXPECT_EQ (unit->proc->getQueuedRequestCount(), 1 + 1 + 2 + 23 + (morda ? 3006 : 3005));

    // Change the unit through the program and behind its back.
    int tokens[2] = {};
    // The bank pointers serve only as identities: the sequences pass them on and the applier logs
    // them in hex, as the rename check below shows; the test never dereferences them.
    auto* single = reinterpret_cast<TarqaBank*> (&tokens[0]);
    auto* multi = reinterpret_cast<MultiTarqaBank*> (&tokens[1]);
    unitSwapPatches (0, 5, slotRange (0, 2), single);
    unitRenamePatch (1, 2, "CHANGED", single);
    unitSwapMultiPatches (1, 3, slotRange (0, 1), multi);
    unitSendFavourites ({ 7 }, true);
    ASSERT_TRUE (runUntilIdle());
    unit->withUnit ([morda] (SimulatedInstrument& u)
    {
        // Changed in the simulator directly, where no program request reaches, so the restore must
        // also bring back micro tunings and, on the Morda line, the phrase.
        u.memory.microTunings[3] = { 1, 2, 3 };
        if (morda)
            u.memory.phrase = { 5 };
        return 0;
    });
    // Guards the final comparison: the restore has real differences to undo.
    ASSERT_FALSE (unitDifferences (unit->memory(), original).empty());
    // An applier log entry is the bank pointer in hex followed by the operation and its arguments.
    EXPECT_TRUE (unit->applier.calls.contains (juce::String::toHexString ((juce::pointer_sized_int) single) + " rename 1 2 CHANGED"));

    // Restore the file into the changed unit.
    auto loaded = std::make_unique<UnitBackupImage>();
    // Loaded back from disk, so the restore works from what was written rather than from the
    // backup's in-memory image.
    ASSERT_TRUE (loaded->load (file.getFullPathName()));

    std::optional<bool> restored;
    unitRestore (morda, *loaded, recordOutcome (restored));
    ASSERT_TRUE (runUntil ([&restored] { return restored.has_value(); }, 90000));
    EXPECT_TRUE (*restored);

    // Memory and flash are read in one withUnit call, so both come from the same moment in the
    // simulator.
    const auto after = unit->withUnit ([] (SimulatedInstrument& u) { return std::make_pair (u.memory, u.flash); });
    EXPECT_EQ (unitDifferences (after.first, original), "");
    // Flash matching the original shows the restore also burned what it wrote, not just loaded
    // working memory.
    EXPECT_EQ (unitDifferences (after.second, original), "") << "burned";
    EXPECT_EQ (unit->withUnit ([] (SimulatedInstrument& u) { return u.burns.back(); }), morda ? 1 : 0);
    // On failure the collected status texts are printed joined by bars.
    EXPECT_TRUE (getStatusTexts().isEmpty()) << getStatusTexts().joinIntoString ("|");

    folder.deleteRecursively();
}

TEST_P (UnitEndToEnd, DroppedRepliesRecoverThroughRetries)
{
    start (false);
    connect();

    // The simulator drops the next two replies; the queue resends each time and reports one status
    // text per retry.
    unit->withUnit ([] (SimulatedInstrument& u) { u.faults.dropReplies = 2; return 0; });
    auto bank = std::make_unique<TarqaDat>();
    unitReadPatches (2, slotRange (0, 10), bank.get(), 0, false);
    // A limit of 40000 ticks under the fake clock.
    ASSERT_TRUE (runUntilIdle (40000));

    // Exactly two retries, counted against a maximum of three, and nothing else reported.
    EXPECT_EQ (getStatusTexts().joinIntoString ("|"), "Retry 1/3.|Retry 2/3.");
    // Retries that succeed leave the connection in place.
    EXPECT_EQ (g_connectedDeviceType.load(), GetParam().model);
    unit->withUnit ([&bank] (SimulatedInstrument& u)
    {
        for (int slot = 0; slot < 10; ++slot)
        {
            // Read into a 5140-byte buffer, then shrunk to the length the getter returns.
            Bytes read (5140);
            read.resize ((std::size_t) (g_isMordaLine ? bank->getMordaPatchData (slot, read.data())
                                                       : bank->getTarqaPatchData (slot, read.data())));
            const auto& stored = u.memory.patches[2][(std::size_t) slot];
            // The stored patch is compared on at most its first 5120 bytes: a 6000-byte patch on
            // 5120, a 300-byte patch whole.
            EXPECT_TRUE (read == Bytes (stored.begin(), stored.begin() + (long) std::min<std::size_t> (stored.size(), 5120)))
                << "slot " << slot << ": " << read.size() << " bytes read, " << stored.size() << " stored";
        }
        return 0;
    });
}

TEST_P (UnitEndToEnd, BackupWhoseFileCannotBeWrittenIsReportedAsFailed)
{
    start (false);
    connect();

    // A file where the backup's folder should be: nothing can be written below it.
    const auto notAFolder = juce::File::createTempFile ("notAFolder");
    // A regular file stands where the backup's folder should be, so the path below it cannot be
    // created.
    ASSERT_TRUE (notAFolder.create().wasOk());
    auto image = std::make_unique<UnitBackupImage>();
    image->filePath = notAFolder.getChildFile ("unit.backup").getFullPathName();

    std::optional<bool> backedUp;
    // Reads only the single-bank range and no multi banks.
    unitBackup (slotRange (2, 3), {}, false, image.get(), recordOutcome (backedUp));
    ASSERT_TRUE (runUntil ([&backedUp] { return backedUp.has_value(); }));

    EXPECT_FALSE (*backedUp);
    EXPECT_EQ (getStatusTexts(), juce::StringArray ("The backup file could not be written."));
    // The image's first bank holds 128 patches even though the write failed, showing the failure
    // came after the whole read.
    EXPECT_EQ (image->banks[0].countPatches(), 128) << "the unit was read";
    EXPECT_EQ (g_connectedDeviceType.load(), GetParam().model) << "the link is fine";
    notAFolder.deleteFile();
}

TEST_P (UnitEndToEnd, UnitThatStopsAnsweringEndsWithTheCommunicationErrorAfterTheLastRetry)
{
    start (false);
    connect();

    // The simulator stops answering the listed request code for the rest of the test.
    unit->withUnit ([] (SimulatedInstrument& u) { u.faults.neverAnswer = { REQ_KEEP_SLIENCE }; return 0; });
    auto bank = std::make_unique<TarqaDat>();
    std::optional<bool> backedUp;
    auto image = std::make_unique<UnitBackupImage>();
    unitBackup (slotRange (0, 1), {}, false, image.get(), recordOutcome (backedUp));

    expectReplies = false;
    // Baseline so only the ticks spent after the backup is started are measured.
    const auto before = ticks;
    ASSERT_TRUE (runUntil ([&backedUp] { return backedUp.has_value(); }, 30000));

    // Sent, then resent three times 5000 ticks apart, given up 5000 ticks later.
    EXPECT_NEAR (ticks - before, 4 * SysExMessageQueue::defaultTimeoutTicks, 10);
    // Four waits of defaultTimeoutTicks: at 5000 ticks each, 20000 ticks, give or take 10.
    EXPECT_FALSE (*backedUp);
    EXPECT_EQ (getStatusTexts(), juce::StringArray ({ "Retry 1/3.", "Retry 2/3.", "Retry 3/3.", DispatcherText::communicationError,
                                                      CompletionText::backupIncomplete }));
    // After the last retry the dispatcher drops the connection, so the device type reads -1.
    EXPECT_EQ (g_connectedDeviceType.load(), -1) << "the connection is dropped";
    // The queue is empty once the sequence has given up.
    EXPECT_TRUE (unit->isIdle());
}

TEST_P (UnitEndToEnd, UnitThatVanishesDuringABurnGivesTheTransferInterruptedText)
{
    start (false);
    connect();

    auto source = std::make_unique<TarqaDat>();
    unit->withUnit ([&source] (SimulatedInstrument& u)
    {
        for (int slot = 0; slot < 2; ++slot)
        {
            // Two fresh patches, built by the simulator, are staged in the source bank in the
            // format of the connected line.
            const auto patch = u.makePatch ("New " + std::to_string (slot), 900 + slot);
            if (g_isMordaLine)
                source->setMordaPatchData (slot, patch.data(), (int) patch.size());
            else
                source->setTarqaPatchData (slot, patch.data(), (int) patch.size());
        }
        u.faults.disappearAfterRequests = 3;   // keep and both writes: the burn finds no unit
        return 0;
    });

    unitWritePatches (4, slotRange (0, 2), source.get(), 0, true, nullptr);
    // The burn request reaching the head of the queue means the requests before it have finished.
    ASSERT_TRUE (runUntil ([this] { return unit->queue->getHeadCode() == REQ_BURN_PATCH; }, 20000));

    // Over the serial port the unit is unplugged: the link notices at once.
    // Over MIDI nothing tells: the burn runs out of its four long waits.
    expectReplies = false;
    if (unit->ptyUnit != nullptr)
        unit->ptyUnit->closeLink();

    // The limit allows the four long burn waits on the MIDI path plus 10 ticks.
    ASSERT_TRUE (runUntil ([this] { return getStatusTexts().contains (DispatcherText::transferInterrupted); },
                           4 * SysExMessageQueue::burnTimeoutTicks + 10));
    // The interruption text is reported in place of the general communication error, not alongside
    // it.
    EXPECT_FALSE (getStatusTexts().contains (DispatcherText::communicationError));
    EXPECT_EQ (g_connectedDeviceType.load(), -1);
    EXPECT_TRUE (unit->isIdle());
}

TEST_P (UnitEndToEnd, CoverInsertAndSwapMoveWhatTheBankModelMoves)
{
    const bool morda = GetParam().model >= 5;
    start (true);
    connect();

    // A fixed seed keeps the 24 trials the same on every run and on both setups.
    juce::Random random (20240611);
    // Every trial starts from the test content, where no two patches are alike.
    const auto original = unit->memory();

    using Slots = std::array<Bytes, SimulatedInstrument::slotsPerBank>;
    // Map a multi bank index to the patch banks that hold its upper and lower parts.
    const auto upper = [] (int index) { return (std::size_t) SysExBank::upperPartBank (index); };
    const auto lower = [] (int index) { return (std::size_t) SysExBank::lowerPartBank (index); };

    // Which slot of the same bank before the edit each slot now holds.
    const auto arrangementOf = [] (const Slots& now, const Slots& was)
    {
        std::vector<int> held;
        for (const auto& patch : now)
            held.push_back ((int) (std::find (was.begin(), was.end(), patch) - was.begin()));
        return held;
    };

    // A single bank, or a multi bank whose part patches must move with its records.
    const auto unitArrangement = [&] (const Memory& now, const Memory& was, bool multi, int index)
    {
        if (! multi)
            return arrangementOf (now.patches[(std::size_t) index], was.patches[(std::size_t) index]);

        const auto records = arrangementOf (now.multis[(std::size_t) index], was.multis[(std::size_t) index]);
        EXPECT_EQ (arrangementOf (now.patches[upper (index)], was.patches[upper (index)]), records) << "upper parts";
        EXPECT_EQ (arrangementOf (now.patches[lower (index)], was.patches[lower (index)]), records) << "lower parts";
        return records;
    };

    // The bank model with one marker per slot (whole multis in a multi bank),
    // moved by its own operation.
    const auto modelArrangement = [morda] (bool multi, const std::function<void (BankDatBase&)>& operation)
    {
        auto single = std::make_unique<TarqaDat>();
        auto multiBank = std::make_unique<MultiTarqaDat>();
        const auto put = [morda] (TarqaDat& bank, int slot, uint8_t kind)
        {
            const uint8_t marker[] = { (uint8_t) slot, kind };
            morda ? bank.setMordaPatchData (slot, marker, 2) : bank.setTarqaPatchData (slot, marker, 2);
        };

        for (int slot = 0; slot < 128; ++slot)
        {
            put (*single, slot, 0x5A);
            put (*multiBank->getPart (false), slot, 0x5B);
            put (*multiBank->getPart (true), slot, 0x5C);
            const uint8_t record[] = { (uint8_t) slot, 0x5D };
            morda ? multiBank->setMordaMultiData (slot, record, 2) : multiBank->setTarqaMultiData (slot, record, 2);
        }

        operation (multi ? static_cast<BankDatBase&> (*multiBank) : static_cast<BankDatBase&> (*single));

        std::vector<int> held;
        for (int slot = 0; slot < 128; ++slot)
        {
            // Sized for the largest slot the getters fill; only the first byte, the marker's slot
            // number, is used.
            uint8_t marker[SlotSize::mordaPatch] = {};
            if (multi)
                morda ? multiBank->getMordaMultiData (slot, marker) : multiBank->getTarqaMultiData (slot, marker);
            else
                morda ? single->getMordaPatchData (slot, marker) : single->getTarqaPatchData (slot, marker);
            held.push_back (marker[0]);
        }
        return held;
    };

    // Adds runs of 1 to 4 slots starting at 0 to 123, so no run passes slot 126; overlapping or
    // touching runs merge in the SparseSet, so the loop draws until the requested number of
    // separate ranges exists.
    const auto randomSelection = [&random] (int ranges)
    {
        juce::SparseSet<int> selection;
        while (selection.getNumRanges() < ranges)
        {
            const auto start = random.nextInt (124);
            selection.addRange ({ start, start + 1 + random.nextInt (4) });
        }
        return selection;
    };

    for (int trial = 0; trial < 24; ++trial)
    {
        // Every third trial, trials 2, 5, 8 and so on, works on a multi bank.
        const bool multi = trial % 3 == 2;
        const int bank = random.nextInt (multi ? 5 : 8);
        const auto selection = randomSelection (1 + random.nextInt (3));
        const auto first = selection.getTotalRange().getStart();
        const auto last = selection.getTotalRange().getEnd() - 1;
        const auto count = selection.size();
        SCOPED_TRACE ("trial " + std::to_string (trial) + (multi ? " multi bank " : " bank ") + std::to_string (bank));
        // Each trial restores the original content, so no two patches are alike and arrangementOf
        // can find each one.
        unit->withUnit ([&original] (SimulatedInstrument& u) { u.memory = original; return 0; });

        // Insert, at a place the bank slot manager accepts.
        int target = 0;
        // Draws a target from 0 to 128. With one range, targets from first to first plus count are
        // refused: selecting 10 to 12 refuses 10 to 13. Targets strictly inside any range longer
        // than one slot are refused too.
        for (;;)
        {
            target = random.nextInt (129);
            bool accepted = true;
            if (selection.getNumRanges() == 1)
                accepted = target < first || target > first + count;
            for (int r = 0; r < selection.getNumRanges(); ++r)
                if (selection.getRange (r).getLength() > 1 && selection.getRange (r).getStart() < target
                    && target < selection.getRange (r).getEnd())
                    accepted = false;
            if (accepted)
                break;
        }

        const auto beforeInsert = unit->memory();
        if (multi)
            unitInsertMultiPatches (bank, target, selection, nullptr);
        else
            unitInsertPatches (bank, target, selection, nullptr);
        ASSERT_TRUE (runUntilIdle());
        EXPECT_EQ (unitArrangement (unit->memory(), beforeInsert, multi, bank),
                   modelArrangement (multi, [&] (BankDatBase& b) { b.insertPatches (target, selection); }))
            << "insert of " << count << " slots from " << first << " at " << target;

        // Swap, with a target the bank slot manager accepts.
        do
            target = random.nextInt (128 - count + 1);
        while (first < target && target < last);

        const auto beforeSwap = unit->memory();
        if (multi)
            unitSwapMultiPatches (bank, target, selection, nullptr);
        else
            unitSwapPatches (bank, target, selection, nullptr);
        ASSERT_TRUE (runUntilIdle());
        EXPECT_EQ (unitArrangement (unit->memory(), beforeSwap, multi, bank),
                   modelArrangement (multi, [&] (BankDatBase& b) { b.swapPatches (target, selection); }))
            << "swap of " << count << " slots from " << first << " with " << target;

        // Cover from another bank: the ranges land one after the other.
        const int source = (bank + 1 + random.nextInt (multi ? 4 : 7)) % (multi ? 5 : 8);
        // Chosen so start plus count stays within the 128 slots.
        const int start = random.nextInt (128 - count + 1);
        const auto beforeCover = unit->memory();
        if (multi)
            unitCoverMultiPatches (bank, start, selection, source, nullptr, nullptr);
        else
            unitCoverPatches (bank, start, selection, source, nullptr, nullptr);
        ASSERT_TRUE (runUntilIdle());

        // The i-th selected slot lands at start plus i in ascending order: selecting 3, 4 and 9
        // with start 20 puts them at 20, 21 and 22, and a multi carries its two parts along.
        auto expected = beforeCover;
        for (int i = 0; i < count; ++i)
        {
            const auto to = (std::size_t) (start + i);
            const auto from = (std::size_t) selection[i];
            if (multi)
            {
                expected.multis[(std::size_t) bank][to] = beforeCover.multis[(std::size_t) source][from];
                expected.patches[upper (bank)][to] = beforeCover.patches[upper (source)][from];
                expected.patches[lower (bank)][to] = beforeCover.patches[lower (source)][from];
            }
            else
            {
                expected.patches[(std::size_t) bank][to] = beforeCover.patches[(std::size_t) source][from];
            }
        }
        EXPECT_EQ (unitDifferences (unit->memory(), expected), "") << "cover of " << count << " slots to " << start;
    }

    // None of the 24 trials may have reported a status text.
    EXPECT_TRUE (getStatusTexts().isEmpty()) << getStatusTexts().joinIntoString ("|");
}
