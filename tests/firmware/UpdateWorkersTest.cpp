/*
 * Tests the USB and serial update workers end to end against simulated units. USB units are served
 * through CUsbIF's device factory, and serial units are pseudo-terminals listed by a fake CDC port
 * source. RecordingUi records what the worker tells the panel from the worker's thread. waitFor
 * lets a test block until an event appears, and pressOk sets the stop flag that arrived with
 * showSuccess. Each fixture resets burnContext and shortens its timeouts in SetUp, then removes
 * the global hooks in TearDown. Workers that end in a watch run under std::async, so the test can
 * unplug the unit or press OK while the worker waits.
 */
#include "FirmwareFileBuilder.h"

#include "fakes/FakeCdcPortSource.h"
#include "firmware/BurnContext.h"
#include "firmware/UpdateWorkers.h"
#include "platform/CUsbIF.h"
#include "sim/PtySerialUpdateUnit.h"
#include "sim/SimulatedUsbUpdateUnit.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

using namespace firmwarefiles;

namespace
{
    /** Records what a worker tells the panel, from the worker's thread. */
    class RecordingUi : public UpdaterUi
    {
    public:
        // Each call appends one event, so the sequence of enable and disable calls can be compared
        // whole against failed or succeeded.
        void setControlsEnabled (bool enabled) override   { add (enabled ? "enable" : "disable"); }
        // Progress goes to its own list, so event comparisons do not depend on how many progress
        // updates a run produced.
        void setProgress (double fraction, const juce::String& text) override
        {
            const std::lock_guard<std::mutex> l (lock);
            progress.push_back ({ fraction, text });
        }
        void showWarning (const juce::String& text) override   { add ("warning: " + text); }
        // The flag is stored in its own locked block before add runs, because add takes the same
        // non-recursive mutex. Storing it first means a test that has seen "success" always finds
        // a flag for pressOk.
        void showSuccess (std::shared_ptr<std::atomic<bool>> stop) override
        {
            {
                const std::lock_guard<std::mutex> l (lock);
                stopWatching = std::move (stop);
            }
            add ("success");
        }
        void unitUnplugged() override   { add ("unplugged"); }

        /** Waits (bounded) until the event was recorded. */
        bool waitFor (const juce::String& event)
        {
            std::unique_lock<std::mutex> l (lock);
            // The predicate is checked under the lock after each notify. After 20 seconds wait_for
            // returns false, so a caller's ASSERT_TRUE fails instead of hanging.
            return changed.wait_for (l, std::chrono::seconds (20), [&] { return events.contains (event); });
        }

        // Returns a copy taken under the lock, because the worker may still be appending.
        juce::StringArray getEvents()
        {
            const std::lock_guard<std::mutex> l (lock);
            return events;
        }

        std::vector<std::pair<double, juce::String>> getProgress()
        {
            const std::lock_guard<std::mutex> l (lock);
            return progress;
        }

        // Valid only after showSuccess has delivered the flag, which is why every caller first
        // waits for "success".
        void pressOk()
        {
            const std::lock_guard<std::mutex> l (lock);
            stopWatching->store (true);
        }

    private:
        // Notifies every waiter after each append, so any waitFor re-checks its event.
        void add (const juce::String& event)
        {
            const std::lock_guard<std::mutex> l (lock);
            events.add (event);
            changed.notify_all();
        }

        std::mutex lock;
        std::condition_variable changed;
        juce::StringArray events;
        std::vector<std::pair<double, juce::String>> progress;
        std::shared_ptr<std::atomic<bool>> stopWatching;
    };

    // The expected event sequences of a whole run: controls disabled, re-enabled, then either the
    // update-error warning or success.
    const juce::StringArray failed { "disable", "enable", "warning: Update error." };
    const juce::StringArray succeeded { "disable", "enable", "success" };

    // The stream keeps its own copy of the data, so the loaded package does not depend on the
    // lifetime of bytes. EXPECT rather than ASSERT lets a test go on with whatever was loaded.
    DatFileTarqa loadPackage (const Bytes& bytes)
    {
        DatFileTarqa package;
        EXPECT_EQ (package.loadFromFile (std::make_shared<juce::MemoryInputStream> (bytes.data(), bytes.size(), true)), 0);
        return package;
    }

    class UsbUpdateWorkerTest : public ::testing::Test
    {
    protected:
        // The short read timeout keeps failing runs brief, and a zero pause removes waits between
        // packets. The factory reads this->unit at each open, so a test that replaces unit gets
        // the new simulator on the next open.
        void SetUp() override
        {
            burnContext().reset();
            burnContext().usbReadTimeoutMs = 200;
            burnContext().usbPauseMs = 0;
            CUsbIF::getInstance().setDeviceFactory ([this] { return unit->makeDevice(); });
            CUsbIF::getInstance().setWarningHandler ([] (const juce::String&, const juce::String&) {});
        }

        // The hooks capture this, so they are cleared before the fixture is destroyed.
        void TearDown() override
        {
            CUsbIF::getInstance().setDeviceFactory ({});
            CUsbIF::getInstance().setWarningHandler ({});
            burnContext().reset();
        }

        // The package is captured by reference and must outlive the future; every test calls get()
        // while it is still in scope. Without a flag, the stop check always answers false.
        std::future<int> start (const DatFileTarqa& package, std::atomic<bool>* exitFlag = nullptr)
        {
            return std::async (std::launch::async, [this, &package, exitFlag]
            {
                return usbUpdateWorker (package, ui, [exitFlag] { return exitFlag != nullptr && exitFlag->load(); });
            });
        }

        std::unique_ptr<SimulatedUsbUpdateUnit> unit = std::make_unique<SimulatedUsbUpdateUnit>();
        RecordingUi ui;
    };
}

TEST_F (UsbUpdateWorkerTest, BurnsThePackageThenWatchesUntilTheUnitIsUnplugged)
{
    PackageBuilder builder;
    builder.withTail (0, '5', 'Z').addPart ("K9 code", 1500, "TQ5Z-2.0").addPart ("K9 system", 700);
    const auto package = loadPackage (builder.build());

    auto result = start (package);
    ASSERT_TRUE (ui.waitFor ("success"));
    EXPECT_EQ (ui.getEvents(), succeeded);

    // With the unit absent, the watch ends: the worker returns 0 and reports "unplugged" as a
    // fourth event after the three of succeeded.
    unit->present = false;   // unplugged
    ASSERT_EQ (result.get(), 0);
    EXPECT_EQ (ui.getEvents()[3], "unplugged");

    EXPECT_EQ (unit->flash[0x40020000], builder.parts[0].data);
    EXPECT_EQ (unit->flash[0x47E00000], builder.parts[1].data);
    // The message after << is only evaluated when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE (unit->violations.empty()) << unit->violations.front();

    // The bar showed "part/parts" and ended full.
    const auto progress = ui.getProgress();
    ASSERT_FALSE (progress.empty());
    // Part numbers count from 1, so the first part shows "1/2" and the last update is full at
    // "2/2".
    EXPECT_EQ (progress.front().second, "1/2");
    EXPECT_EQ (progress.back(), std::make_pair (1.0, juce::String ("2/2")));
}

TEST_F (UsbUpdateWorkerTest, OkEndsTheWatchAndTheUnitGetsItsBye)
{
    const auto package = loadPackage (PackageBuilder().addPart ("K9 code", 600).build());
    auto result = start (package);
    ASSERT_TRUE (ui.waitFor ("success"));

    // Counts packets of command 3, the bye, sent so far. OK must cause at least one more.
    const auto byesBefore = unit->count (3);
    ui.pressOk();
    ASSERT_EQ (result.get(), 0);
    // Ending the watch with OK reports no "unplugged" event.
    EXPECT_EQ (ui.getEvents(), succeeded);   // no unplugging reported
    EXPECT_GT (unit->count (3), byesBefore);
    EXPECT_FALSE (unit->claimed);
}

TEST_F (UsbUpdateWorkerTest, FailuresEndWithUpdateError)
{
    const auto package = loadPackage (PackageBuilder().addPart ("K9 code", 3000).build());

    // Each fault is applied to a fresh unit and must make the run fail.
    const std::vector<std::function<void (SimulatedUsbUpdateUnit&)>> faults {
        [] (auto& u) { u.dataAnswers.push_back ({ 2, 6 }); },   // "Failed to write flash."
        [] (auto& u) { u.readErrorAt = 4; },                    // the device broke mid-burn
        [] (auto& u) { u.vanishAt = 5; },
        [] (auto& u) { u.present = false; },
        [] (auto& u) { u.wrongChecksumEcho = true; },
    };

    // Each fault is run on the test thread with a fresh RecordingUi, so events from earlier faults
    // do not build up. A failed run returns 1 with exactly the failed sequence.
    for (size_t i = 0; i < faults.size(); ++i)
    {
        SCOPED_TRACE (i);
        // The device factory reads this member at each open, so this simulator serves the next
        // run.
        unit = std::make_unique<SimulatedUsbUpdateUnit>();
        faults[i] (*unit);
        RecordingUi fresh;
        EXPECT_EQ (usbUpdateWorker (package, fresh, {}), 1);
        EXPECT_EQ (fresh.getEvents(), failed);
    }
}

// The flag is already true when the worker starts, so its stop check succeeds from the outset. The
// 50000-byte part makes the bound of under three data packets (command 1) meaningful.
TEST_F (UsbUpdateWorkerTest, AClosingPanelStopsTheBurnBetweenPackets)
{
    const auto package = loadPackage (PackageBuilder().addPart ("K9 code", 50000).build());
    std::atomic<bool> exitFlag { true };
    EXPECT_EQ (start (package, &exitFlag).get(), 1);
    EXPECT_LT (unit->count (1), 3);   // no more than the first packet went out
}

// checkTarqaUnit compares the model named in the hello against the given model number: "TQ5Z"
// answers for 4 and "TQPV" for 1. An empty hello gives noModel, and an absent unit gives notFound.
// With absentForOpens at 2, the check retries opening until the third open answers. The device
// must not be left claimed afterwards.
TEST_F (UsbUpdateWorkerTest, UnitCheckOutcomes)
{
    unit->helloText = "i am TQ5Z";
    EXPECT_EQ (checkTarqaUnit (4), UnitCheck::ready);
    EXPECT_EQ (checkTarqaUnit (1), UnitCheck::otherModel);
    unit->helloText = "";
    EXPECT_EQ (checkTarqaUnit (1), UnitCheck::noModel);
    unit->absentForOpens = 2;   // answers on the third try
    unit->helloText = "i am TQPV";
    EXPECT_EQ (checkTarqaUnit (1), UnitCheck::ready);
    unit->present = false;
    EXPECT_EQ (checkTarqaUnit (1), UnitCheck::notFound);
    EXPECT_FALSE (unit->claimed);

    // A known model number names that product in the question; 0 falls back to the generic
    // sentence.
    EXPECT_EQ (modelQuestion (2), "Please make sure the connected unit is a Tarqatrone Brovane.");
    EXPECT_EQ (modelQuestion (6), "Please make sure the connected unit is a Mordatrone MRDB4.");
    EXPECT_EQ (modelQuestion (0), "Please make sure the correct model is connected.");
}

// The arguments are level, percent text, zero-based part index and part count. Level 1 gives
// fraction percent/100 and "index+1/count", so (1,"50",1,5) shows 0.5 and "2/5". Any other level
// shows nothing.
TEST (UpdateProgress, TextsAtTheirBoundaries)
{
    using Shown = std::optional<std::pair<double, juce::String>>;
    EXPECT_EQ (usbProgressDisplay (1, "0", 0, 5), Shown ({ 0.0, "1/5" }));
    EXPECT_EQ (usbProgressDisplay (1, "50", 1, 5), Shown ({ 0.5, "2/5" }));
    EXPECT_EQ (usbProgressDisplay (1, "100", 4, 5), Shown ({ 1.0, "5/5" }));
    EXPECT_EQ (usbProgressDisplay (2, "Checksum error.", 0, 1), std::nullopt);

    // Fills the four fields with the comma operator and returns what serialProgressDisplay makes
    // of them.
    const auto serial = [] (int state, int item, int count, double fraction)
    {
        SerialProgress p;
        p.state = state, p.item = item, p.count = count, p.fraction = fraction;
        return serialProgressDisplay (p);
    };

    // State 1 shows Transmitting and state 2 shows Updating. A zero count gives "..." without
    // numbers, and state 3 shows nothing.
    EXPECT_EQ (serial (1, 0, 0, 0.0), Shown ({ 0.0, "Transmitting..." }));
    EXPECT_EQ (serial (1, 1, 4, 0.25), Shown ({ 0.25, "Transmitting: 1/4" }));
    EXPECT_EQ (serial (2, 0, 0, 0.0), Shown ({ 0.0, "Updating..." }));
    EXPECT_EQ (serial (2, 2, 3, 1.0), Shown ({ 1.0, "Updating: 2/3" }));
    EXPECT_EQ (serial (3, 1, 1, 1.0), std::nullopt);

    // juce::Time months count from 0, so month 0 becomes "01" and month 11 becomes "12". The name
    // is "log" followed by year, month, day, hour, minute and second, each zero-padded.
    EXPECT_EQ (updateLogFileName (juce::Time (2025, 0, 31, 23, 59, 59)), "log20250131235959.log");
    EXPECT_EQ (updateLogFileName (juce::Time (2026, 11, 1, 0, 0, 5)), "log20261201000005.log");
}

namespace
{
    // The long header and payload bounds leave room on a busy machine, and the 1 ms poll keeps
    // status polling fast.
    class SerialUpdateWorkerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            burnContext().reset();
            burnContext().serialHeaderTimeoutMs = 5000;   // no silent unit here: room for a busy machine
            burnContext().serialPayloadBaseMs = 5000;
            burnContext().serialPollIntervalMs = 1;
            setCdcPortSource (ports);
            // createTempFile only picks a name, so createDirectory makes it a folder for the logs.
            ASSERT_TRUE (logFolder.createDirectory());

            // The container is written to a real file and loaded from it. The damaged-file case
            // shows the worker reads that file again at update time.
            ContainerBuilder builder;
            builder.addEntry ("MRD27", 2).addItem (3000).addItem (500);
            bytes = builder.build();
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            ASSERT_EQ (container.loadFromFile (std::make_shared<juce::FileInputStream> (file)), 0);
        }

        // The shared updater port is closed before the port source is removed, so no port stays
        // open into the next test.
        void TearDown() override
        {
            updaterSerialPort().close();
            setCdcPortSource (nullptr);
            burnContext().reset();
            logFolder.deleteRecursively();
        }

        // Replaces the whole port list, so passing fewer units models unplugging the missing ones.
        // Every unit is listed with the same vendor and product ID strings.
        void plugIn (std::initializer_list<const PtySerialUpdateUnit*> units)
        {
            std::vector<CdcPortInfo> list;

            for (auto* u : units)
                list.push_back (FakeCdcPortSource::port (u->getDevicePath(), "0a67", "8f62"));

            ports->setPorts (list);
        }

        std::future<int> start()
        {
            return std::async (std::launch::async, [this] { return serialUpdateWorker (container, ui, logFolder.getChildFile ("Logs"), {}); });
        }

        // Members are built in declaration order, so temp exists before file takes its path.
        // juce::TemporaryFile deletes its file when the fixture is destroyed.
        std::shared_ptr<FakeCdcPortSource> ports = std::make_shared<FakeCdcPortSource>();
        juce::File logFolder { juce::File::createTempFile ("updatelogs") };
        juce::TemporaryFile temp { "firmware" };
        juce::File file { temp.getFile() };
        Bytes bytes;
        DatFileMorda container;
        RecordingUi ui;
    };
}

// The MRX99 unit is listed first and must be passed over for the MRD27 unit.
TEST_F (SerialUpdateWorkerTest, SkipsAUnitTheContainerIsNotForAndUpdatesTheNext)
{
    PtySerialUpdateUnit other ("MRX99"), unit ("MRD27");
    unit.setStatusScript ({ { 50, 1, 2 }, { 100, 2, 2 } });
    unit.setItems ({ { 'o', 'k', '\n' }, { 0, 1, 2, 255 } });
    plugIn ({ &other, &unit });

    auto result = start();
    ASSERT_TRUE (ui.waitFor ("success"));
    EXPECT_EQ (unit.image(), bytes);
    EXPECT_TRUE (other.image().empty());

    // The log holds the unit's items, whole and in order.
    const auto logs = logFolder.getChildFile ("Logs").findChildFiles (juce::File::findFiles, false, "log*.log");
    ASSERT_EQ (logs.size(), 1);
    juce::MemoryBlock log;
    logs[0].loadFileAsData (log);
    // The log is the two items joined: "ok\n" followed by 0, 1, 2, 255, which makes 7 bytes. An
    // explicit length is needed because the bytes include a zero.
    EXPECT_EQ (log, juce::MemoryBlock ("ok\n\x00\x01\x02\xff", 7));

    // Removing the updated unit from the list ends the watch, and "unplugged" follows success.
    plugIn ({ &other });   // the updated unit is unplugged
    ASSERT_EQ (result.get(), serialUpdateDone);
    EXPECT_EQ (ui.getEvents(), juce::StringArray ({ "disable", "enable", "success", "unplugged" }));

    const auto progress = ui.getProgress();
    ASSERT_FALSE (progress.empty());
    EXPECT_EQ (progress.front().second, "Transmitting...");
    EXPECT_EQ (progress.back().second, "Updating: 2/2");
}

// Each case gets a fresh RecordingUi and runs on the test thread, since none of them reaches a
// watch.
TEST_F (SerialUpdateWorkerTest, OutcomesOfFailedUpdates)
{
    {
        SCOPED_TRACE ("only a unit the container is not for");
        PtySerialUpdateUnit other ("MRX99");
        plugIn ({ &other });
        RecordingUi fresh;
        EXPECT_EQ (serialUpdateWorker (container, fresh, logFolder, {}), serialUpdateIncompatible);
        EXPECT_TRUE (fresh.getEvents().contains ("warning: Incompatible file!"));
    }
    {
        SCOPED_TRACE ("no update-mode port");
        // An empty port list ends with serialUpdateNoPort and the plain update-error sequence.
        ports->setPorts ({});
        RecordingUi fresh;
        EXPECT_EQ (serialUpdateWorker (container, fresh, logFolder, {}), serialUpdateNoPort);
        EXPECT_EQ (fresh.getEvents(), failed);
    }
    {
        SCOPED_TRACE ("the unit's System does not match");
        PtySerialUpdateUnit unit ("MRD27");
        unit.setStatusScript ({ { 104, 1, 1 } });
        plugIn ({ &unit });
        RecordingUi fresh;
        EXPECT_EQ (serialUpdateWorker (container, fresh, logFolder, {}), serialUpdateSystemMismatch);
        EXPECT_TRUE (fresh.getEvents().contains (juce::String ("warning: ") + UpdateTexts::systemMismatch));
    }
    {
        SCOPED_TRACE ("error 2 ends the update without trying the next unit");
        PtySerialUpdateUnit unit ("MRD27"), next ("MRD27");
        unit.setStatusScript ({ { 102, 1, 1 } });
        plugIn ({ &unit, &next });
        RecordingUi fresh;
        EXPECT_EQ (serialUpdateWorker (container, fresh, logFolder, {}), serialUpdateFailed);
        EXPECT_EQ (fresh.getEvents(), failed);
        // The second MRD27 unit received no requests, so the failure was not retried on it.
        EXPECT_TRUE (next.requests().empty());
    }
    {
        SCOPED_TRACE ("the file was damaged after it was loaded");
        PtySerialUpdateUnit unit ("MRD27");
        plugIn ({ &unit });
        auto damaged = bytes;
        // Flipping one byte after loading must fail the update before any port is used.
        damaged[100] ^= 0xFF;
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
        RecordingUi fresh;
        EXPECT_EQ (serialUpdateWorker (container, fresh, logFolder, {}), serialUpdateFailed);
        EXPECT_EQ (fresh.getEvents(), failed);
        EXPECT_TRUE (unit.requests().empty());   // no port was touched
    }
}

TEST_F (SerialUpdateWorkerTest, WithoutItemsNoLogAndOkEndsTheWatch)
{
    PtySerialUpdateUnit unit ("MRD27");
    // With no items the worker writes no log, so the Logs folder never appears.
    unit.setItems ({});
    plugIn ({ &unit });

    auto result = start();
    ASSERT_TRUE (ui.waitFor ("success"));
    ui.pressOk();
    ASSERT_EQ (result.get(), serialUpdateDone);
    EXPECT_EQ (ui.getEvents(), succeeded);
    EXPECT_FALSE (logFolder.getChildFile ("Logs").exists());
}
