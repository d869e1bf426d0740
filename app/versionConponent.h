#pragma once

#include "link/protocol/HardwareVersionRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The version panel at the top right of the main window: the window size in
    percent, the manager's version and the connected unit's firmware version.
    A click on the size row asks for the window-size list. Message thread. */
class versionConponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The WINDOW SIZE row was clicked. Called on the message thread. */
        virtual void sizeClicked() = 0;
    };

    /** The firmware version as it is split for display: three decimal digits
        and, for versions above 999, the last two digits apart (-1 none). */
    struct FirmwareVersion
    {
        std::vector<int> parts;
        int extra = -1;
    };

    versionConponent();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Shows the firmware of a connected unit; an empty row while
        g_connectedDeviceType says no unit is connected. */
    void setFirmwareVersion (const HardwareVersionRecord& record);

    /** Added once; called from the last added to the first. */
    void addListener (Listener* listener);

    void setManagerVersion (const juce::String& version)  { managerVersion = version; }
    void setSizePercent (int percent)                      { sizePercent = percent; }
    int getSizePercent() const noexcept                    { return sizePercent; }
    const juce::String& getFirmwareText() const noexcept   { return firmwareText; }

    /** The firmware row's text for a record and a connected model (-1 none). */
    static juce::String firmwareTextFor (const HardwareVersionRecord& record, int connectedType);
    static FirmwareVersion splitFirmwareVersion (const HardwareVersionRecord& record, int connectedType);
    static juce::String formatVersion (const FirmwareVersion& version);

private:
    juce::String firmwareText;
    juce::String managerVersion;
    FirmwareVersion firmwareVersion;
    int sizePercent = 100;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (versionConponent)
};
