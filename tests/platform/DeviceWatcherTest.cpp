#include "platform/SysfsPollingDeviceWatcher.h"
#include "platform/UdevDeviceWatcher.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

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

/** Runs the message loop until the listener heard that many notices (or the failure guard passed). */
void runMessageLoopUntilNotice (const CountingListener& listener, int expected)
{
    pumpMessagesUntil ([&] { return listener.notices >= expected; });
}

constexpr int pollMs = 20;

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
    SysfsPollingDeviceWatcher watcher (root.getFullPathName().toStdString(), pollMs);
    CountingListener listener;
    watcher.addListener (&listener);

    // The watcher has looked a few times by the time a timer of its pace has ticked as often.
    pumpTimerTicks (pollMs, 3);
    EXPECT_EQ (listener.notices, 0) << "nothing changed";

    root.getChildFile ("bus/usb/devices/1-1").createDirectory();
    root.getChildFile ("class/tty/ttyACM0").createDirectory();
    runMessageLoopUntilNotice (listener, 1);
    EXPECT_EQ (listener.notices, 1);

    root.getChildFile ("class/tty/ttyACM0").deleteRecursively();
    runMessageLoopUntilNotice (listener, 2);
    EXPECT_EQ (listener.notices, 2);

    // A listener still listening hears the next change; the removed one does not.
    watcher.removeListener (&listener);
    CountingListener stillListening;
    watcher.addListener (&stillListening);
    root.getChildFile ("class/sound/card0").createDirectory();
    runMessageLoopUntilNotice (stillListening, 1);
    EXPECT_EQ (stillListening.notices, 1);
    EXPECT_EQ (listener.notices, 2);
    watcher.removeListener (&stillListening);
}

TEST (UdevDeviceWatcher, StopsAtOnceWhetherOrNotUdevAnswers)
{
    UdevDeviceWatcher watcher;
    if (! watcher.isWatching())
        GTEST_SKIP() << "udev's monitor could not be opened here";

    CountingListener listener;
    watcher.addListener (&listener);
    pumpMessages();

    // Its thread waits for udev, which may never send anything: stop must wake it.
    watcher.stop();
    EXPECT_FALSE (watcher.isWatching()) << "the watcher's thread has ended";
    watcher.removeListener (&listener);
}
