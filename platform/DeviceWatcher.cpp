#include "DeviceWatcher.h"

#include "platform/SysfsPollingDeviceWatcher.h"
#include "platform/UdevDeviceWatcher.h"

std::unique_ptr<DeviceWatcher> createDeviceWatcher()
{
    if (UdevDeviceWatcher::isUdevRunning())
    {
        auto watcher = std::make_unique<UdevDeviceWatcher>();

        if (watcher->isWatching())
            return watcher;
    }

    return std::make_unique<SysfsPollingDeviceWatcher>();
}
