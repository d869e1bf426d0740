/*
 * Runs a simulated instrument on its own worker thread and connects it to the program, either
 * straight into a SysExMessageQueue or behind a FakeMidiBackend. sendToDevice copies each frame
 * into an inbox under inboxLock and wakes run(). run() feeds those frames to the instrument under
 * instrumentLock, takes the replies that are due by the clock, and hands them to the receiver
 * under receiverLock. The busy flag and the inbox together tell waitForIdle whether work is still
 * in flight.
 */
#include "InProcessInstrumentLink.h"

#include "link/protocol/SysExFrame.h"
#include "link/dispatch/SysExMessageQueue.h"

#include <chrono>

// silence is declared before clock, so it is built from clockToUse before clock moves it;
// reordering those members would hand silence a moved-from function.
InProcessInstrumentLink::InProcessInstrumentLink (int model, Clock clockToUse)
    : silence (clockToUse), clock (std::move (clockToUse)), instrument (model)
{
    instrument.setSliceSize (SysExMessageQueue::midiSliceSize);
    thread = std::thread ([this] { run(); });
}

InProcessInstrumentLink::~InProcessInstrumentLink()
{
    {
        const std::lock_guard<std::mutex> guard (inboxLock);
        quit = true;
    }
    wake.notify_all();
    thread.join();
}

void InProcessInstrumentLink::connectTo (SysExMessageQueue& queue)
{
    // The lambda runs on the link thread and holds queue by reference, so the queue must outlive
    // this receiver or be replaced before it goes.
    setReceiver ([this, &queue] (const std::vector<uint8_t>& frame)
    {
        if (! SysExFrame::hasHeader (frame.data(), frame.size()))
            return;
        const auto text = SysExFrame::textOf (frame.data(), frame.size());
        queue.RecvFrame (text.c_str());
        silence.frameReceived();
    });
}

void InProcessInstrumentLink::setReceiver (FrameReceiver newReceiver)
{
    const std::lock_guard<std::mutex> guard (receiverLock);
    receiver = std::move (newReceiver);
}

void InProcessInstrumentLink::plugInto (FakeMidiBackend& midi)
{
    midi.setInputs ({ "Through", "TARQATRONE" });
    midi.setOutputs ({ "Through", "TARQATRONE" });
    midi.setSendHandler ([this] (const juce::MidiMessage& message)
    {
        sendToDevice (message.getRawData(), (std::size_t) message.getRawDataSize());
    });
    setReceiver ([&midi] (const std::vector<uint8_t>& frame) { midi.deliver (frame); });
}

int InProcessInstrumentLink::sendToDevice (const uint8_t* frame, std::size_t length)
{
    {
        const std::lock_guard<std::mutex> guard (inboxLock);
        inbox.emplace_back (frame, frame + length);
        // Both copies are made under the same lock, so sentLog keeps the order in which frames
        // reached the inbox, even with several sending threads.
        sentLog.emplace_back (frame, frame + length);
    }
    wake.notify_all();
    return static_cast<int> (length);
}

std::vector<std::vector<uint8_t>> InProcessInstrumentLink::framesFromProgram() const
{
    const std::lock_guard<std::mutex> guard (inboxLock);
    return sentLog;
}

bool InProcessInstrumentLink::hasDueOutput()
{
    const std::lock_guard<std::mutex> guard (instrumentLock);
    const auto due = instrument.nextDueMs();
    return due.has_value() && *due <= clock();
}

void InProcessInstrumentLink::run()
{
    for (;;)
    {
        std::vector<std::vector<uint8_t>> frames;
        {
            std::unique_lock<std::mutex> guard (inboxLock);
            // The one-millisecond timeout wakes the loop even when the inbox is empty, so replies
            // the instrument schedules for later still go out once the clock reaches them.
            wake.wait_for (guard, std::chrono::milliseconds (1), [this] { return quit || ! inbox.empty(); });
            if (quit)
                return;
            frames.swap (inbox);
            // busy is raised under the same lock that empties the inbox, so waitForIdle never sees
            // an empty inbox while these frames are still unhandled.
            busy = true;
        }

        std::vector<std::vector<uint8_t>> replies;
        {
            const std::lock_guard<std::mutex> guard (instrumentLock);
            const auto now = clock();
            for (const auto& frame : frames)
                instrument.receiveBytes (frame.data(), frame.size(), now);
            replies = instrument.takeDueFrames (now);
        }

        {
            // Replies are delivered with only receiverLock held, so a receiver that sends again
            // reaches sendToDevice without meeting instrumentLock or inboxLock already taken.
            const std::lock_guard<std::mutex> guard (receiverLock);
            for (const auto& reply : replies)
                if (receiver)
                    receiver (reply);
        }

        {
            const std::lock_guard<std::mutex> guard (inboxLock);
            busy = false;
        }
        idle.notify_all();
    }
}

bool InProcessInstrumentLink::waitForIdle (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    int quietRounds = 0;

    // Quiet twice in a row: a delivery can make the queue send again.
    while (std::chrono::steady_clock::now() < deadline)
    {
        bool isQuiet = false;
        {
            std::unique_lock<std::mutex> guard (inboxLock);
            idle.wait_for (guard, std::chrono::milliseconds (2), [this] { return inbox.empty() && ! busy; });
            isQuiet = inbox.empty() && ! busy;
        }

        // hasDueOutput covers replies scheduled for a time the clock has reached but that run()
        // has not yet taken; the inbox and the busy flag cannot show these.
        if (isQuiet && ! hasDueOutput())
        {
            if (++quietRounds >= 2)
                return true;
        }
        else
        {
            quietRounds = 0;
        }
    }
    return false;
}
