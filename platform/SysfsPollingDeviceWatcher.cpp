/*
 * Notices device changes by polling sysfs on a timer: the constructor takes a baseline snapshot
 * before the timer starts, so devices present at start are not reported, and each tick re-lists
 * three folders and notifies listeners only when the sorted list differs from the last one.
 */
#include "SysfsPollingDeviceWatcher.h"

#include "FolderListing.h"

SysfsPollingDeviceWatcher::SysfsPollingDeviceWatcher (std::string sysfsRoot, int intervalMs)
    : root (juce::String (sysfsRoot))
{
    lastSnapshot = takeSnapshot();
    startTimer (intervalMs);
}

SysfsPollingDeviceWatcher::~SysfsPollingDeviceWatcher()
{
    stopTimer();
}

juce::StringArray SysfsPollingDeviceWatcher::takeSnapshot() const
{
    juce::StringArray names;

    // Prefixing the folder keeps equal names in two folders apart.
    for (const auto* folder : { "class/tty", "bus/usb/devices", "class/sound" })
        for (const auto& entry : FolderListing::list (root.getChildFile (folder), juce::File::findFilesAndDirectories, false).entries)
            names.add (juce::String (folder) + "/" + entry.getFileName());

    // Sorting makes the comparison ignore the order the listing returns.
    names.sort (false);
    return names;
}

void SysfsPollingDeviceWatcher::timerCallback()
{
    auto snapshot = takeSnapshot();

    if (snapshot == lastSnapshot)
        return;

    lastSnapshot = std::move (snapshot);
    notifyDeviceNodesChanged();
}
