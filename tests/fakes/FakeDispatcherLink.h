#pragma once

#include "link/dispatch/DispatcherLink.h"
#include "link/dispatch/MsgProc.h"

#include <functional>

/** Stands in for the instrument link and its scan: each call runs the
    test's function when one is set; otherwise no unit is present, none is
    connected and no scan runs. */
struct FakeDispatcherLink : DispatcherLink
{
    void disconnectAndReset() override                    { if (onDisconnect) onDisconnect(); }
    bool isDevicePresent() override                       { return devicePresent && devicePresent(); }
    int connectedDeviceType() const override              { return deviceType ? deviceType() : -1; }
    void setConnectedDevice (const HardwareVersionRecord& r) override { if (onConnectedDevice) onConnectedDevice (r); }
    bool isAutoConnecting() const override                { return scanning && scanning(); }
    void endScan() override                               { if (onEndScan) onEndScan(); }
    void detectNextDevice() override                      { if (onDetectNext) onDetectNext(); }

    std::function<void()> onDisconnect;
    std::function<bool()> devicePresent;
    std::function<int()> deviceType;
    std::function<void (const HardwareVersionRecord&)> onConnectedDevice;
    std::function<bool()> scanning;
    std::function<void()> onEndScan;
    std::function<void()> onDetectNext;
};

/** What the dispatcher told its listeners, as the test's functions. */
struct FakeDispatcherListener : MsgProc::Listener
{
    void bankListReceived (int mode, const juce::StringArray& names) override { if (onBankList) onBankList (mode, names); }
    void transferCancelled (bool present) override        { if (onCancelled) onCancelled (present); }
    void connectedDeviceChanged (const HardwareVersionRecord& r) override { if (onDevice) onDevice (r); }

    std::function<void (int, const juce::StringArray&)> onBankList;
    std::function<void (bool)> onCancelled;
    std::function<void (const HardwareVersionRecord&)> onDevice;
};
