/*
 * Drives the MIDI device dialog from inside its own modal loop, since run and chooseFor block
 * until it closes and InsideTheDialog's timer does the clicking. The first test runs it on fixed
 * port lists. It checks the filtered combo boxes, how choosing an input moves the output to its
 * twin, what the dialog looks like and the indices it returns. The second runs chooseFor over a
 * working link, request queue and dispatcher wired to a simulated unit. It checks that the link
 * keeps serving requests under the dialog, connects the chosen pair, and resets itself when
 * nothing is chosen.
 */
#include "link/transport/DeviceDetection.h"
#include "link/LinkWiring.h"
#include "link/transport/MidiDeviceBase.h"
#include "app/MidiDeviceDialog.h"
#include "link/dispatch/MsgProc.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/unit/TarqaBank.h"
#include "link/unit/UnitOperations.h"
#include "banks/state/SharedState.h"
#include "banks/state/StatusText.h"
#include "fakes/FakeMidiBackend.h"
#include "fakes/FakeTransferProgress.h"
#include "sim/InProcessInstrumentLink.h"
#include "support/Artefacts.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** Runs steps inside the dialog's own message loop, every 10 ms, until one
    returns true; gives up (and cancels the dialog) after timeoutMs. */
class InsideTheDialog : private juce::Timer
{
public:
    // Must be made before the call that opens the dialog, because that call blocks and only this
    // timer gets the step run meanwhile.
    explicit InsideTheDialog (std::function<bool (juce::AlertWindow&)> stepToRun, int timeoutMs = 10000)
        : step (std::move (stepToRun)), deadline (juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs)
    {
        startTimer (10);
    }

    // Set only when the deadline passes while an alert is modal; if none ever opens, the timer
    // idles and this stays false.
    bool timedOut = false;

private:
    void timerCallback() override
    {
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (window == nullptr)
            return;

        if (juce::Time::getMillisecondCounter() > deadline)
        {
            timedOut = true;
            stopTimer();
            // Cancelling ends the blocking run, so a step that never succeeds fails the test
            // instead of hanging it.
            window->exitModalState (0);
            return;
        }

        if (step (*window))
            stopTimer();
    }

    std::function<bool (juce::AlertWindow&)> step;
    juce::uint32 deadline;
};

juce::Button* buttonNamed (juce::AlertWindow& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

juce::StringArray itemsOf (juce::ComboBox& combo)
{
    juce::StringArray items;
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add (juce::String (combo.getItemId (i)) + ":" + combo.getItemText (i));
    return items;
}
}

TEST (MidiDeviceDialog, ListsThePortsLinksTheTwinsAndReturnsTheChoice)
{
    const juce::StringArray inputs { "Through", "mordatrone Edit", "TARQATRONE A", "TARQATRONE B" };
    const juce::StringArray outputs { "TARQATRONE B", "Mordatrone X", "Synth" };

    InsideTheDialog script ([] (juce::AlertWindow& window)
    {
        EXPECT_EQ (window.getName(), "Select MIDI Device");
        EXPECT_EQ (window.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff3b545a));

        auto* input = window.getComboBoxComponent ("MIDIInput");
        auto* output = window.getComboBoxComponent ("MIDIOutput");
        if (input == nullptr || output == nullptr)
        {
            ADD_FAILURE() << "the two combo boxes are missing";
            window.exitModalState (0);
            return true;
        }

        // The other line's ports are left out; ids keep their places in the full lists.
        EXPECT_EQ (itemsOf (*input), juce::StringArray ({ "1:Through", "3:TARQATRONE A", "4:TARQATRONE B" }));
        // Ids are the full-list index plus one: Synth is outputs[2], id 3, and Mordatrone X at id
        // 2 is left out.
        EXPECT_EQ (itemsOf (*output), juce::StringArray ({ "1:TARQATRONE B", "3:Synth" }));
        EXPECT_EQ (input->getSelectedId(), 3) << "the open input is preselected";
        EXPECT_EQ (output->getSelectedId(), 0);

        // Id 4 is TARQATRONE B, and the output list has a port of that exact name at id 1.
        input->setSelectedId (4, juce::sendNotificationSync);
        EXPECT_EQ (output->getSelectedId(), 1) << "the twin of the same name";
        input->setSelectedId (3, juce::sendNotificationSync);
        EXPECT_EQ (output->getSelectedId(), 0) << "no twin: the output is cleared";
        output->setSelectedId (3, juce::sendNotificationSync);
        input->setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (output->getSelectedId(), 3) << "a port of no line leaves the other side alone";
        // Ends on TARQATRONE B with its twin, so OK returns input 3 and output 0, the ids minus
        // one.
        input->setSelectedId (4, juce::sendNotificationSync);

        saveScaledSnapshots (window, "midi-device-dialog", { 1.0f });

        // What the user sees: both boxes show the chosen port in light text on
        // their dark field, and the two buttons stand out from the background.
        const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        const auto light = [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.8f; };
        for (auto* combo : { input, output })
        {
            const auto field = window.getLocalArea (combo, combo->getLocalBounds());
            // Trims a square the height of the field off its right end, so only the text area of
            // the box is counted.
            EXPECT_GT (pixels::count (picture, field.withTrimmedRight (field.getHeight()), light), 40) << combo->getName();
        }
        for (const char* name : { "OK", "Cancel" })
            if (auto* button = buttonNamed (window, name))
            {
                const auto face = window.getLocalArea (button, button->getLocalBounds()).reduced (4);
                const auto background = pixels::near (window.findColour (juce::AlertWindow::backgroundColourId), 6);
                // Fewer than half the face's pixels within 6 of the window background means the
                // button has a fill of its own.
                EXPECT_LT (pixels::count (picture, face, background), face.getWidth() * face.getHeight() / 2) << name;
                EXPECT_GT (pixels::count (picture, face, light), 20) << name << " has its caption";
            }

        if (auto* ok = buttonNamed (window, "OK"))
            ok->triggerClick();
        else
            ADD_FAILURE() << "no OK button";
        EXPECT_NE (buttonNamed (window, "Cancel"), nullptr);
        return true;
    });

    const auto choice = MidiDeviceDialog::run (inputs, outputs, "TARQATRONE A", {});
    EXPECT_FALSE (script.timedOut);
    EXPECT_TRUE (choice.accepted);
    EXPECT_EQ (choice.inputIndex, 3);
    EXPECT_EQ (choice.outputIndex, 0);

    // Escape cancels.
    InsideTheDialog escape ([] (juce::AlertWindow& window)
    {
        // Through Component&, the call uses Component's public declaration; virtual dispatch still
        // runs the window's own handling.
        static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        return true;
    });
    EXPECT_FALSE (MidiDeviceDialog::run (inputs, outputs, {}, {}).accepted);
}

//==============================================================================
namespace
{
// The program's link, request queue and dispatcher with their own timers
// running, on MIDI ports with a simulated Tarqatrone Brovane behind the line's
// pair.
class DialogOverLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Collects every status line the program posts, for the comparison at the end of the test.
        setStatusTextSink ([this] (const juce::String& text) { statusTexts.add (text); });

        midi->setInputs ({ "Through", "TARQATRONE" });
        midi->setOutputs ({ "TARQATRONE", "Through" });
        // The simulated unit gets the link's messages only while its output is the port named
        // TARQATRONE; messages sent to Through go nowhere.
        midi->setSendHandler ([this] (const juce::MidiMessage& message)
        {
            if (link->getMidiOutputName() == "TARQATRONE")
                unit.sendToDevice (message.getRawData(), (std::size_t) message.getRawDataSize());
        });
        unit.setReceiver ([this] (const std::vector<uint8_t>& frame) { midi->deliver (frame); });
        unit.withInstrument ([] (SimulatedInstrument& u) { u.fillWithTestContent(); });

        MidiDeviceBase::Options options;
        options.midi = midi;
        options.queue = &queue;
        link = std::make_unique<MidiDeviceBase> (options);
        // Holds a pointer to the link, which is why TearDown resets it first.
        wiring = wireLink ({ &proc, link.get() });
    }

    void TearDown() override
    {
        // The unit is unhooked first, so a late frame is not delivered into the fake backend
        // during teardown; the wiring then goes before the link it points to.
        unit.setReceiver (nullptr);
        wiring = nullptr;
        link = nullptr;
        setStatusTextSink (nullptr);
        // g_connectedDeviceType is global and these tests change it, so it is put back for the
        // next test.
        g_connectedDeviceType = -1;
    }

    bool waitFor (const std::function<bool()>& condition)   { return pumpMessagesUntil (condition); }

    SysExMessageQueue queue { nullptr, {}, true };
    FakeTransferProgress progress;
    MsgProc proc { queue, &progress, true };
    std::shared_ptr<FakeMidiBackend> midi = std::make_shared<FakeMidiBackend>();
    InProcessInstrumentLink unit { 2 };
    std::unique_ptr<MidiDeviceBase> link;
    std::unique_ptr<LinkWiring> wiring;
    juce::StringArray statusTexts;
};
}

TEST_F (DialogOverLink, ConnectsToTheChosenPairWhileTheLinkKeepsWorking)
{
    auto bank = std::make_unique<TarqaBank>();
    bool asked = false;

    InsideTheDialog script ([&] (juce::AlertWindow& window)
    {
        auto* input = window.getComboBoxComponent ("MIDIInput");
        auto* output = window.getComboBoxComponent ("MIDIOutput");

        // Under the open dialog the timers run: a first connection is made and
        // a bank is read from the unit before anything is chosen.
        if (g_connectedDeviceType != 2)
        {
            // connectMidi (1, 0) opens inputs[1] and outputs[0], both named TARQATRONE, the pair
            // the unit answers on; the step then waits for the detection to report type 2.
            if (! link->isOpen())
                link->connectMidi (1, 0);
            return false;
        }

        // Patch 5 gets a name once the requested bank has come in; asked keeps it to one request
        // while the reply is on its way.
        if (bank->getPatchName (5).isEmpty())
        {
            if (! asked)
                bank->requestFromUnit (1);
            asked = true;
            return false;
        }

        // Set just before choosing, so the check after chooseFor shows that the dialog's choice
        // clears it.
        g_autoConnect = true;
        // Id 2 is inputs[1], TARQATRONE; its twin in the output list is id 1.
        input->setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (output->getSelectedId(), 1);
        buttonNamed (window, "OK")->triggerClick();
        return true;
    });

    MidiDeviceDialog::chooseFor (*link);
    // Passing also proves the bank arrived while the modal loop ran, since the step waited for it.
    EXPECT_FALSE (script.timedOut) << "the link's timers stopped under the dialog";
    EXPECT_EQ (bank->getPatchName (5), "B-5");

    EXPECT_FALSE (g_autoConnect) << "a chosen pair is not part of a scan";
    EXPECT_EQ (link->getMidiInputName(), "TARQATRONE");
    EXPECT_EQ (link->getMidiOutputName(), "TARQATRONE");
    // Cleared so the wait below only passes once the chosen pair has been detected anew.
    g_connectedDeviceType = -1;
    EXPECT_TRUE (waitFor ([] { return g_connectedDeviceType == 2; }));

    // OK with nothing chosen opens nothing, says so, and resets the link.
    InsideTheDialog nothing ([] (juce::AlertWindow& window)
    {
        window.getComboBoxComponent ("MIDIInput")->setSelectedId (0, juce::sendNotificationSync);
        window.getComboBoxComponent ("MIDIOutput")->setSelectedId (0, juce::sendNotificationSync);
        buttonNamed (window, "OK")->triggerClick();
        return true;
    });
    statusTexts.clear();
    MidiDeviceDialog::chooseFor (*link);
    EXPECT_EQ (statusTexts, juce::StringArray ("MIDI device input/output connection error."));
    EXPECT_FALSE (link->isOpen());
    EXPECT_EQ (g_connectedDeviceType, -1);
}
