/*
 * Draws the version panel's rows and turns a click on the size row into sizeClicked calls on the
 * registered listeners. The firmware text is built by splitting the record's number into digits
 * (splitFirmwareVersion) and joining them (formatVersion). setFirmwareVersion does both for the
 * model read from g_connectedDeviceType and repaints. firmwareTextFor does the same for a given
 * model without touching the panel. The size percent and the manager version are stored by their
 * setters and show on the next paint.
 */
#include "app/versionConponent.h"

#include "link/transport/MidiDeviceBase.h"

versionConponent::versionConponent() = default;

void versionConponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (13.0f);
    // Our typeface runs wider than the rows: a long row is narrowed rather than cut.
    auto row = [&g] (const juce::String& text, int y)
    {
        g.drawFittedText (text, 0, y, 110, 15, juce::Justification::left, 1, 0.6f);
    };

    // Rows sit 25 pixels apart. The firmware row is left out while firmwareText is empty, which is
    // the case when no unit is connected.
    row ("WINDOW SIZE " + juce::String (sizePercent) + "%", 0);
    row ("MANAGER " + managerVersion, 25);

    if (firmwareText.isNotEmpty())
        row ("FIRMWARE " + firmwareText, 50);
}

void versionConponent::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getMouseDownPosition();

    // Only the first 90 x 15 pixels of the size row count as a click on it. Listeners are called
    // from the last added back to the first.
    if (position.x >= 0 && position.x < 90 && position.y >= 0 && position.y < 15)
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->sizeClicked();
}

void versionConponent::setFirmwareVersion (const HardwareVersionRecord& record)
{
    // The model is loaded once so that the split and the empty-text check see the same value; -1
    // means no unit.
    const auto connectedType = g_connectedDeviceType.load();
    firmwareVersion = splitFirmwareVersion (record, connectedType);
    firmwareText = connectedType == -1 ? juce::String() : formatVersion (firmwareVersion);
    repaint();
}

void versionConponent::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

juce::String versionConponent::firmwareTextFor (const HardwareVersionRecord& record, int connectedType)
{
    if (connectedType == -1)
        return {};

    return formatVersion (splitFirmwareVersion (record, connectedType));
}

// For example, 123 gives 1.2.3; 1234 gives extra 34 and parts 0.1.2. Only the last three digits of
// what remains are kept, so 123456 gives 2.3.4 with extra 56. On model 3 or 4, 173 becomes 1.1.3.
versionConponent::FirmwareVersion versionConponent::splitFirmwareVersion (const HardwareVersionRecord& record, int connectedType)
{
    FirmwareVersion version;

    // An absent version leaves parts empty, which formatVersion shows as x.x.x.
    if (! record.firmwareVersionPresent)
        return version;

    int value = record.firmwareVersion;

    if (value > 999)
    {
        version.extra = value % 100;
        value /= 100;
    }

    version.parts = { value / 100 % 10, value / 10 % 10, value % 10 };

    // These two models count their middle digit from 6.
    if ((connectedType == 3 || connectedType == 4) && version.parts[1] >= 6)
        version.parts[1] -= 6;

    return version;
}

juce::String versionConponent::formatVersion (const FirmwareVersion& version)
{
    if (version.parts.size() != 3)
        return "x.x.x";

    auto text = juce::String (version.parts[0]) + "." + juce::String (version.parts[1]) + "." + juce::String (version.parts[2]);

    // The extra is padded to two digits, so 1205 shows as 0.1.2.05.
    if (version.extra != -1)
        text << "." << juce::String::formatted ("%.2d", version.extra);

    return text;
}
