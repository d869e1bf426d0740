#pragma once

#include "link/transport/LinkClient.h"
#include "link/dispatch/TransferProgressSink.h"
#include "link/transport/MidiDeviceBase.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SysExCodes.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "banks/state/StatusText.h"
#include "fakes/FakeCdcPortSource.h"
#include "fakes/FakeSerialPort.h"
#include "platform/InstrumentPorts.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** A progress window without a window: the state is the test's to set. */
struct RecordingProgress : TransferProgressSink
{
    int getState() const override                   { return state; }
    void show (int) override                        {}
    void update (int, int, int) override            {}
    void close (int newState) override              { state = newState; closedWith.push_back (newState); }
    void showRecoverText() override                 {}
    void addMultis (int) override                   {}

    int state = noWindow;
    std::vector<int> closedWith;
};

/** What the link told the world around it, and a queue of the test's own.
    Install in a fixture; everything is put back when it goes. */
class LinkSurroundings : private LinkClient
{
public:
    LinkSurroundings()
    {
        setLinkClient (this);

        setStatusTextSink ([this] (const juce::String& text)
        {
            const std::lock_guard<std::mutex> guard (lock);
            statusTexts.add (text);
        });

        setCdcPortSource (cdcPorts);
    }

    ~LinkSurroundings() override
    {
        setLinkClient (nullptr);
        setStatusTextSink (nullptr);
        setCdcPortSource (nullptr);
        g_connectedDeviceType = -1;
    }

    /** Ticks the queue (and runs the message loop) until the condition holds. */
    bool runUntil (const std::function<bool()>& condition, int timeoutMs = 20000, const std::function<void()>& afterTick = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            queue.tick();
            if (afterTick)
                afterTick();
            else
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        return true;
    }

    template <typename Response>
    std::vector<juce::ReferenceCountedObjectPtr<Response>> responsesOf()
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::vector<juce::ReferenceCountedObjectPtr<Response>> found;
        for (auto& response : responses)
            if (auto* r = dynamic_cast<Response*> (response.get()))
                found.push_back (r);
        return found;
    }

    /** The program's link over these MIDI ports and the test's queue (its
        serial port a fake); g_midiDevice points at it. */
    std::unique_ptr<MidiDeviceBase> makeMidiLink (std::shared_ptr<MidiBackend> midi)
    {
        MidiDeviceBase::Options options;
        options.port = std::make_shared<FakeSerialPort>();
        options.midi = std::move (midi);
        options.queue = &queue;
        auto link = std::make_unique<MidiDeviceBase> (options);
        g_midiDevice = link.get();
        return link;
    }

    /** Writes a patch named name into slot 40 of the simulated unit's bank 2
        and reads it back through the queue (runUntil ticks until a condition
        holds); the unit must hold it and the same bytes must come back. */
    template <typename Unit, typename RunUntil>
    void writeAndReadBackPatch (Unit& unit, const std::string& name, RunUntil&& runUntil)
    {
        using Bytes = std::vector<uint8_t>;
        const auto patch = unit.withInstrument ([&name] (auto& u) { return u.makePatch (name, 4); });
        Bytes write { REQ_SET_PATCH_CONTENT, 0, 2, 40 };
        write.insert (write.end(), patch.begin(), patch.end());
        ASSERT_EQ (queue.PutQueue (SysExPayload (write)), 0);
        ASSERT_EQ (queue.PutQueue (SysExPayload (Bytes { REQ_GET_PATCH_CONTENT, 0, 2, 40 })), 0);
        ASSERT_TRUE (runUntil ([this] { return queue.getQueuedCount() == 0; }));

        EXPECT_EQ (unit.withInstrument ([] (auto& u) { return u.patchName (2, 40); }), name);
        const auto read = responsesOf<RespUploadMsg>();
        ASSERT_EQ (read.size(), 1u);
        EXPECT_EQ (Bytes (read[0]->patchBytes(), read[0]->patchBytes() + read[0]->length), patch);
    }

    juce::StringArray getStatusTexts()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return statusTexts;
    }

    // LinkClient
    void clearRequests() override                  { ++clearedRequests; }
    void requestHardwareVersion() override
    {
        ++versionRequests;
        queue.PutQueue (SysExPayload (REQ_GET_HARDWARE_VER));
    }
    void connectedDeviceChanged (const HardwareVersionRecord& record) override { devices.push_back (record); }
    TransferProgressSink* progressWindow() override { return &progress; }

    std::mutex lock;
    std::vector<CommRespMessage::Ptr> responses;
    juce::StringArray statusTexts;
    int clearedRequests = 0;
    int versionRequests = 0;
    std::vector<HardwareVersionRecord> devices;
    RecordingProgress progress;
    std::shared_ptr<FakeCdcPortSource> cdcPorts = std::make_shared<FakeCdcPortSource>();

    SysExMessageQueue queue { nullptr, [this] (CommRespMessage::Ptr response)
                              {
                                  const std::lock_guard<std::mutex> guard (lock);
                                  responses.push_back (response);
                              }, false };
};

/** Publishes a link as the program's for one test. */
struct ProgramLink
{
    explicit ProgramLink (MidiDeviceBase& link)   { g_midiDevice = &link; }
    ~ProgramLink()                                { g_midiDevice = nullptr; }
};
