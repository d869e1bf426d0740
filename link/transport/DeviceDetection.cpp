/*
 * Holds the auto-connect scan state and its steps. autoConnect resets the positions and may first
 * try the saved MIDI ports; detectNextDevice then tries serial ports, or same-named MIDI pairs,
 * from the stored position onward. A candidate that opens moves the position past itself, so the
 * next call resumes after it. When nothing opens, the scan ends, the link is reset and a
 * not-detected status is posted, with the first open refusal appended. The dialog helpers turn
 * device lists into ids equal to the list position plus one, where 0 means nothing is selected.
 */
#include "link/transport/DeviceDetection.h"

#include "platform/InstrumentPorts.h"
#include "link/transport/MidiDeviceBase.h"
#include "banks/model/ConstantTables.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/StatusText.h"

std::atomic<bool> g_autoConnect { false };
std::atomic<int> g_midiScanIndex { 0 };
std::atomic<int> g_cdcScanIndex { 0 };

namespace DeviceNames
{
const juce::String linePortName { g_tarqaLineTag };
const juce::String otherLinePortName { g_mordaLineTag };
const char* const tarqaNotDetectedText = "Tarqatrone not detected!";
const char* const mordaNotDetectedText = "Mordatrone not detected!";
}

// index keeps the place in the full list, which connectMidi needs, while the place in the returned
// vector is what g_midiScanIndex counts.
std::vector<LineDevice> filterLineDevices (const juce::StringArray& names)
{
    std::vector<LineDevice> devices;

    for (int i = 0; i < names.size(); ++i)
        if (names[i].containsIgnoreCase (DeviceNames::linePortName))
            devices.push_back ({ names[i], i });

    return devices;
}

namespace
{
// The first found port that this scan could not open, and why: the reason
// goes with the not-detected text, since an absent unit is not the cause.
// Message thread only.
PlatformError refusedPort;
}

// Clearing the remembered refusal here keeps a later scan's message from carrying an earlier
// scan's reason.
void endDeviceScan()
{
    refusedPort = {};
    g_autoConnect = false;
    g_midiScanIndex = 0;
    g_cdcScanIndex = 0;
}

void autoConnect()
{
    g_midiScanIndex = 0;
    g_cdcScanIndex = 0;
    g_autoConnect = true;
    refusedPort = {};

    if (LinePolicy::current().transport() == LinePolicy::Transport::midi)
    {
        // The saved ports are the first candidate; when they open but stay
        // silent, the scan of the line's ports starts from its beginning.
        auto* link = g_midiDevice.load();
        // When the saved pair opens, the function returns with both positions still 0, so a later
        // detectNextDevice starts from the first candidate.
        if (link != nullptr && link->reconnectLastPorts())
            return;
    }

    detectNextDevice();
}

namespace
{
bool tryNextSerialPort (MidiDeviceBase& link)
{
    const auto ports = enumerateCdcPorts (0);
    const auto first = g_cdcScanIndex.load();

    // A negative position means no serial port is tried, and the scan goes straight to its end.
    if (first < 0)
        return false;

    for (auto position = (size_t) first; position < ports.size(); ++position)
    {
        if (link.connectCdc (ports[position]))
        {
            // Example: ports A, B, C and position 0; A fails and B opens, so the position becomes
            // 2 and the next call tries only C.
            g_cdcScanIndex = (int) position + 1;
            return true;
        }

        // A port gone since it was listed is as good as absent.
        const auto& failure = link.getSerialOpenFailure();
        // Only the first refusal with a real reason is kept; codes none and notFound are passed
        // over.
        if (refusedPort.code == PlatformErrorCode::none
            && failure.code != PlatformErrorCode::none && failure.code != PlatformErrorCode::notFound)
            refusedPort = failure;
    }

    return false;
}

bool tryNextMidiPair (MidiDeviceBase& link)
{
    const auto inputs = filterLineDevices (link.getMidiInputNames());
    const auto outputs = filterLineDevices (link.getMidiOutputNames());
    const auto first = g_midiScanIndex.load();

    // A negative position, or one at or past the input count, means the MIDI candidates are used
    // up.
    if (inputs.empty() || outputs.empty() || ! juce::isPositiveAndBelow (first, (int) inputs.size()))
        return false;

    for (auto position = (size_t) first; position < inputs.size(); ++position)
    {
        // A device shows one name on its input and its output: only exact twins pair up.
        for (const auto& output : outputs)
        {
            if (output.name != inputs[position].name)
                continue;

            // connectMidi takes full-list indexes, not filtered positions. A pair that fails lets
            // the loop try any other output of the same name, then the next input.
            if (link.connectMidi (inputs[position].index, output.index))
            {
                g_midiScanIndex = (int) position + 1;
                return true;
            }
        }
    }

    return false;
}
}

bool detectNextDevice()
{
    const auto& line = LinePolicy::current();
    const bool serial = line.transport() == LinePolicy::Transport::serial;

    if (auto* link = g_midiDevice.load())
        if (serial ? tryNextSerialPort (*link) : tryNextMidiPair (*link))
            return true;

    // The refusal is copied first because endDeviceScan clears it.
    const auto refusal = refusedPort;
    endDeviceScan();
    disconnectAndReset();
    static const char* const notDetected[2] { DeviceNames::tarqaNotDetectedText, DeviceNames::mordaNotDetectedText };
    // The table is in Tarqatrone, Mordatrone order, matching the false/true order used with the
    // policy's pick elsewhere.
    juce::String text (line.pick (notDetected));

    if (refusal.code != PlatformErrorCode::none)
        text << " " << juce::String (refusal.userText);

    postStatusText (text);
    return false;
}


//==============================================================================
namespace DeviceDialogItems
{
std::vector<Item> listedDevices (const juce::StringArray& names)
{
    std::vector<Item> items;

    // Ids are the full-list position plus one, so leaving out the other line's ports leaves gaps:
    // for names X, MORDATRONE 1, Y, the items are X with id 1 and Y with id 3.
    for (int i = 0; i < names.size(); ++i)
        if (! names[i].containsIgnoreCase (DeviceNames::otherLinePortName))
            items.push_back ({ names[i], i + 1 });

    return items;
}

int selectedId (const juce::StringArray& names, const juce::String& openName)
{
    if (openName.isEmpty())
        return 0;

    // indexOf gives -1 for an absent name, and the +1 turns it into 0, the same as nothing open.
    return names.indexOf (openName) + 1;
}

std::optional<int> linkedId (const juce::String& chosenText, const juce::StringArray& otherNames)
{
    if (! chosenText.containsIgnoreCase (DeviceNames::linePortName))
        return std::nullopt;

    // A chosen port of the line selects its exact same-named twin on the other side, or 0 to clear
    // that side when no twin exists.
    return otherNames.indexOf (chosenText) + 1;
}
}
