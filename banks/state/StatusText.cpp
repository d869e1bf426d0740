/*
 * Routes status texts through one replaceable sink, guarded by a mutex.
 */
#include "banks/state/StatusText.h"

#include "banks/state/UnwiredHook.h"

#include <mutex>

namespace
{
std::mutex sinkLock;
std::function<void (const juce::String&)> statusSink;
}

void postStatusText (const juce::String& text)
{
    std::function<void (const juce::String&)> sink;
    {
        const std::lock_guard<std::mutex> lock (sinkLock);
        // The sink is copied under the lock and called outside it, so a sink may itself post text
        // or install a new sink without waiting on the lock.
        sink = statusSink;
    }

    if (! sink)
    {
        reportUnwiredHook ("postStatusText", text);
        return;
    }

    sink (text);
}

void setStatusTextSink (std::function<void (const juce::String&)> sink)
{
    const std::lock_guard<std::mutex> lock (sinkLock);
    statusSink = std::move (sink);
}
