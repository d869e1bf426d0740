#pragma once

#include <juce_core/juce_core.h>

class MidiDeviceBase;

/** The "Select MIDI Device" dialog: the MIDI inputs and outputs there now (the
    other line's ports left out), the open ports selected, and OK or Cancel.
    Choosing one of the line's ports on one side selects its twin of the same
    name on the other side.

    It runs modally, but in a message loop of its own: timers, the dispatcher
    and the link's replies go on while it is open; only user input elsewhere
    waits. Message thread. */
class MidiDeviceDialog
{
public:
    struct Choice
    {
        bool accepted = false;   // OK; Cancel, Escape or closing give false
        int inputIndex = -1;     // place in the full input list; -1 for none chosen
        int outputIndex = -1;
    };

    static constexpr const char* title = "Select MIDI Device";
    static constexpr const char* inputComboName = "MIDIInput";
    static constexpr const char* outputComboName = "MIDIOutput";

    /** Shows the dialog over these device lists and returns what was chosen. */
    static Choice run (const juce::StringArray& inputNames, const juce::StringArray& outputNames,
                       const juce::String& openInputName, const juce::String& openOutputName);

    /** Runs the dialog over link's devices and connects to the chosen pair; a
        pair that does not open resets the link. A choice made by hand ends a
        running scan. The link may go while the dialog is open. */
    static void chooseFor (MidiDeviceBase& link);
};
