/*
 * Watches device-node changes and, after a settle timer, posts a link reset when the open link's
 * device is no longer present.
 */
#include "link/transport/DeviceChangeHandler.h"

#include "link/transport/MidiDeviceBase.h"

DeviceChangeHandler::DeviceChangeHandler (std::unique_ptr<DeviceWatcher> w)
    : watcher (std::move (w))
{
    if (watcher != nullptr)
        watcher->addListener (this);
}

DeviceChangeHandler::~DeviceChangeHandler()
{
    stopTimer();

    if (watcher != nullptr)
        watcher->removeListener (this);
}

void DeviceChangeHandler::deviceNodesChanged()
{
    // Each notice restarts the timer, so a burst gives one check, settleMs after its last notice.
    startTimer (settleMs);
}

void DeviceChangeHandler::timerCallback()
{
    stopTimer();
    deviceChangeProc();
}

void DeviceChangeHandler::deviceChangeProc()
{
    auto* link = g_midiDevice.load();
    if (link == nullptr || ! link->isOpen() || link->isDevicePresent())
        return;

    juce::MessageManager::callAsync ([] { disconnectAndReset(); });
}

std::unique_ptr<DeviceChangeHandler> createDeviceChangeWindow (std::unique_ptr<DeviceWatcher> watcher)
{
    return std::make_unique<DeviceChangeHandler> (std::move (watcher));
}
