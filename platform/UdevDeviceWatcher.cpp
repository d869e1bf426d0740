/*
 * Hears device changes from udev: the constructor builds a context and a netlink monitor filtered
 * to tty, usb and sound, and starts the thread only when receiving is enabled and the eventfd
 * exists. The thread polls the monitor and the eventfd together, drains every queued event and, if
 * any was an add or remove, triggers an async update; triggers made before the message thread runs
 * merge into one handleAsyncUpdate. stop writes the eventfd to wake the poll, waits for the
 * thread, then cancels any pending update.
 */
#include "UdevDeviceWatcher.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

UdevDeviceWatcher::UdevDeviceWatcher()
    : juce::Thread ("Device notices"),
      stopFd (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    udevContext = udev_new();

    if (udevContext != nullptr)
        monitor = udev_monitor_new_from_netlink (udevContext, "udev");

    if (monitor != nullptr)
    {
        for (const auto* subsystem : { "tty", "usb", "sound" })
            udev_monitor_filter_add_match_subsystem_devtype (monitor, subsystem, nullptr);

        // On failure the monitor is released and set to null (udev_monitor_unref returns null), so
        // the thread never starts and isWatching stays false.
        if (udev_monitor_enable_receiving (monitor) < 0 || stopFd < 0)
            monitor = udev_monitor_unref (monitor);
    }

    if (monitor != nullptr)
        startThread();
}

UdevDeviceWatcher::~UdevDeviceWatcher()
{
    stop();

    if (monitor != nullptr)
        udev_monitor_unref (monitor);

    if (udevContext != nullptr)
        udev_unref (udevContext);

    if (stopFd >= 0)
        ::close (stopFd);
}

void UdevDeviceWatcher::stop()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        const std::uint64_t one = 1;
        // The poll below waits without limit and the exit flag alone does not wake it; a readable
        // eventfd does.
        [[maybe_unused]] const auto ignored = ::write (stopFd, &one, sizeof (one));
        stopThread (-1);
    }

    // Without the cancel a notice already triggered could still reach listeners after stop.
    cancelPendingUpdate();
}

bool UdevDeviceWatcher::isUdevRunning()
{
    // udev's daemon creates its control socket here; without it the monitor hears nothing.
    return juce::File ("/run/udev/control").exists();
}

void UdevDeviceWatcher::run()
{
    pollfd waitFor[2] { { udev_monitor_get_fd (monitor), POLLIN, 0 }, { stopFd, POLLIN, 0 } };
    waitingThreadId = (int) ::gettid();

    while (! threadShouldExit())
    {
        // A failed or interrupted poll retries, with the exit flag checked first.
        if (::poll (waitFor, 2, -1) <= 0)
            continue;

        // A stop request wins over events that arrived at the same time.
        if ((waitFor[1].revents & POLLIN) != 0)
            break;

        bool changed = false;

        while (auto* device = udev_monitor_receive_device (monitor))
        {
            const auto* action = udev_device_get_action (device);
            // Other actions such as "change" or "bind" are read and dropped without a notice.
            changed = changed || (action != nullptr && (std::strcmp (action, "add") == 0 || std::strcmp (action, "remove") == 0));
            udev_device_unref (device);
        }

        if (changed)
            triggerAsyncUpdate();
    }
}

void UdevDeviceWatcher::handleAsyncUpdate()
{
    notifyDeviceNodesChanged();
}
