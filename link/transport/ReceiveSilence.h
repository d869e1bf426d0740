#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

/** Remembers when the last frame arrived and tells whether the link has been
    silent for more than 5000 ms. Monotonic time, so a clock change cannot
    start or stop resends. The receiving thread writes, the timer reads. */
class ReceiveSilence
{
public:
    using Clock = std::function<int64_t()>;   // milliseconds, monotonic

    static constexpr int64_t silenceMs = 5000;

    explicit ReceiveSilence (Clock clockToUse = monotonicMs);

    void frameReceived();
    bool isSilent() const;

    static int64_t monotonicMs();

private:
    Clock clock;
    std::atomic<int64_t> lastReceiveMs;
};
