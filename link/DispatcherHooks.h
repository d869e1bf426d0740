#pragma once

#include "HardwareVersionRecord.h"

#include <juce_core/juce_core.h>
#include <functional>

/** What the request dispatcher and the unit operation sequences reach
    outside the protocol: the instrument link and its device scan, the
    bank-name broadcast and the browser panes. A dispatcher starts with the
    link's own functions in the link's hooks (disconnectAndReset, the
    presence check, the bank-name broadcast, the connected model); the device
    scan and the panes are left to the main editor. Tests put recorders in. A
    hook left empty does nothing (no device present, no scan running, model
    -1). Every hook is called on the message thread, except isAutoConnecting
    and connectedDeviceType, which the sequences read on their caller's
    thread; set them before requests flow. */
struct DispatcherHooks
{
    /** The link's own functions for the hooks it provides. */
    static DispatcherHooks linkDefaults();

    /** Closes the ports and records that no unit is connected. The dispatcher
        has closed the progress window and emptied both queues before. */
    std::function<void()> disconnectAndReset;

    /** Whether the link still reaches the unit (after a Cancel). */
    std::function<bool()> isDevicePresent;

    /** The unit's bank names to every bank-list listener: mode 0 to their
        bank-list slot, mode 1 to their favourites slot. */
    std::function<void (int mode, const juce::StringArray& names)> broadcastBankList;

    /** After a Cancel with the unit still there: the panes that show the
        computer reload, then those that show the unit. */
    std::function<void()> reloadPanes;

    /** After a Cancel with the unit gone: both panes fall back to the computer. */
    std::function<void()> resetPanesToComputer;

    /** The connected model, 1 to 6, or -1. */
    std::function<int()> connectedDeviceType;

    /** Records the model and versions of a unit that answered the version request. */
    std::function<void (const HardwareVersionRecord&)> setConnectedDevice;

    /** True while an automatic device scan runs. */
    std::function<bool()> isAutoConnecting;

    /** The scan found its unit: clears the scan flag and both scan positions. */
    std::function<void()> endScan;

    /** The scan's candidate did not answer: tries the next one. */
    std::function<void()> detectNextDevice;
};
