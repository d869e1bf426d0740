#pragma once

#include "platform/DeviceWatcher.h"

#include <juce_events/juce_events.h>
#include <memory>

/** Drops the connection when the instrument goes away. On the system's
    device-change notice it lets the devices settle for 500 ms (a one-shot
    timer, so the message thread keeps running; a burst of notices gives one
    check), then resets the link when its ports are open but their device is
    no longer listed.

    Message thread only. */
class DeviceChangeHandler final : private DeviceWatcher::Listener,
                                  private juce::Timer
{
public:
    static constexpr int settleMs = 500;

    explicit DeviceChangeHandler (std::unique_ptr<DeviceWatcher> watcher);
    ~DeviceChangeHandler() override;

    /** The check after the devices settled: posts disconnectAndReset when the
        program's link is open and its device has gone. */
    static void deviceChangeProc();

    bool isSettling() const noexcept { return isTimerRunning(); }

private:
    void deviceNodesChanged() override;
    void timerCallback() override;

    std::unique_ptr<DeviceWatcher> watcher;
};

/** Starts watching for device changes; called once by the main editor, which
    keeps the result for its lifetime. */
std::unique_ptr<DeviceChangeHandler> createDeviceChangeWindow (std::unique_ptr<DeviceWatcher> watcher = createDeviceWatcher());
