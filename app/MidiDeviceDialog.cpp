/*
 * Builds the MIDI device dialog from two combo boxes whose items and ids come from
 * DeviceDialogItems. It links the boxes so that a choice on one side can select the matching port
 * on the other, and it turns the chosen ids back into list positions. chooseFor wraps this for a
 * live link: it reads the link's port lists, checks that the link still exists after the dialog
 * closes, then connects.
 */
#include "app/MidiDeviceDialog.h"

#include "link/transport/DeviceDetection.h"
#include "link/transport/MidiDeviceBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr juce::uint32 backgroundColour = 0xff3b545a;

void fill (juce::ComboBox& combo, const juce::StringArray& names, const juce::String& openName)
{
    // Ids are places in the full list + 1, so hidden devices leave gaps.
    for (const auto& item : DeviceDialogItems::listedDevices (names))
        combo.addItem (item.name, item.id);

    combo.setSelectedId (DeviceDialogItems::selectedId (names, openName), juce::dontSendNotification);
}

void followChoice (juce::ComboBox& changed, juce::ComboBox& other, const juce::StringArray& otherNames)
{
    // When linkedId finds no match, the other side is left as it is; dontSendNotification keeps
    // the other box's onChange from firing, so the two boxes never update each other back and
    // forth.
    if (const auto id = DeviceDialogItems::linkedId (changed.getText(), otherNames))
        other.setSelectedId (*id, juce::dontSendNotification);
}

void onDialogInputChanged (juce::ComboBox& inputCombo, juce::ComboBox& outputCombo, const juce::StringArray& outputNames)
{
    followChoice (inputCombo, outputCombo, outputNames);
}

void onDialogOutputChanged (juce::ComboBox& outputCombo, juce::ComboBox& inputCombo, const juce::StringArray& inputNames)
{
    followChoice (outputCombo, inputCombo, inputNames);
}
}

MidiDeviceDialog::Choice MidiDeviceDialog::run (const juce::StringArray& inputNames, const juce::StringArray& outputNames,
                                                const juce::String& openInputName, const juce::String& openOutputName)
{
    // The combo boxes belong to this window, so the raw pointers captured in their onChange
    // lambdas go away together with them.
    juce::AlertWindow window (title, {}, juce::MessageBoxIconType::NoIcon);
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (backgroundColour));

    window.addComboBox (inputComboName, {}, "MIDI Input");
    window.addComboBox (outputComboName, {}, "MIDI Output");

    auto* inputCombo = window.getComboBoxComponent (inputComboName);
    auto* outputCombo = window.getComboBoxComponent (outputComboName);

    fill (*inputCombo, inputNames, openInputName);
    fill (*outputCombo, outputNames, openOutputName);

    inputCombo->onChange = [inputCombo, outputCombo, outputNames] { onDialogInputChanged (*inputCombo, *outputCombo, outputNames); };
    outputCombo->onChange = [outputCombo, inputCombo, inputNames] { onDialogOutputChanged (*outputCombo, *inputCombo, inputNames); };

    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

    if (window.runModalLoop() != 1)
        return {};

    // Example: id 3 gives index 2; a box with nothing selected has id 0 and gives -1, which is
    // Choice's value for none.
    return { true, inputCombo->getSelectedId() - 1, outputCombo->getSelectedId() - 1 };
}

void MidiDeviceDialog::chooseFor (MidiDeviceBase& link)
{
    // Taken before run, whose message loop may delete the link; the reference then reads null.
    const juce::WeakReference<MidiDeviceBase> self (&link);
    const auto choice = run (link.getMidiInputNames(), link.getMidiOutputNames(),
                             link.getMidiInputName(), link.getMidiOutputName());

    // The message loop ran while the dialog was open: the link may be gone.
    if (self == nullptr || ! choice.accepted)
        return;

    // A connection chosen by hand is not part of a scan: a failed answer is reported, not skipped.
    endDeviceScan();

    if (! link.connectMidi (choice.inputIndex, choice.outputIndex))
        disconnectAndReset();
}
