#include "link/dispatch/SysExMessageQueue.h"
#include "platform/FreedMemory.h"

#include "link/protocol/ResponseFactory.h"
#include "link/protocol/SynthLog.h"
#include "link/protocol/SysExCodes.h"
#include "link/protocol/SysExFrame.h"
#include "banks/state/StatusText.h"
#include "banks/state/UnwiredHook.h"

#include <algorithm>
#include <cstring>

namespace
{
std::mutex instanceLock;
std::unique_ptr<SysExMessageQueue> instance;
}

SysExMessageQueue* SysExMessageQueue::GetInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    if (instance == nullptr)
        instance = std::make_unique<SysExMessageQueue>();
    return instance.get();
}

void SysExMessageQueue::DeleteInstance()
{
    std::unique_ptr<SysExMessageQueue> doomed;
    {
        const std::lock_guard<std::mutex> guard (instanceLock);
        doomed = std::move (instance);
    }
}

SysExMessageQueue::SysExMessageQueue (SysExTransport* transportToUse, ResponsePoster poster, bool runTimer)
    : runsTimer (runTimer),
      transport (transportToUse),
      responsePoster (std::move (poster)),
      ring (ringCapacity, nullptr),
      slicePool (slicePoolSize),
      sliceInUse (slicePoolSize, false)
{
    frameBuffer.reserve (16384);
    decodeArea.reserve (SysExFrame::maxDecodedBytes + 3);
}

SysExMessageQueue::~SysExMessageQueue()
{
    stopTimer();
}

void SysExMessageQueue::setTransport (SysExTransport* transportToUse)
{
    const std::lock_guard<std::mutex> guard (setupLock);
    transport = transportToUse;
}

void SysExMessageQueue::setResponsePoster (ResponsePoster poster)
{
    const std::lock_guard<std::mutex> guard (setupLock);
    responsePoster = std::move (poster);
}

//==============================================================================
void SysExMessageQueue::appendToBuild (const void* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return;

    if (length > buildCapacity - buildLength)
    {
        buildOverflow = true;
        return;
    }

    // Grown as payloads need it: most are a few bytes, only a whole bank or
    // firmware block comes near the capacity.
    if (buildBuffer.size() < static_cast<std::size_t> (buildLength + length))
        buildBuffer.resize (static_cast<std::size_t> (buildLength + length));

    std::memcpy (buildBuffer.data() + buildLength, bytes, static_cast<std::size_t> (length));
    buildLength += length;
}

void SysExMessageQueue::appendByteToBuild (int value)
{
    const auto byte = static_cast<uint8_t> (value);
    appendToBuild (&byte, 1);
}

int SysExMessageQueue::PutQueue (const SysExPayload& payload)
{
    appendToBuild (payload.data(), static_cast<int> (payload.size()));
    return PutQueue();
}

int SysExMessageQueue::PutQueue()
{
    const auto length = buildLength;
    const auto overflow = buildOverflow;
    buildLength = 0;
    buildOverflow = false;

    if (overflow || length < 2)
    {
        SynthLog ("%s: payload of %d bytes not queued\n", "SysExMessageQueue::PutQueue", length);
        return -1;
    }

    const std::lock_guard<std::mutex> guard (lock);

    auto* record = allocateRecord (buildBuffer.data(), length);
    if (record == nullptr)
        return -1;

    record->timeoutMs = record->code() == REQ_BURN_PATCH ? burnTimeoutTicks : defaultTimeoutTicks;
    record->remainingMs = 0;
    record->retriesLeft = sendsPerRequest;

    if ((tail + 1) % ringCapacity == head)
    {
        SynthLog ("%s queue is full \n", "SysExMessageQueue::PutQueue");
        releaseRecord (*record);
        return -2;
    }

    const bool wasIdle = head == tail;
    ring[static_cast<std::size_t> (tail)] = record;
    tail = (tail + 1) % ringCapacity;

    if (wasIdle)
        sendNewHead();

    armTimer();
    return 0;
}

void SysExMessageQueue::armTimer()
{
    if (runsTimer && ! isTimerRunning())
    {
        freedMemoryRelease.cancel();
        startTimer (1);
    }
}

void SysExMessageQueue::FreedMemoryRelease::timerCallback()
{
    stopTimer();
    releaseFreedMemory();
}

void SysExMessageQueue::timerCallback()
{
    tick();

    // Nothing to time out: sleep until the next request is queued. A reply
    // that empties the ring on the receiving thread leaves this to the tick.
    bool idle = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        idle = stopped || head == tail;
    }

    if (idle)
    {
        stopTimer();
        releaseTransferBuffers();
        freedMemoryRelease.start();
    }
}

// Each lock on its own: the receiving thread takes the receive lock before
// the queue's.
void SysExMessageQueue::releaseTransferBuffers()
{
    // The build buffer belongs to the message thread, which runs this.
    if (buildLength == 0)
        std::vector<uint8_t>().swap (buildBuffer);

    {
        const std::lock_guard<std::mutex> receiving (receiveLock);
        reassembly.releaseBuffer();
    }
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (head == tail)
        {
            for (auto& slice : slicePool)
                std::vector<uint8_t>().swap (slice);
            std::fill (sliceInUse.begin(), sliceInUse.end(), false);
        }
    }
}

QueueRecord* SysExMessageQueue::allocateRecord (const uint8_t* payload, int length)
{
    const bool isShort = length <= 4;
    auto& pool = isShort ? shortPool : heapPool;

    // Made whole on first use and never resized after it: the ring points into it.
    if (pool.empty())
        pool.resize (poolSize);

    const auto free = std::find_if (pool.begin(), pool.end(), [] (const QueueRecord& r) { return r.inUse == 0; });
    if (free == pool.end())
    {
        SynthLog ("alloc %d type fail\xEF\xBC\x8Cqueue all in use\n", isShort ? 0 : 1);
        return nullptr;
    }

    auto& record = *free;
    record.heapPayload.reset();
    std::memset (record.inlineBytes, 0, sizeof (record.inlineBytes));
    std::memcpy (record.inlineBytes, payload, static_cast<std::size_t> (std::min (length, 4)));
    if (! isShort)
    {
        record.heapPayload = std::make_unique<uint8_t[]> (static_cast<std::size_t> (length));
        std::memcpy (record.heapPayload.get(), payload, static_cast<std::size_t> (length));
    }

    record.length = length;
    record.crc = 0;
    record.deferredTicks = 0;
    record.inUse = 1;
    return &record;
}

void SysExMessageQueue::releaseRecord (QueueRecord& record)
{
    record.inUse = 0;
    record.heapPayload.reset();
}

void SysExMessageQueue::FreeRecord (QueueRecord* record)
{
    if (record == nullptr)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    releaseRecord (*record);
}

QueueRecord* SysExMessageQueue::GetQueue()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (head == tail)
    {
        SynthLog ("%s queue is empty \n", "SysExMessageQueue::GetQueue");
        return nullptr;
    }

    auto* record = ring[static_cast<std::size_t> (head)];
    ring[static_cast<std::size_t> (head)] = nullptr;
    head = (head + 1) % ringCapacity;
    return record;
}

void SysExMessageQueue::Clear()
{
    enabled = false;
    while (auto* record = GetQueue())
        FreeRecord (record);

    {
        // Raised after the drain: a reply that retired a record while the
        // ring was being emptied is stamped with the old value and ignored.
        const std::lock_guard<std::mutex> guard (lock);
        ++generation;
    }
    enabled = true;
}

int SysExMessageQueue::getQueuedCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (tail - head + ringCapacity) % ringCapacity;
}

int SysExMessageQueue::getHeadCode() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return head == tail ? -1 : ring[static_cast<std::size_t> (head)]->code();
}

//==============================================================================
void SysExMessageQueue::tick()
{
    CommRespMessage::Ptr givenUp;
    juce::String retryText;

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (stopped || ! enabled || head == tail)
            return;

        auto& record = *ring[static_cast<std::size_t> (head)];

        if (record.remainingMs > 0)
        {
            --record.remainingMs;
            return;
        }

        const auto code = record.code();
        bool givesUp = record.retriesLeft < 1;

        if (! givesUp && record.retriesLeft == sendsPerRequest)
        {
            givesUp = ! SendReq (record);
            record.retriesLeft = sendsPerRequest - 1;
        }
        else if (! givesUp)
        {
            // The unit cannot answer these at all when it is not there: one try.
            if (code == REQ_GET_HARDWARE_VER || code == REQ_GET_BANK_LIST)
            {
                givesUp = true;
            }
            else
            {
                bool isSilent = true;
                {
                    const std::lock_guard<std::mutex> setup (setupLock);
                    isSilent = transport == nullptr || transport->isReceiveSilent();
                }

                // While frames keep arriving the unit is busy: wait, do not
                // count; but a unit that chatters while the reply is lost
                // delays the resend by one more time-out at most.
                if (isSilent || record.deferredTicks >= record.timeoutMs)
                {
                    givesUp = ! SendReq (record);
                    --record.retriesLeft;
                    record.deferredTicks = 0;
                    retryText = "Retry " + juce::String (3 - record.retriesLeft) + "/3.";
                }
                else
                {
                    ++record.deferredTicks;
                    return;
                }
            }
        }

        if (givesUp)
            givenUp = giveUp (code);
        else
            record.remainingMs = record.timeoutMs - 1;
    }

    if (retryText.isNotEmpty())
        postStatusText (retryText);

    if (givenUp != nullptr)
        post (givenUp);
}

// Called with lock held.
CommRespMessage::Ptr SysExMessageQueue::giveUp (int code)
{
    stopped = true;

    // Best effort, never waited for: a unit that is still there leaves the
    // silent state a sequence put it in. The probes for a unit open none.
    if (code != REQ_GET_HARDWARE_VER && code != REQ_GET_BANK_LIST)
    {
        const uint8_t leave[] = { REQ_LEAVE_SLIENCE, 0 };
        SendFrame (leave, sizeof (leave), nullptr);
    }

    CommRespMessage::Ptr response (new CommRespMessage (code + 1, 1, {}));
    response->queueGeneration = generation.load();
    return response;
}

// Called with lock held: sends the head at once when it has not been sent
// yet; a send that fails is left to the timer, which gives up on it.
void SysExMessageQueue::sendNewHead()
{
    if (stopped || ! enabled || head == tail)
        return;

    auto& record = *ring[static_cast<std::size_t> (head)];
    if (record.retriesLeft != sendsPerRequest || record.remainingMs != 0)
        return;

    if (SendReq (record))
    {
        record.retriesLeft = sendsPerRequest - 1;
        record.remainingMs = record.timeoutMs - 1;
    }
}

int SysExMessageQueue::currentSliceSize() const noexcept
{
    return std::max (1, sliceSize.load());
}

bool SysExMessageQueue::SendReq (QueueRecord& record)
{
    return SendReq (record.payload(), static_cast<std::size_t> (record.length), &record);
}

// Called with lock held.
bool SysExMessageQueue::SendReq (const uint8_t* payload, std::size_t length, QueueRecord* record)
{
    const auto size = currentSliceSize();
    if (length <= static_cast<std::size_t> (size))
        return SendFrame (payload, length, record);

    auto slices = SysExSlicing::makeSlicePayloads (payload, length, size);
    if (slices.empty())
    {
        // The slice count is one byte: more would wrap and corrupt the transfer.
        SynthLog ("%s: payload of %d bytes needs more than %d slices\n", "SysExMessageQueue::SendReq",
                  static_cast<int> (length), SysExSlicing::maxSliceCount);
        return false;
    }

    std::fill (sliceInUse.begin(), sliceInUse.end(), false);
    for (std::size_t i = 0; i < slices.size(); ++i)
    {
        slicePool[i] = std::move (slices[i]);
        sliceInUse[i] = true;
    }

    const bool sent = SendFrame (slicePool[0].data(), slicePool[0].size(), record);
    std::vector<uint8_t>().swap (slicePool[0]);
    sliceInUse[0] = false;
    currentSlice = 0;
    return sent;
}

// False when the link could not send the frame (its port is closed or the
// write failed); without a link the frame goes nowhere and counts as sent.
bool SysExMessageQueue::SendFrame (const uint8_t* payload, std::size_t length, QueueRecord* record)
{
    const std::lock_guard<std::mutex> guard (sendLock);

    frameBuffer = SysExFrame::build (payload, length);
    if (record != nullptr)
        record->crc = static_cast<int32_t> (SysExFrame::crc32 (payload, length));

    const std::lock_guard<std::mutex> setup (setupLock);
    if (transport == nullptr)
        return true;

    if (transport->sendToDevice (frameBuffer.data(), frameBuffer.size()) > 0)
        return true;

    SynthLog ("%s: the link did not take a frame of %d bytes\n", "SysExMessageQueue::SendFrame", static_cast<int> (frameBuffer.size()));
    return false;
}

std::string SysExMessageQueue::Base64Encode (const uint8_t* bytes, int length)
{
    return SysExFrame::base64Encode (bytes, static_cast<std::size_t> (std::max (0, length)));
}

void SysExMessageQueue::post (CommRespMessage::Ptr response)
{
    ResponsePoster poster;
    {
        const std::lock_guard<std::mutex> setup (setupLock);
        poster = responsePoster;
    }

    if (! poster)
    {
        const auto code = response != nullptr ? response->code : -1;
        reportUnwiredHook ("SysExMessageQueue::post", "response " + juce::String (code) + " dropped");
        return;
    }

    poster (std::move (response));
}

//==============================================================================
void SysExMessageQueue::RecvFrame (const char* text)
{
    // The link's text buffers are far larger than any frame the queue takes.
    RecvFrame (text, text == nullptr ? 0 : strnlen (text, 1 << 20));
}

void SysExMessageQueue::RecvFrame (const char* text, std::size_t length)
{
    const std::lock_guard<std::mutex> receiving (receiveLock);

    switch (SysExFrame::decodeChecked (text, length, decodeArea))
    {
        case SysExFrame::DecodeStatus::ok:
            break;
        case SysExFrame::DecodeStatus::crcMismatch:
            SynthLog ("crc32 checksum error!\n");
            return;
        case SysExFrame::DecodeStatus::badTextLength:
        case SysExFrame::DecodeStatus::tooLong:
        case SysExFrame::DecodeStatus::tooShort:
            SynthLog ("length not correct!\n");
            return;
    }

    const auto* payload = decodeArea.data() + SysExFrame::crcBytes;
    const auto size = decodeArea.size() - SysExFrame::crcBytes;
    const auto code = SysExPayload::codeOf (payload, size);

    if (code == REQ_DATA_SLICE)
        handleSlice (payload + 2, size - 2);
    else if (code == RESP_DATA_SLICE)
        handleSliceAck (payload + 2, size - 2);
    else
        DispatchRecv (payload, size);
}

void SysExMessageQueue::handleSlice (const uint8_t* data, std::size_t length)
{
    if (length < 2)
    {
        SynthLog ("slice without index and count dropped\n");
        return;
    }

    const int index = data[0];
    const int count = data[1];
    const auto outcome = reassembly.accept (index, count, data + 2, length - 2, currentSliceSize());

    if (outcome == SliceReassembly::Outcome::dropped)
    {
        SynthLog ("slice %d/%d of %d bytes dropped\n", index, count, static_cast<int> (length - 2));
        return;
    }

    if (outcome == SliceReassembly::Outcome::complete)
    {
        if (reassembly.size() >= 2)
            DispatchRecv (reassembly.data(), reassembly.size());
    }

    // The last acknowledgement follows the dispatch of the whole payload.
    const uint8_t ack[] = { RESP_DATA_SLICE, 0, static_cast<uint8_t> (index), static_cast<uint8_t> (count) };
    const std::lock_guard<std::mutex> guard (lock);
    SendReq (ack, sizeof (ack), nullptr);
}

void SysExMessageQueue::handleSliceAck (const uint8_t* data, std::size_t length)
{
    if (length < 2)
        return;

    const int index = data[0];
    const int count = data[1];

    const std::lock_guard<std::mutex> guard (lock);
    const auto next = static_cast<std::size_t> (index + 1);
    if (index != currentSlice || index + 1 >= count || next >= sliceInUse.size() || ! sliceInUse[next])
        return;

    SendFrame (slicePool[next].data(), slicePool[next].size(), nullptr);
    std::vector<uint8_t>().swap (slicePool[next]);
    sliceInUse[next] = false;
    currentSlice = index + 1;
}

void SysExMessageQueue::DispatchRecv (const uint8_t* payload, std::size_t length)
{
    const auto code = SysExPayload::codeOf (payload, length);
    if (code < 0)
        return;

    if ((code & 1) == 0)
    {
        answerRequest (code, payload + 2, length - 2);
        return;
    }

    auto built = buildResponse (payload, length);
    if (built.isMalformed)
        return;   // as a bad frame: the time-out and resend recover

    // The head is retired before the response goes out, so that the response
    // can say whether it was; the next head goes out at once, and this thread
    // posts its responses in the order the replies came.
    int64_t generationSeen = 0;
    const auto retired = CheckRemoveReq (payload, length, &generationSeen);

    if (built.response != nullptr)
    {
        built.response->retiredHead = retired;
        built.response->queueGeneration = generationSeen;
        post (built.response);
    }
}

bool SysExMessageQueue::CheckRemoveReq (const uint8_t* payload, std::size_t length, int64_t* generationSeen)
{
    const auto code = SysExPayload::codeOf (payload, length);

    const std::lock_guard<std::mutex> guard (lock);
    if (generationSeen != nullptr)
        *generationSeen = generation.load();

    if (head == tail)
        return false;

    const auto compared = replyArgumentBytesCompared (code);
    if (compared < 0)
    {
        SynthLog ("not resp,%d\n", code);
        return false;
    }

    auto* record = ring[static_cast<std::size_t> (head)];
    if (code != record->code() + 1)
    {
        SynthLog ("%s: cmd not corrent %d %d\n", "SysExMessageQueue::CheckRemoveReq", code, record->code());
        return false;
    }

    // A reply too short for the bytes it must repeat answers nothing; a write
    // reply of any length but 4 reads as bank 0, slot 0 in its response, so it
    // must not retire the request either, or the dispatcher and the queue would
    // disagree about what is in flight.
    const bool isShort = length < 2 + static_cast<std::size_t> (compared);
    const bool isOddWriteReply = code == RESP_SET_PATCH_CONTENT && length != 4;
    if (isShort || isOddWriteReply
        || std::memcmp (payload + 2, record->inlineBytes + 2, static_cast<std::size_t> (compared)) != 0)
    {
        SynthLog ("%s: req arg corrent %d %d\n", "SysExMessageQueue::CheckRemoveReq", code, compared);
        return false;
    }

    ring[static_cast<std::size_t> (head)] = nullptr;
    head = (head + 1) % ringCapacity;
    releaseRecord (*record);
    sendNewHead();
    return true;
}

void SysExMessageQueue::answerRequest (int code, const uint8_t* data, std::size_t length)
{
    // Fixed test data, in the form the instrument answers with; its own
    // buffer, so it never meets the dispatcher's build buffer.
    const auto arg = [data, length] (std::size_t i) { return i < length ? data[i] : 0; };
    SysExPayload answer (code + 1);

    switch (code)
    {
        case 0:
            answer.appendBytes ("A:B:C:D:E", 10);
            break;
        case 2:
            answer.appendByte (arg (0)).appendBytes ("name1:name2:name3:name128", 26);
            break;
        case 4:
            answer.appendByte (arg (0)).appendByte (arg (1)).appendBytes ("test", 5);
            break;
        case 6: case 8: case 12: case 14: case 16: case 18: case 44: case 46: case 48:
            answer.appendByte (arg (0)).appendByte (arg (1));
            break;
        case 10: case 20: case 24: case 26: case 30: case 32: case 34: case 36: case 40: case 42: case 50: case 52:
            break;
        case 28:
            for (int id = 0; id < 32; ++id)
                answer.appendU16 (id);
            break;
        case 38:
            answer.appendByte (arg (0));
            break;
        default:
            return;
    }

    const std::lock_guard<std::mutex> guard (lock);
    SendReq (answer.data(), answer.size(), nullptr);
}
