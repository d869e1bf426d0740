#pragma once

#include "platform/DeviceWatcher.h"
#include "platform/SystemRoots.h"

#include <juce_events/juce_events.h>

/** Device notices by looking: every interval it lists the tty, USB and sound
    devices in sysfs and tells listeners when the list changed. Runs on the
    message thread's timer; a listing of sysfs takes microseconds and never waits.
    The sysfs root is a parameter so tests can watch a tree in a temporary folder. */
class SysfsPollingDeviceWatcher final : public DeviceWatcher,
                                        private juce::Timer
{
public:
    /** Called on the message thread. */
    explicit SysfsPollingDeviceWatcher (std::string sysfsRoot = SystemRoots::sysfsRoot(), int intervalMs = 500);
    ~SysfsPollingDeviceWatcher() override;

private:
    void timerCallback() override;
    juce::StringArray takeSnapshot() const;

    juce::File root;
    juce::StringArray lastSnapshot;
};
