/*
 * Tests the firmware updater panel in its custom dialog over a host app, for both lines. The first
 * line burns a package into a simulated USB unit reached through a UsbGate that can hold the burn
 * at one data packet. The second sends a container to a simulated serial unit behind a
 * pseudo-terminal, found through a fake port source or a fake sysfs tree. The fixture turns the
 * panel's warn and ask boxes into entries of shown and answers, so no modal box blocks a test.
 * SetUp must install the burn settings, device factory and port source before open() makes the app
 * and dialog, and TearDown ends the app before removing them.
 */
#include "app/MyFirmwareUpdaterWindow.h"
#include "widgets/ApplicationDelegate.h"
#include "widgets/CustomDialogComponent.h"
#include "widgets/SharedLookAndFeels.h"
#include "banks/files/SettingsStore.h"
#include "fakes/FakeCdcPortSource.h"
#include "fakes/FakeSysfs.h"
#include "firmware/BurnContext.h"
#include "firmware/FirmwareFileBuilder.h"
#include "platform/CUsbIF.h"
#include "sim/PtySerialUpdateUnit.h"
#include "sim/SimulatedUsbUpdateUnit.h"
#include "support/Artefacts.h"
#include "support/DialogHostApp.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"
#include "support/PeerInput.h"
#include "support/Pixels.h"
#include "support/ScopedEnvironment.h"
#include "support/HostileShapes.h"
#include "support/StandInChooser.h"
#include "widgets/FileChooserDialog.h"

#include <gtest/gtest.h>

using namespace firmwarefiles;

namespace
{
    using UpdaterTestApp = DialogHostApp<>;

    /** Stops the burn at one data packet until the test opens the gate, so
        the panel can be seen (and closed) in the middle of an update. Made
        for every open of the simulated unit; the count runs across opens. */
    class UsbGate
    {
    public:
        explicit UsbGate (int packet) : gatePacket (packet) {}

        std::unique_ptr<UsbBulkDevice> wrap (std::unique_ptr<UsbBulkDevice> device)
        {
            return std::make_unique<Device> (*this, std::move (device));
        }

        bool isReached() const noexcept     { return reached.load(); }
        // Signalling wakes a held writeBulk at once, instead of at the end of its current 5 ms
        // wait.
        void open()                         { opened = true; openedEvent.signal(); }

        /** The gate also opens by itself once the panel is on its way out. */
        std::function<bool()> opensWhen = [] { return false; };

    private:
        // Forwards every call to the wrapped device; only writeBulk can stop, at the gate packet.
        class Device : public UsbBulkDevice
        {
        public:
            Device (UsbGate& g, std::unique_ptr<UsbBulkDevice> d) : gate (g), inner (std::move (d)) {}

            std::vector<DeviceEntry> scan (std::uint16_t v, std::uint16_t p) override   { return inner->scan (v, p); }
            bool open (int position) override        { return inner->open (position); }
            bool isOpen() const override             { return inner->isOpen(); }
            void close() override                    { inner->close(); }
            int readBulk (void* b, int n, int t) override   { return inner->readBulk (b, n, t); }
            PlatformError getLastError() const override      { return inner->getLastError(); }

            int writeBulk (const void* data, int numBytes, int timeoutMs) override
            {
                // A data packet has more than one byte and a second byte equal to 1 modulo 16;
                // only those raise the count, and only the gatePacket-th, 60 in the fixture,
                // waits.
                if (numBytes > 1 && static_cast<const std::uint8_t*> (data)[1] % 16 == 1
                    && ++gate.dataPackets == gate.gatePacket)
                {
                    gate.reached = true;

                    // Held until the test opens the gate, or the panel goes (checked
                    // every few milliseconds); never longer than a test may take.
                    const auto end = juce::Time::getMillisecondCounter() + 20000;
                    // openedEvent is manual-reset, so once open() signals it every wait returns at
                    // once; until then each wait lasts 5 ms, which is how often opensWhen is
                    // asked.
                    while (! gate.opened && ! gate.opensWhen() && juce::Time::getMillisecondCounter() < end)
                        gate.openedEvent.wait (5);
                }

                // The held packet is still written afterwards, so the burn carries on from where
                // it stopped.
                return inner->writeBulk (data, numBytes, timeoutMs);
            }

        private:
            UsbGate& gate;
            std::unique_ptr<UsbBulkDevice> inner;
        };

        const int gatePacket;
        // Atomic because writeBulk and the test reach these from different threads.
        std::atomic<int> dataPackets { 0 };
        std::atomic<bool> reached { false }, opened { false };
        juce::WaitableEvent openedEvent { true };
    };

    struct Box
    {
        juce::String title, text;
        // Lets EXPECT_EQ check a box whole; operator<< below prints it as "title: text" when such
        // a check fails.
        bool operator== (const Box& o) const   { return title == o.title && text == o.text; }
    };

    std::ostream& operator<< (std::ostream& os, const Box& b)   { return os << b.title << ": " << b.text; }

    /** The updater panel in its dialog over a main window, with a simulated
        unit of either line behind it. */
    class UpdaterPanelFixture : public ::testing::Test
    {
    protected:
        /** The line under test: false the first (USB), true the second (serial). */
        virtual bool secondLine() const = 0;

        void SetUp() override
        {
            selectLine (secondLine());
            resetSettings();
            createSharedLookAndFeels();
            burnContext().reset();
            // Short USB timeouts and no pauses keep each burn fast, while the serial timeouts stay
            // wide; installInSteps raises the 1 ms poll interval where a test needs the bar held.
            burnContext().usbReadTimeoutMs = 300;
            burnContext().usbPauseMs = 0;
            burnContext().serialHeaderTimeoutMs = 5000;   // no silent unit here: room for a busy machine
            burnContext().serialPayloadBaseMs = 5000;
            burnContext().serialPollIntervalMs = 1;
            // Each USB device the program asks for is the simulated unit's device wrapped in the
            // gate.
            CUsbIF::getInstance().setDeviceFactory ([this] { return gate.wrap (usbUnit.makeDevice()); });
            setCdcPortSource (ports);
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override
        {
            // The app, with the dialog and panel over it, goes first, while the factory, port
            // source and burn settings it may still use are in place.
            app.reset();
            updaterSerialPort().close();
            setCdcPortSource (nullptr);
            CUsbIF::getInstance().setDeviceFactory ({});
            burnContext().reset();
            deleteSharedLookAndFeels();
            resetSettings();
            selectLine (false);
            folder.deleteRecursively();
        }

        MyFirmwareUpdaterWindow& open()
        {
            app = std::make_unique<UpdaterTestApp>();
            dialog = showCustomDialog (new MyFirmwareUpdaterWindow(), true, "Updater", 33, true);
            EXPECT_NE (dialog, nullptr);
            panel = dynamic_cast<MyFirmwareUpdaterWindow*> (dialog->getContentComponent());
            // Warnings are only recorded; questions are recorded with their callback, which the
            // test calls later to answer, so nothing modal waits for a user.
            panel->boxes.warn = [this] (const juce::String& title, const juce::String& text) { shown.push_back ({ title, text }); };
            panel->boxes.ask = [this] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)
            {
                shown.push_back ({ title, text });
                answers.push_back (answer);
            };
            return *panel;
        }

        juce::Image snapshot (const juce::String& step)
        {
            // Only the panel's area is captured, so picture positions are relative to the panel's
            // origin, which placeOf accounts for.
            const auto picture = dialog->createComponentSnapshot (dialog->getPanelArea(), true, 1.0f);
            saveTestArtefact (picture, juce::String ("updater-") + (secondLine() ? "morda-" : "tarqa-") + step);
            return picture;
        }

        /** Where a part of the panel shows in a snapshot of it. */
        juce::Rectangle<int> placeOf (juce::Component& part)
        {
            // Moves the part's dialog-space bounds by the panel area's origin to match a picture
            // from snapshot().
            return dialog->getLocalArea (&part, part.getLocalBounds()) - dialog->getPanelArea().getPosition();
        }

        /** A button's caption is white while it can be pressed, grey while not. */
        void expectCaptionLooksEnabled (const juce::Image& picture, juce::Button& button, bool enabled)
        {
            // Reduced by 3 pixels to stay off the button's border; a brightest value between 0.7
            // and 0.9 fails either way.
            const auto brightest = pixels::brightest (picture, placeOf (button).reduced (3));
            if (enabled)
                EXPECT_GT (brightest, 0.9f) << button.getButtonText();
            else
                EXPECT_LT (brightest, 0.7f) << button.getButtonText();
        }

        /** A firmware file of the line in the test folder. */
        juce::File writeFile (const Bytes& bytes, const juce::String& name)
        {
            const auto file = folder.getChildFile (name);
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            return file;
        }

        void load (const juce::File& file)
        {
            panel->loadFirmwareFileAsync (file.getFullPathName());
            // loadFirmwareFileAsync disables Start and the close button before it returns, and
            // these checks see that before any message is pumped.
            EXPECT_FALSE (panel->getStartUpdateButton().isEnabled());   // at once, before the job ran
            EXPECT_FALSE (dialog->getCloseButton()->isEnabled());
            snapshot ("2-reading");
            // The wait also needs Start enabled again, which AFailedLoadEmptiesThePanel relies on
            // after a bad file too.
            ASSERT_TRUE (pumpMessagesUntil ([this] { return ! panel->isBusy() && panel->getStartUpdateButton().isEnabled(); }));
        }

        // Looks the pointer up in openDialogs without using it, so it can be asked after the
        // dialog has closed.
        bool isOpen() const    { return openDialogs.contains (dialog); }

        std::unique_ptr<UpdaterTestApp> app;
        CustomDialogComponent* dialog = nullptr;
        MyFirmwareUpdaterWindow* panel = nullptr;
        std::vector<Box> shown;
        std::vector<std::function<void (bool)>> answers;
        SimulatedUsbUpdateUnit usbUnit;
        UsbGate gate { 60 };   // of about 245 data packets in the large package
        std::shared_ptr<FakeCdcPortSource> ports = std::make_shared<FakeCdcPortSource>();
        // createTempFile only gives an unused name; SetUp creates it as a folder and TearDown
        // deletes it.
        juce::File folder { juce::File::createTempFile ("updater") };
    };

    class UpdaterPanelTest : public UpdaterPanelFixture, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool secondLine() const override   { return GetParam(); }
    };

    Bytes largePackage (PackageBuilder& builder)
    {
        // Two parts of 120000 and 3000 bytes; the builder keeps their data in parts, which the
        // tests compare with the unit's flash.
        builder.withTail (0, '5', 'Z').addPart ("K9 code", 120000, "TQ5Z-2.0").addPart ("K9 system", 3000);
        return builder.build();
    }

    /** The unit reports its install in steps and stays at half way for
        holdPolls status requests, so the test sees the bar in the middle
        however busy the machine is. */
    void installInSteps (PtySerialUpdateUnit& unit, int holdPolls)
    {
        std::vector<PtySerialUpdateUnit::Status> steps;

        // With holdPolls 80: 10 to 40 gives 4 steps, then 80 at 50, then 60 to 100 gives 5, 89 in
        // all; at 25 ms a poll the hold lasts about 2 s.
        for (int percent = 10; percent < 50; percent += 10)
            steps.push_back ({ percent, 1, 1, true });

        steps.insert (steps.end(), (size_t) holdPolls, { 50, 1, 1, true });

        for (int percent = 60; percent <= 100; percent += 10)
            steps.push_back ({ percent, 1, 1, true });

        unit.setStatusScript (steps);
        // Overrides SetUp's 1 ms so the hold covers real time.
        burnContext().serialPollIntervalMs = 25;
    }

    Bytes container (ContainerBuilder& builder)
    {
        // Entry MRD27 with two items of 150000 and 700 bytes; the serial units here are made with
        // the same name.
        builder.addEntry ("MRD27", 2).addItem (150000).addItem (700);
        return builder.build();
    }
}

TEST_P (UpdaterPanelTest, AWholeUpdateFromSelectFileToTheUnplugging)
{
    auto& updater = open();
    ASSERT_EQ (updater.getBounds().getWidth(), 1000);
    snapshot ("1-idle");

    // With no file loaded, Start only warns.
    updater.getStartUpdateButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! shown.empty(); }));
    EXPECT_EQ (shown.back(), (Box { "Alert", "No file selected." }));

    PackageBuilder package;
    ContainerBuilder containerBuilder;
    // Parameter true is the second line, with a container for the serial unit; false gives a
    // package for the USB unit.
    const auto bytes = GetParam() ? container (containerBuilder) : largePackage (package);
    const auto file = writeFile (bytes, GetParam() ? "MRD27.firmware" : "update.dat");
    load (file);
    EXPECT_EQ (updater.getPathEditor().getText(), file.getFullPathName());
    // The loaded file's folder becomes the saved last selection of the line under test.
    EXPECT_EQ (GetParam() ? getLastSelectDatMorda() : getLastSelectDat(), folder.getFullPathName());
    auto picture = snapshot ("3-loaded");
    const auto dark = [] (juce::Colour c) { return c.getPerceivedBrightness() < 0.3f; };
    EXPECT_GT (pixels::count (picture, placeOf (updater.getPathEditor()), dark), 100) << "the file's path in dark text";

    // installInSteps holds the bar at 50% for 80 polls, about 2 s, so the check below can catch
    // the middle of a serial install.
    PtySerialUpdateUnit serialUnit ("MRD27");
    serialUnit.setItems ({});
    installInSteps (serialUnit, 80);
    ports->setPorts ({ FakeCdcPortSource::port (serialUnit.getDevicePath(), "0a67", "8f62") });

    // A double click starts one update.
    updater.getStartUpdateButton().triggerClick();
    updater.getStartUpdateButton().triggerClick();

    // In the middle of the update (the first line's burn waits at its gate).
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        // For the first line the gate holds the burn at packet 60, so the bar stays mid-way until
        // gate.open() below.
        return updater.getProgressValue() > 0.05 && updater.getProgressValue() < 0.95
               && (GetParam() || gate.isReached());
    }));

    // While the update runs, the dialog cannot be closed and no other file can be chosen.
    EXPECT_FALSE (dialog->getCloseButton()->isEnabled());
    EXPECT_FALSE (updater.getSelectFileButton().isEnabled());
    picture = snapshot ("4-updating");
    expectCaptionLooksEnabled (picture, updater.getSelectFileButton(), false);
    expectCaptionLooksEnabled (picture, updater.getStartUpdateButton(), false);
    gate.open();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return updater.getSuccessBox() != nullptr; }));
    EXPECT_TRUE (dialog->getCloseButton()->isEnabled());
    EXPECT_EQ (shown.size(), 1u);   // no box but the success box
    picture = snapshot ("5-done");
    expectCaptionLooksEnabled (picture, updater.getSelectFileButton(), true);
    expectCaptionLooksEnabled (picture, updater.getStartUpdateButton(), true);

    auto* box = updater.getSuccessBox();
    const auto boxPicture = box->createComponentSnapshot (box->getLocalBounds());
    saveTestArtefact (boxPicture, juce::String ("updater-") + (GetParam() ? "morda" : "tarqa") + "-6-success-box");
    const auto light = [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.8f; };
    // Only the top two thirds are counted, where the title and message are, leaving the button row
    // out.
    EXPECT_GT (pixels::count (boxPicture, { 0, 0, boxPicture.getWidth(), boxPicture.getHeight() * 2 / 3 }, light), 300) << "the title and message";

    if (GetParam())
    {
        EXPECT_EQ (serialUnit.image(), bytes);
        EXPECT_EQ (updater.getProgressText(), "Updating: 1/1");
        ports->setPorts ({});   // unplugged
    }
    else
    {
        EXPECT_EQ (usbUnit.count (7), 1);   // one start: one burn
        // Each part's bytes are expected at its own address in the simulated flash.
        EXPECT_EQ (usbUnit.flash[0x40020000], package.parts[0].data);
        EXPECT_EQ (usbUnit.flash[0x47E00000], package.parts[1].data);
        EXPECT_EQ (updater.getProgressText(), "2/2");
        usbUnit.present = false;
    }

    // The unplugging closes the box and the dialog.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! isOpen(); }));
    // theUpdaterWindow is null once the panel has gone with the dialog.
    EXPECT_EQ (theUpdaterWindow, nullptr);
}

TEST_P (UpdaterPanelTest, AFailedLoadEmptiesThePanel)
{
    auto& updater = open();
    PackageBuilder package;
    ContainerBuilder containerBuilder;
    load (writeFile (GetParam() ? container (containerBuilder) : largePackage (package), "good.dat"));
    ASSERT_TRUE (GetParam() ? updater.getContainer().loaded : updater.getPackage().loaded);

    // 120 bytes of one repeated value load as neither a package nor a container.
    load (writeFile (Bytes (120, 0x55), "bad.dat"));
    EXPECT_TRUE (updater.getPathEditor().isEmpty());
    EXPECT_FALSE (GetParam() ? updater.getContainer().loaded : updater.getPackage().loaded);
    EXPECT_EQ (shown.back(), (Box { "Warning", "Invalid file!" }));
    snapshot ("7-invalid-file");
}

TEST_P (UpdaterPanelTest, SelectFileTakesTheChoosersPathOnlyWhenItIsUtf8)
{
    auto& updater = open();
    PackageBuilder package;
    ContainerBuilder containerBuilder;
    const auto file = writeFile (GetParam() ? container (containerBuilder) : largePackage (package), "good.dat");

    {
        // This chooser prints the file's path as its answer; the block's end destroys it before
        // the next chooser is made.
        StandInChooser chooser (file.getFullPathName().toStdString() + "\n");
        updater.getSelectFileButton().triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! updater.isBusy() && updater.getPathEditor().getText() == file.getFullPathName(); }));
        EXPECT_TRUE (chooser.arguments().contains ("--title=Select file"));
    }

    // A name opening with an overlong NUL: a box says why, and the loaded file stays.
    StandInChooser chooser (folder.getFullPathName().toStdString() + "/" + shapes::overlongUtf8FileName (".dat") + "\n");
    updater.getSelectFileButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! shown.empty(); }));

    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    EXPECT_EQ (shown.back(), (Box { "Warning", FileChooserDialog::notUtf8Text (folder.getFullPathName() + "/" + replacement + replacement
                                                                              + juce::String::repeatedString ("A", 200) + ".dat") }));
    EXPECT_EQ (updater.getPathEditor().getText(), file.getFullPathName());
    EXPECT_TRUE (GetParam() ? updater.getContainer().loaded : updater.getPackage().loaded);
}

TEST_P (UpdaterPanelTest, ClosingDuringAnUpdateStopsItAtASafePoint)
{
    auto& updater = open();
    PackageBuilder package;
    ContainerBuilder containerBuilder;
    load (writeFile (GetParam() ? container (containerBuilder) : largePackage (package), "update.dat"));

    PtySerialUpdateUnit serialUnit ("MRD27");
    // 2000 polls at 50%, about 50 s at 25 ms, keep the serial install running long past the close.
    installInSteps (serialUnit, 2000);
    ports->setPorts ({ FakeCdcPortSource::port (serialUnit.getDevicePath(), "0a67", "8f62") });

    // Without this, the first line's burn would stay held at the gate for up to 20 s after the
    // panel closed.
    gate.opensWhen = [] { return theUpdaterWindow == nullptr; };
    updater.getStartUpdateButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        return updater.getProgressValue() > 0.02 && updater.getProgressValue() < 0.9 && (GetParam() || gate.isReached());
    }));
    ASSERT_FALSE (dialog->getCloseButton()->isEnabled());   // the user cannot close it now

    // The program quits: the panel goes, its job ends at the next packet.
    closeCustomDialog (dialog);
    EXPECT_FALSE (isOpen());
    // The USB unit is released by the time the dialog has closed.
    EXPECT_FALSE (usbUnit.claimed);
    EXPECT_EQ (usbUnit.count (8), GetParam() ? 0 : 1);   // the burn ended with its end packet
    EXPECT_LT (usbUnit.count (1), 100);                   // well before its last data packet
}

INSTANTIATE_TEST_SUITE_P (BothLines, UpdaterPanelTest, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "Mordatrone" : "Tarqatrone"; });

namespace
{
    /** The unit check before a USB update, which only the first line has. */
    class TarqatronePanelTest : public UpdaterPanelTest
    {
    protected:
        // Returns once Start has produced a new box or the success box; counting from boxesBefore
        // lets a repeated identical box count too.
        void startAndSettle()
        {
            const auto boxesBefore = shown.size();
            panel->getStartUpdateButton().triggerClick();
            ASSERT_TRUE (pumpMessagesUntil ([&] { return shown.size() > boxesBefore || panel->getSuccessBox() != nullptr; }));
        }
    };
}

TEST_P (TarqatronePanelTest, UnitCheckOutcomes)
{
    // Opened at once, because these tests are about the check before the burn, not its middle.
    gate.open();
    auto& updater = open();
    PackageBuilder package;
    load (writeFile (largePackage (package), "update.dat"));   // made for a Zentar (model 4)

    usbUnit.present = false;
    startAndSettle();
    EXPECT_EQ (shown.back(), (Box { "Warning", "USB device not found!" }));
    // The failed check hands Start back, so the user can try again.
    EXPECT_TRUE (updater.getStartUpdateButton().isEnabled());

    usbUnit.present = true;
    usbUnit.helloText = "i am TQPV";
    startAndSettle();
    EXPECT_EQ (shown.back(), (Box { "Warning", "Incompatible file!" }));

    // A unit that names no model: the user is asked, and Cancel leaves the unit alone.
    usbUnit.helloText = "";
    startAndSettle();
    EXPECT_EQ (shown.back(), (Box { "Message", "Please make sure the connected unit is a Tarqatrone Zentar." }));
    // The question's callback waits in answers, and until it is called Start stays disabled.
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_FALSE (updater.getStartUpdateButton().isEnabled());
    answers.back() (false);
    EXPECT_TRUE (updater.getStartUpdateButton().isEnabled());
    EXPECT_EQ (usbUnit.count (1), 0);

    startAndSettle();
    // answers now holds two callbacks; back() answers the one this start asked.
    answers.back() (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return updater.getSuccessBox() != nullptr; }));
    EXPECT_EQ (usbUnit.flash[0x40020000], package.parts[0].data);
}

TEST_P (TarqatronePanelTest, APackageWithoutModelSkipsTheCheck)
{
    gate.open();
    auto& updater = open();
    PackageBuilder package;
    package.withTail ('x', 'x', 'x').addPart ("K9 code", 2000);
    load (writeFile (package.build(), "update_tq.dat"));
    // With model 0, the empty hello that led to the question in UnitCheckOutcomes gives no box
    // here.
    ASSERT_EQ (updater.getPackage().model, 0);

    usbUnit.helloText = "";
    startAndSettle();
    EXPECT_NE (updater.getSuccessBox(), nullptr);
    EXPECT_TRUE (shown.empty());
    EXPECT_EQ (usbUnit.flash[0x40020000], package.parts[0].data);
}

// Only false is run, as the check exists only on the first line.
INSTANTIATE_TEST_SUITE_P (FirstLine, TarqatronePanelTest, ::testing::Values (false));

namespace
{
    /** How the user answers the "Success!" box. */
    enum class Answer { clickOk, pressReturn, unplugUnit };

    std::string answerName (Answer answer)
    {
        switch (answer)
        {
            case Answer::clickOk:      return "ClickOk";
            case Answer::pressReturn:  return "Return";
            case Answer::unplugUnit:   return "Unplug";
        }

        // Reached only by a value outside the three enumerators.
        return {};
    }

    // Lets gtest print a parameter by its name instead of its bytes.
    void PrintTo (Answer answer, std::ostream* os)   { *os << answerName (answer); }

    /** The "Success!" box after a whole update, answered as a user answers
        it: input through the box's own window, and a unit whose port leaves
        the device listing. The second line's port is found the way the
        program finds it outside tests, in a sysfs tree (ORVEK_SYSFS_ROOT),
        with the simulated unit behind a pseudo-terminal; the first line's
        unit is plugged in in place of the USB layer. */
    class SuccessBoxTest : public UpdaterPanelFixture,
                           public ::testing::WithParamInterface<std::tuple<bool, Answer>>
    {
    protected:
        bool secondLine() const override   { return std::get<0> (GetParam()); }

        void plugIn()
        {
            if (! secondLine())
                return;

            // Made per test, and only for the second line.
            serialUnit = std::make_unique<PtySerialUpdateUnit> ("MRD27");
            serialUnit->setItems ({});
            // The node is the device path with its /dev/ prefix removed, the form the sysfs entry
            // takes.
            const auto node = juce::String (serialUnit->getDevicePath()).fromFirstOccurrenceOf ("/dev/", false, false);
            sysfs.addUsbTty ("ttyACM0", "0a67", "8f62", "1-1", "MORDATRONE", node);
            // With no port source set, ports are listed from the sysfs tree under
            // ORVEK_SYSFS_ROOT.
            setCdcPortSource (nullptr);
        }

        /** The port leaves the listing and the unit ends, as when its cable is pulled. */
        void unplug()
        {
            if (secondLine())
            {
                sysfs.removeTty ("ttyACM0");
                serialUnit->closePort();
            }
            else
            {
                usbUnit.present = false;
            }
        }

        /** What the screen shows over the main window: the window with every
            window of the program above it, in their order. */
        void screen (const juce::String& step)
        {
            auto& mainWindow = *app->window;
            const auto area = mainWindow.getScreenBounds();
            // Cleared RGB, so parts of the area under no window come out black.
            juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
            juce::Graphics g (picture);
            auto& desktop = juce::Desktop::getInstance();
            bool aboveMainWindow = false;

            // Windows before the main window in the desktop's list are skipped; the rest are drawn
            // in list order at their offsets from the main window.
            for (int i = 0; i < desktop.getNumComponents(); ++i)
            {
                auto* window = desktop.getComponent (i);
                aboveMainWindow = aboveMainWindow || window == &mainWindow;

                if (aboveMainWindow && window->isVisible() && window->getScreenBounds().intersects (area))
                    g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds()),
                                   window->getScreenX() - area.getX(), window->getScreenY() - area.getY());
            }

            saveTestArtefact (picture, juce::String ("updater-success-box-") + (secondLine() ? "morda-" : "tarqa-")
                                           + juce::String (answerName (std::get<1> (GetParam()))).toLowerCase() + "-" + step);
        }

        static bool successBoxOnScreen()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (desktop.getComponent (i)->getName() == "Success!" && desktop.getComponent (i)->isVisible())
                    return true;

            return false;
        }

        static juce::Button* findButton (juce::Component& window, const juce::String& text)
        {
            for (auto* child : window.getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                    return button;

            return nullptr;
        }

        static float meanBrightness (const juce::Image& picture, juce::Rectangle<int> area)
        {
            double sum = 0.0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    sum += picture.getPixelAt (x, y).getPerceivedBrightness();

            // jmax keeps an empty area from dividing by zero, and the mean is then 0.
            return (float) (sum / juce::jmax (1, area.getWidth() * area.getHeight()));
        }

        FakeSysfs sysfs;
        // Declared after sysfs, as members are built in declaration order and the variable needs
        // the tree's path.
        ScopedEnvironment sysfsRoot { "ORVEK_SYSFS_ROOT", sysfs.path().c_str() };
        std::unique_ptr<PtySerialUpdateUnit> serialUnit;
    };
}

TEST_P (SuccessBoxTest, OkOrReturnClosesTheBoxAndEndsTheWatchAnUnplugClosesTheDialog)
{
    const auto answer = std::get<1> (GetParam());
    gate.open();
    auto& updater = open();
    PackageBuilder package;
    ContainerBuilder containerBuilder;
    const auto bytes = secondLine() ? container (containerBuilder) : largePackage (package);
    load (writeFile (bytes, secondLine() ? "MRD27.firmware" : "update.dat"));
    // Plugged in after the load and before Start, so the port is listed when the update looks for
    // it.
    plugIn();

    updater.getStartUpdateButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return updater.getSuccessBox() != nullptr; }));
    EXPECT_TRUE (shown.empty());

    if (secondLine())
        EXPECT_EQ (serialUnit->image(), bytes);
    else
        EXPECT_EQ (usbUnit.flash[0x40020000], package.parts[0].data);

    // SafePointer turns null when the box is deleted, which the waits below test.
    juce::Component::SafePointer<juce::AlertWindow> box (updater.getSuccessBox());
    ASSERT_TRUE (box->isShowing());
    ASSERT_TRUE (box->isCurrentlyModal());
    auto* ok = findButton (*box, "OK");
    ASSERT_NE (ok, nullptr);
    // Reduced by 4 to stay on the button's face, away from its border.
    const auto okArea = box->getLocalArea (ok, ok->getLocalBounds()).reduced (4);
    screen ("1-open");

    switch (answer)
    {
        case Answer::clickOk:
        {
            // The button lights up under the pointer, and the click goes through.
            const auto before = box->createComponentSnapshot (box->getLocalBounds());
            peerinput::moveOnto (*ok);
            EXPECT_TRUE (ok->isOver());
            const auto under = box->createComponentSnapshot (box->getLocalBounds());
            // Comparing the same area in two snapshots shows the hover highlight without depending
            // on a fixed colour.
            EXPECT_GT (meanBrightness (under, okArea), meanBrightness (before, okArea) + 0.01f);
            screen ("2-pointer-on-ok");
            peerinput::click (*ok);
            break;
        }

        case Answer::pressReturn:
            peerinput::pressKey (*box, juce::KeyPress (juce::KeyPress::returnKey));
            break;

        case Answer::unplugUnit:
            unplug();
            ASSERT_TRUE (pumpMessagesUntil ([&] { return ! isOpen(); }));
            EXPECT_EQ (box, nullptr);
            EXPECT_FALSE (successBoxOnScreen());
            EXPECT_EQ (theUpdaterWindow, nullptr);
            screen ("3-after");
            // The unplug closes the whole dialog, so nothing after the switch applies.
            return;
    }

    // The box goes and the watch ends; the panel is ready for another update.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return box == nullptr && ! updater.isBusy(); }));
    EXPECT_FALSE (successBoxOnScreen());
    EXPECT_TRUE (updater.getStartUpdateButton().isEnabled());
    EXPECT_TRUE (dialog->getCloseButton()->isEnabled());
    screen ("3-after");

    // Nothing watches any more: the unplug leaves the dialog open, and its
    // close button closes it.
    unplug();
    pumpMessages();
    EXPECT_TRUE (isOpen());
    peerinput::click (*dialog->getCloseButton());
    // The click through the peer closes the dialog at once, with no message pumped.
    EXPECT_FALSE (isOpen());
}

INSTANTIATE_TEST_SUITE_P (BothLinesEveryAnswer, SuccessBoxTest,
                          ::testing::Combine (::testing::Values (false, true),
                                              ::testing::Values (Answer::clickOk, Answer::pressReturn, Answer::unplugUnit)),
                          [] (const auto& info)
                          {
                              // Gives names such as TarqatroneClickOk or MordatroneUnplug.
                              return (std::get<0> (info.param) ? "Mordatrone" : "Tarqatrone") + answerName (std::get<1> (info.param));
                          });
