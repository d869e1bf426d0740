#pragma once

#include "platform/DeviceWatcher.h"

#include <juce_events/juce_events.h>

#include <atomic>

/** Device notices from udev's monitor (tty, usb and sound devices added or
    removed). A thread of its own waits for the events; listeners hear of them
    on the message thread, several close together as one notice. */
class UdevDeviceWatcher final : public DeviceWatcher,
                                private juce::Thread,
                                private juce::AsyncUpdater
{
public:
    UdevDeviceWatcher();
    ~UdevDeviceWatcher() override;

    using DeviceWatcher::addListener;      // not the thread's
    using DeviceWatcher::removeListener;

    /** False when udev could not be reached, and after stop: the watcher is then silent. */
    bool isWatching() const   { return isThreadRunning(); }

    /** Ends the watch: returns once its thread has ended, whether or not udev
        sends anything. The destructor calls it. */
    void stop();

    /** Whether a udev daemon runs here, so its monitor will hear anything. */
    static bool isUdevRunning();

    /** The kernel id of the watch thread once it is about to wait for udev,
        0 before: from then on it only ever blocks in that wait, so a test can
        stop the watcher while its thread sleeps there. */
    int getWaitingThreadId() const noexcept   { return waitingThreadId; }

private:
    void run() override;
    void handleAsyncUpdate() override;

    struct udev* udevContext = nullptr;
    struct udev_monitor* monitor = nullptr;
    int stopFd = -1;
    std::atomic<int> waitingThreadId { 0 };
};
