#pragma once

#include "link/protocol/SysExFrame.h"
#include "link/dispatch/SysExTransport.h"

#include <atomic>
#include <mutex>
#include <vector>

/** Records every frame the queue sends; the test decides whether the link
    counts as silent and whether it takes frames at all. */
class FakeSysExTransport : public SysExTransport
{
public:
    int sendToDevice (const uint8_t* frame, std::size_t length) override
    {
        if (! accepting)
            return 0;   // as a link whose port is closed

        const std::lock_guard<std::mutex> guard (lock);
        frames.emplace_back (frame, frame + length);
        return static_cast<int> (length);
    }

    bool isReceiveSilent() override { return silent; }

    /** The payloads of the frames sent so far (empty for an undecodable frame). */
    std::vector<std::vector<uint8_t>> payloads() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::vector<std::vector<uint8_t>> result;
        for (const auto& frame : frames)
        {
            std::vector<uint8_t> payload;
            const auto text = SysExFrame::textOf (frame.data(), frame.size());
            SysExFrame::decodeText (text.data(), text.size(), payload);
            result.push_back (payload);
        }
        return result;
    }

    std::size_t frameCount() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return frames.size();
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (lock);
        frames.clear();
    }

    std::atomic<bool> silent { true };
    std::atomic<bool> accepting { true };

private:
    mutable std::mutex lock;
    std::vector<std::vector<uint8_t>> frames;
};
