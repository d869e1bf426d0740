#include "banks/state/StatusText.h"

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
        sink = statusSink;
    }

    if (sink)
        sink (text);
}

void setStatusTextSink (std::function<void (const juce::String&)> sink)
{
    const std::lock_guard<std::mutex> lock (sinkLock);
    statusSink = std::move (sink);
}
