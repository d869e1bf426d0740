#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A named pipe (FIFO) under a file's name, and a watchdog that keeps a test
// from hanging when the code under test opens or reads it: a reader blocks
// in open() until a writer comes and in read() until data or the last writer
// goes.

/** Makes a FIFO at file; false when that failed. */
inline bool makeFifo (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
}

/** True when a FIFO (and nothing else) has the file's name. */
inline bool isFifo (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

/** Guards one call that must refuse the FIFO without blocking on it. Should
    the call still be running after a grace period far beyond any refusal, the
    watchdog plays the writer that never comes: it opens the FIFO for writing
    and closes it again (until the call returns), so the blocked open returns
    and the read sees the end of the file, and fired() tells the test that the
    call had blocked. The test fails on fired(), never on time. */
class FifoWatchdog
{
public:
    explicit FifoWatchdog (const juce::File& fifoToGuard)
        : fifo (fifoToGuard), watcher ([this] { watch(); })
    {
    }

    ~FifoWatchdog()
    {
        finish();
    }

    /** The guarded call has returned; stops the watchdog. */
    void finish()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        wake.notify_all();

        if (watcher.joinable())
            watcher.join();
    }

    bool fired() const noexcept    { return hasFired; }

private:
    static constexpr int gracePeriodMs = 30000;

    juce::File fifo;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> hasFired { false };
    std::thread watcher;

    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (wake.wait_for (lock, std::chrono::milliseconds (gracePeriodMs), [this] { return done; }))
            return;

        hasFired = true;

        while (! done)
        {
            lock.unlock();

            // Succeeds only while a reader has the FIFO open (or is opening it).
            const auto writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

            if (writer >= 0)
                ::close (writer);

            lock.lock();
            wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return done; });
        }
    }
};
