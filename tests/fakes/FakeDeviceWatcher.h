#pragma once

#include "platform/DeviceWatcher.h"

/** A device watcher a test triggers by hand. */
class FakeDeviceWatcher final : public DeviceWatcher
{
public:
    /** Call on the message thread, as the real watchers notify. */
    void simulateDeviceChange()   { notifyDeviceNodesChanged(); }
};
