#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <optional>
#include <vector>


/** How the link finds its instrument without the user: a scan that tries the
    candidates one at a time until one answers the hardware-version request.
    Tarqatrone line: first the MIDI ports used last time, then every pair of a
    MIDI input and output of the same name that holds the line's port name.
    Mordatrone line: the instrument's USB serial ports. A candidate that opens
    waits for its answer; when that fails (error, unsupported model or no
    answer in time) the dispatcher calls detectNextDevice, which goes on where
    the scan stopped.

    The scan state is the three values below; message thread only (atomic
    because the version request reads the flag where it is posted). */

/** Set while a scan started by autoConnect runs. */
extern std::atomic<bool> g_autoConnect;

/** Position, among the line's MIDI inputs (filterLineDevices), of the next input to try. */
extern std::atomic<int> g_midiScanIndex;

/** Position, among the instrument's serial ports (enumerateCdcPorts, mode 0), of the next port to try. */
extern std::atomic<int> g_cdcScanIndex;

namespace DeviceNames
{
    /** A MIDI port is one of the line's when its name holds this, in any case. */
    extern const juce::String linePortName;         // "TARQATRONE"

    /** The device dialog hides ports whose name holds this, in any case. */
    extern const juce::String otherLinePortName;    // "MORDATRONE"

    extern const char* const tarqaNotDetectedText;  // "Tarqatrone not detected!"
    extern const char* const mordaNotDetectedText;  // "Mordatrone not detected!"
}

/** A device of the line's port list: its name and its place in the full list. */
struct LineDevice
{
    juce::String name;
    int index = -1;

    bool operator== (const LineDevice& other) const { return name == other.name && index == other.index; }
};

/** The devices whose name holds the line's port name, in the list's order. */
std::vector<LineDevice> filterLineDevices (const juce::StringArray& names);

/** Starts a scan: positions back to the start, the scan flag set; on the
    Tarqatrone line the saved ports first, then the candidates. Message thread. */
void autoConnect();

/** Tries the next candidates of the running scan: true when one opened and
    was asked for its model. When none is left the scan ends: the link is
    reset and "Tarqatrone not detected!" (or "Mordatrone not detected!") is
    shown, followed by the reason when a serial port of the unit was found
    but could not be opened (no permission, in use). Message thread. */
bool detectNextDevice();

/** Clears the scan flag and both positions (a unit answered, or the user chose). */
void endDeviceScan();


/** The "Select MIDI Device" dialog's lists and choices, without the window. */
namespace DeviceDialogItems
{
    struct Item
    {
        juce::String name;
        int id = 0;   // place in the full device list + 1

        bool operator== (const Item& other) const { return name == other.name && id == other.id; }
    };

    /** Every device but the other line's, with its id. */
    std::vector<Item> listedDevices (const juce::StringArray& names);

    /** The id of the open port's name in names (exactly), 0 when none is open or listed. */
    int selectedId (const juce::StringArray& names, const juce::String& openName);

    /** After a choice on one side: the id to select on the other side (0
        clears it) when the chosen name is one of the line's, else nothing to do. */
    std::optional<int> linkedId (const juce::String& chosenText, const juce::StringArray& otherNames);
}
