#pragma once

#include <juce_core/juce_core.h>
#include <functional>

class RespGetHardwareVer;

/** What the request dispatcher and the unit operation sequences reach
    outside the protocol: the instrument link and its device scan, the
    bank-name broadcast and the browser panes. The main editor fills these in
    when it builds the link; tests put recorders in. A hook left empty does
    nothing (a test-less default: no device present, no scan running, model
    -1). Every hook is called on the message thread, except isAutoConnecting
    and connectedDeviceType, which the sequences read on their caller's
    thread. */
struct DispatcherHooks
{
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
    std::function<void (const RespGetHardwareVer&)> setConnectedDevice;

    /** True while an automatic device scan runs. */
    std::function<bool()> isAutoConnecting;

    /** The scan found its unit: clears the scan flag and both scan positions. */
    std::function<void()> endScan;

    /** The scan's candidate did not answer: tries the next one. */
    std::function<void()> detectNextDevice;
};
