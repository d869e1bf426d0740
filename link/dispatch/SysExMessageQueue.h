#pragma once

#include "link/protocol/CommMessage.h"
#include "link/protocol/SysExPayload.h"
#include "link/protocol/SysExSlicing.h"
#include "link/dispatch/SysExTransport.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** One request or reply in flight through the queue. Time-outs count timer
    ticks (nominally 1 ms each), not milliseconds. */
struct QueueRecord
{
    uint8_t inUse = 0;
    int32_t length = 0;
    int8_t retriesLeft = 0;      // 4 when queued: one send and three resends
    int32_t timeoutMs = 0;       // ticks before the next decision
    int32_t remainingMs = 0;     // countdown; 0 when new
    int32_t deferredTicks = 0;   // ticks a due resend has waited for the link to fall silent
    int32_t crc = 0;             // checksum of the last frame sent
    uint8_t inlineBytes[4] = {}; // code and first two argument bytes, whatever the length
    std::unique_ptr<uint8_t[]> heapPayload;   // whole payload when 5 bytes or longer

    const uint8_t* payload() const noexcept { return heapPayload != nullptr ? heapPayload.get() : inlineBytes; }
    int code() const noexcept               { return inlineBytes[0] | (inlineBytes[1] << 8); }
};

/** The one transport object between the dispatcher and the instrument link.
    It keeps request payloads in a ring of 3000, sends them one at a time from
    the head, times each out and resends it up to three times, gives up, slices
    long payloads and joins incoming slices, checks every received frame, turns
    replies into response messages and retires the head request a reply
    answers.

    A new head goes out at once: when a reply retires the one before it (on
    the receiving thread) and when a request is queued onto an empty ring; the
    timer only times out, resends and gives up. A resend waits while frames
    keep arriving (the unit is busy), but never longer than one more time-out:
    a unit that chatters while a reply is lost is given up on as a silent one.
    A give-up sends the leave request once, best effort, so a unit that is
    still there leaves its silent state; a request the link cannot send at all
    (the port is closed) is given up on at once.

    The timer runs only while a request waits in the ring: queueing arms it
    and the tick that finds the ring empty or the queue stopped disarms it,
    so an idle program is not woken every millisecond. The buffers a
    transfer grew (payload build, slices, reassembly, frame) are given back
    then too; the record pools are made on the first request.

    Threads: the timer (message thread) runs tick(); the link's receiving
    thread runs RecvFrame(); the dispatcher assembles and queues payloads on
    the message thread. One lock guards pools, ring, records and slices; a
    second serialises frames on the wire. Responses and give-ups are handed to
    the response poster outside both of them. */
class SysExMessageQueue : private juce::Timer
{
public:
    /** Receives every response built here: the dispatcher posts it on to the
        message thread. Called on the receiving thread (replies) or the
        message thread (give-ups); must not block. Without one a response is
        dropped, and that wiring error reported (reportUnwiredHook). */
    using ResponsePoster = std::function<void (CommRespMessage::Ptr)>;

    static constexpr int ringCapacity = 3000;            // head == tail means empty: 2999 wait at most
    static constexpr int poolSize = 3000;
    static constexpr int slicePoolSize = 1024;
    static constexpr int buildCapacity = 0x200000;
    static constexpr int defaultTimeoutTicks = 5000;
    static constexpr int burnTimeoutTicks = 30000;
    static constexpr int sendsPerRequest = 4;
    static constexpr int midiSliceSize = 128;
    static constexpr int serialSliceSize = 8192;

    /** The program's queue, created on first use; its 1 ms timer runs while
        a request waits. */
    static SysExMessageQueue* GetInstance();
    static void DeleteInstance();

    /** A queue of its own (tests). With runTimer false the timer is never
        armed and nothing moves until tick() is called. */
    explicit SysExMessageQueue (SysExTransport* transport = nullptr, ResponsePoster poster = {}, bool runTimer = true);
    ~SysExMessageQueue() override;

    /** The link installs itself on connect; null sends nothing. */
    void setTransport (SysExTransport* transport);
    void setResponsePoster (ResponsePoster poster);

    // Payload assembly, message thread only: append, then PutQueue.
    void appendToBuild (const void* bytes, int length);
    void appendByteToBuild (int value);
    int getBuildLength() const noexcept { return buildLength; }

    /** Turns the build buffer into a record at the ring's tail: 0 queued, -1 no
        free record (or nothing usable was built), -2 ring full. The build
        buffer is emptied in every case. */
    int PutQueue();

    /** Assembles payload and queues it, as PutQueue. */
    int PutQueue (const SysExPayload& payload);

    /** The head record removed from the ring (the caller frees it with
        FreeRecord), or null when the ring is empty. */
    QueueRecord* GetQueue();
    void FreeRecord (QueueRecord* record);

    /** Empties the ring. The stopped flag, the slices and the reassembly stay. */
    void Clear();

    /** Entry for received frames: the base64 text between the header and F7,
        ending at its first NUL or after length characters. Receiving thread. */
    void RecvFrame (const char* text);
    void RecvFrame (const char* text, std::size_t length);

    /** One timer step: what timerCallback does every millisecond while a
        request waits. */
    void tick();

    /** True while the timer is armed. Message thread. */
    bool isTicking() const noexcept { return isTimerRunning(); }

    /** True until the free pages of a transfer that has ended are handed back. */
    bool isReleasingMemory() const noexcept { return freedMemoryRelease.pending(); }

    static std::string Base64Encode (const uint8_t* bytes, int length);

    /** Number of records waiting in the ring, the head included. */
    int getQueuedCount() const;

    /** Code of the head request, -1 when the ring is empty. */
    int getHeadCode() const;

    /** How many times Clear() has emptied the ring; every response carries the
        value it was built under. */
    int64_t getGeneration() const noexcept { return generation.load(); }

    /** Set by a give-up: the timer then does nothing until the link
        reconnects or the dispatcher starts over with a bank-list request. */
    std::atomic<bool> stopped { false };

    /** Cleared only while Clear() drains the ring. */
    std::atomic<bool> enabled { true };

    /** 128 over MIDI ports, 8192 over the serial port: set by the link on connect. */
    std::atomic<int> sliceSize { midiSliceSize };

private:
    void timerCallback() override;
    void armTimer();
    void releaseTransferBuffers();

    QueueRecord* allocateRecord (const uint8_t* payload, int length);
    void releaseRecord (QueueRecord& record);

    bool SendReq (QueueRecord& record);
    void sendNewHead();
    CommRespMessage::Ptr giveUp (int code);
    bool SendReq (const uint8_t* payload, std::size_t length, QueueRecord* record);
    bool SendFrame (const uint8_t* payload, std::size_t length, QueueRecord* record);

    void DispatchRecv (const uint8_t* payload, std::size_t length);
    bool CheckRemoveReq (const uint8_t* payload, std::size_t length, int64_t* generationSeen = nullptr);
    void handleSlice (const uint8_t* data, std::size_t length);
    void handleSliceAck (const uint8_t* data, std::size_t length);
    void answerRequest (int code, const uint8_t* data, std::size_t length);
    void post (CommRespMessage::Ptr response);
    int currentSliceSize() const noexcept;

    mutable std::mutex lock;         // pools, ring, records, outgoing slices
    std::mutex sendLock;             // one frame on the wire at a time
    std::mutex receiveLock;          // reassembly: one received frame at a time
    std::mutex setupLock;            // transport and poster
    const bool runsTimer;

    /** Once the queue has been idle a while, the heap's free pages go back
        to the system (not between the requests of a running transfer, whose
        buffers would only be faulted in again). */
    struct FreedMemoryRelease : private juce::Timer
    {
        void start() { startTimer (2000); }
        void cancel() { stopTimer(); }
        bool pending() const noexcept { return isTimerRunning(); }
        void timerCallback() override;
    };

    FreedMemoryRelease freedMemoryRelease;

    SysExTransport* transport = nullptr;
    ResponsePoster responsePoster;

    std::vector<QueueRecord> shortPool;
    std::vector<QueueRecord> heapPool;
    std::vector<QueueRecord*> ring;
    int head = 0;
    int tail = 0;
    std::atomic<int64_t> generation { 0 };   // raised under lock when Clear() ends

    std::vector<std::vector<uint8_t>> slicePool;
    std::vector<bool> sliceInUse;
    int currentSlice = 0;

    std::vector<uint8_t> buildBuffer;
    int buildLength = 0;
    bool buildOverflow = false;

    std::vector<uint8_t> frameBuffer;
    std::vector<uint8_t> decodeArea;    // every received frame, checksum first; under receiveLock
    SliceReassembly reassembly;

    JUCE_DECLARE_NON_COPYABLE (SysExMessageQueue)
};
