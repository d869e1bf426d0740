#include "DeviceWatcher.h"

#include "platform/SysfsPollingDeviceWatcher.h"
#include "platform/SystemRoots.h"
#include "platform/UdevDeviceWatcher.h"

std::unique_ptr<DeviceWatcher> createDeviceWatcher()
{
    // udev speaks of the real devices only; a moved sysfs root is looked at instead.
    if (! SystemRoots::isSysfsRootMoved() && UdevDeviceWatcher::isUdevRunning())
    {
        auto watcher = std::make_unique<UdevDeviceWatcher>();

        if (watcher->isWatching())
            return watcher;
    }

    return std::make_unique<SysfsPollingDeviceWatcher>();
}
