#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

/** Tells listeners that devices came or went (the system's device-change
    notice). Says nothing about which device: listeners check for theirs. */
class DeviceWatcher
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called on the message thread, once for a burst of changes or more often. */
        virtual void deviceNodesChanged() = 0;
    };

    virtual ~DeviceWatcher() = default;

    /** Called on the message thread. */
    void addListener (Listener* listener)      { listeners.add (listener); }
    void removeListener (Listener* listener)   { listeners.remove (listener); }

protected:
    /** Call on the message thread. */
    void notifyDeviceNodesChanged()            { listeners.call ([] (Listener& l) { l.deviceNodesChanged(); }); }

private:
    juce::ListenerList<Listener> listeners;
};

/** The system's watcher: udev's monitor where udev runs, otherwise a poll of
    sysfs (containers and systems without udev send no events). */
std::unique_ptr<DeviceWatcher> createDeviceWatcher();
