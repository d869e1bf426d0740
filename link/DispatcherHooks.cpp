/*
 * Builds the hooks the link can fill itself, each forwarding to the link's globals or the
 * bank-name broadcaster. reloadPanes, resetPanesToComputer, isAutoConnecting, endScan and
 * detectNextDevice stay empty for the editor to set.
 */
#include "DispatcherHooks.h"

#include "MidiDeviceBase.h"
#include "TarqaInfo.h"

DispatcherHooks DispatcherHooks::linkDefaults()
{
    DispatcherHooks hooks;
    hooks.disconnectAndReset = [] { ::disconnectAndReset(); };
    hooks.isDevicePresent = []
    {
        // Loaded on every call, so a link that is installed or cleared later is seen.
        auto* link = g_midiDevice.load();
        return link != nullptr && link->isDevicePresent();
    };
    hooks.broadcastBankList = [] (int mode, const juce::StringArray& names)
    {
        TarqaInfo::getInstance()->broadcastBankList (names, mode);
    };
    hooks.connectedDeviceType = [] { return g_connectedDeviceType.load(); };
    hooks.setConnectedDevice = [] (const HardwareVersionRecord& record) { ::setConnectedDevice (record); };
    return hooks;
}
