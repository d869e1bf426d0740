/*
 * Keeps the last receive time as an atomic against an injectable millisecond clock, and reports
 * silence once more than silenceMs has passed. Its starting value is half the int64 minimum, so a
 * new tracker is silent from the start and the subtraction cannot overflow.
 */
#include "link/transport/ReceiveSilence.h"

#include <chrono>
#include <limits>

namespace
{
// Before the first frame the link counts as silent.
constexpr int64_t neverReceived = std::numeric_limits<int64_t>::min() / 2;
}

ReceiveSilence::ReceiveSilence (Clock clockToUse)
    : clock (std::move (clockToUse)), lastReceiveMs (neverReceived)
{
}

void ReceiveSilence::frameReceived()
{
    lastReceiveMs = clock();
}

bool ReceiveSilence::isSilent() const
{
    return clock() - lastReceiveMs.load() > silenceMs;
}

int64_t ReceiveSilence::monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}
