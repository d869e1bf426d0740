#include "platform/SysfsPollingDeviceWatcher.h"
#include "platform/UdevDeviceWatcher.h"
#include "support/MessagePump.h"
#include "support/ThreadStates.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <thread>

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

namespace
{
/** Breaks a thread's wait in the kernel (a poll returns EINTR), for a test
    whose thread did not wake as it should: the test then fails instead of
    hanging. Sends until done() holds, as a signal may land just before the wait. */
bool interruptUntil (pid_t thread, const std::function<bool()>& done)
{
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = [] (int) {};
    sigemptyset (&ignore.sa_mask);
    ::sigaction (SIGUSR2, &ignore, &previous);

    const auto ended = pollUntil ([&]
    {
        ::tgkill (::getpid(), thread, SIGUSR2);
        return done();
    });

    ::sigaction (SIGUSR2, &previous, nullptr);
    return ended;
}
}

TEST (UdevDeviceWatcher, StopsAtOnceWhetherOrNotUdevAnswers)
{
    UdevDeviceWatcher watcher;
    if (! watcher.isWatching())
        GTEST_SKIP() << "udev's monitor could not be opened here";

    CountingListener listener;
    watcher.addListener (&listener);
    pumpMessages();

    // Its thread sleeps waiting for udev, which may never send anything: only stop's wake-up ends that wait.
    ASSERT_TRUE (pollUntil ([&] { return watcher.getWaitingThreadId() != 0; }));
    const auto thread = (pid_t) watcher.getWaitingThreadId();
    ASSERT_TRUE (threadstate::waitUntilBlocked (thread));

    std::atomic<bool> stopped { false };
    std::thread stopping ([&] { watcher.stop(); stopped = true; });
    const auto stoppedByItself = pollUntil ([&] { return stopped.load(); });
    EXPECT_TRUE (stoppedByItself) << "stop did not wake the watcher's thread";

    if (! stoppedByItself)
    {
        EXPECT_TRUE (interruptUntil (thread, [&] { return stopped.load(); }));
    }

    stopping.join();
    EXPECT_FALSE (watcher.isWatching()) << "the watcher's thread has ended";
    watcher.removeListener (&listener);
}
