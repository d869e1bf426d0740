#include "platform/SysfsPollingDeviceWatcher.h"
#include "platform/UdevDeviceWatcher.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>

namespace
{
struct CountingListener : DeviceWatcher::Listener
{
    void deviceNodesChanged() override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        ++notices;
    }

    int notices = 0;
};

/** Runs the message loop until the listener heard something or the time is up. */
void runMessageLoopUntilNotice (const CountingListener& listener, int expected, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (listener.notices < expected && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

class PollingWatcherOnFakeSysfs : public ::testing::Test
{
protected:
    PollingWatcherOnFakeSysfs()
    {
        root.getChildFile ("class/tty/ttyS0").createDirectory();
        root.getChildFile ("bus/usb/devices/usb1").createDirectory();
    }

    ~PollingWatcherOnFakeSysfs() override   { root.deleteRecursively(); }

    juce::File root { juce::File::createTempFile ("sysfs") };
};
}

TEST_F (PollingWatcherOnFakeSysfs, NoticesDevicesComingAndGoingOnTheMessageThread)
{
    SysfsPollingDeviceWatcher watcher (root.getFullPathName().toStdString(), 20);
    CountingListener listener;
    watcher.addListener (&listener);

    runMessageLoopUntilNotice (listener, 1, 150);
    EXPECT_EQ (listener.notices, 0) << "nothing changed";

    root.getChildFile ("bus/usb/devices/1-1").createDirectory();
    root.getChildFile ("class/tty/ttyACM0").createDirectory();
    runMessageLoopUntilNotice (listener, 1, 2000);
    EXPECT_EQ (listener.notices, 1);

    root.getChildFile ("class/tty/ttyACM0").deleteRecursively();
    runMessageLoopUntilNotice (listener, 2, 2000);
    EXPECT_EQ (listener.notices, 2);

    watcher.removeListener (&listener);
    root.getChildFile ("class/sound/card0").createDirectory();
    runMessageLoopUntilNotice (listener, 3, 150);
    EXPECT_EQ (listener.notices, 2);
}

TEST (UdevDeviceWatcher, StopsAtOnceWhetherOrNotUdevAnswers)
{
    const auto start = std::chrono::steady_clock::now();
    {
        UdevDeviceWatcher watcher;
        CountingListener listener;
        watcher.addListener (&listener);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        watcher.removeListener (&listener);
    }
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));
}
