/*
 * Plays the update loader's end of a bulk-pipe exchange for tests. Every Device made by
 * makeDevice() forwards its scans, opens, writes and reads to the one shared unit under its
 * recursive mutex. A written packet goes through receive(), which logs it and checks its length,
 * checksum, sequence and group bits, then lets handle() queue replies; answer() hands out one
 * queued reply per read. Fault settings keyed to the packet number, counted from 1, can make a
 * write fail, make the unit vanish, or leave a reply missing, empty or cut short. Data packets
 * build up an image per flash address chosen by command 5, and command 4 echoes a block-wise sum
 * over that image.
 */
#include "SimulatedUsbUpdateUnit.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// scan() lists the unit only when asked for exactly this vendor and product pair.
constexpr std::uint16_t updateVendor = 0x0A67, updateProduct = 0x8E00;
// A packet is a 10-byte header (mode, command, 16-bit length, 32-bit sequence or status, 16-bit
// checksum) and then the payload; replies are always padded to replySize, so the payload is capped
// at 512 - 10 = 502 bytes.
constexpr int replySize = 512, headerSize = 10, payloadLimit = 502;

// Little-endian: it reads byte 3 down to byte 0, so the bytes 01 02 03 04 give 0x04030201.
std::uint32_t readU32 (const std::uint8_t* at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// Inverse of readU32: it writes the least significant byte first.
void writeU32 (std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i, value >>= 8)
        at[i] = (std::uint8_t) value;
}

SimulatedUsbUpdateUnit::Bytes word (std::uint32_t value)
{
    SimulatedUsbUpdateUnit::Bytes bytes (4);
    writeU32 (bytes.data(), value);
    return bytes;
}

SimulatedUsbUpdateUnit::Bytes text (const std::string& s)
{
    return SimulatedUsbUpdateUnit::Bytes (s.begin(), s.end());
}
}

/** One open of the unit, as one libusb handle. */
class SimulatedUsbUpdateUnit::Device final : public UsbBulkDevice
{
public:
    explicit Device (SimulatedUsbUpdateUnit& u) : unit (u) {}
    ~Device() override { close(); }

    // Matching other devices come first, as "1-1", "1-2" and so on, then the unit. Its index is
    // kept in unitPosition, and every scan resets it to -1, so open() accepts only the index from
    // the latest scan that found the unit.
    std::vector<DeviceEntry> scan (std::uint16_t vendorId, std::uint16_t productId) override
    {
        const std::lock_guard<std::recursive_mutex> l (unit.lock);
        std::vector<DeviceEntry> found;
        unitPosition = -1;
        int place = 0;

        for (const auto& [vendor, product] : unit.otherDevices)
            if (vendor == vendorId && product == productId)
                found.push_back ({ "Other device", "1-" + std::to_string (++place) });

        if (unit.present && ! unit.vanished && vendorId == updateVendor && productId == updateProduct)
        {
            unitPosition = (int) found.size();
            found.push_back ({ "Tarqatrone Update", "1-9" });
        }

        return found;
    }

    // Closing first means that reopening the same Device releases its own claim and does not trip
    // the unit's second-claim check.
    bool open (int position) override
    {
        const std::lock_guard<std::recursive_mutex> l (unit.lock);
        close();

        if (position != unitPosition || position < 0)
            return fail (PlatformErrorCode::notFound);

        if (! unit.open())
            return fail (unit.lastError.code);

        isOpenHere = true;
        return true;
    }

    bool isOpen() const override { return isOpenHere; }

    void close() override
    {
        const std::lock_guard<std::recursive_mutex> l (unit.lock);

        if (isOpenHere)
            unit.close();

        isOpenHere = false;
    }

    // The unit's error is copied after each call, so getLastError() describes this handle's latest
    // transfer.
    int writeBulk (const void* data, int numBytes, int) override
    {
        const std::lock_guard<std::recursive_mutex> l (unit.lock);

        if (! isOpenHere)
        {
            unit.violation ("write while closed");
            return failCount (PlatformErrorCode::notOpen);
        }

        const int result = unit.receive (static_cast<const std::uint8_t*> (data), numBytes);
        lastError = unit.lastError;
        return result;
    }

    // answer() takes the lock only around its queue work and sleeps without it, so a read that
    // waits out its time-out does not block other calls on the unit.
    int readBulk (void* buffer, int numBytes, int timeoutMs) override
    {
        if (! isOpenHere)
        {
            const std::lock_guard<std::recursive_mutex> l (unit.lock);
            unit.violation ("read while closed");
            return failCount (PlatformErrorCode::notOpen);
        }

        const int result = unit.answer (static_cast<std::uint8_t*> (buffer), numBytes, timeoutMs);
        const std::lock_guard<std::recursive_mutex> l (unit.lock);
        lastError = unit.lastError;
        return result;
    }

    PlatformError getLastError() const override { return lastError; }

private:
    bool fail (PlatformErrorCode code)
    {
        lastError = makePlatformError (code, "USB device", "simulated");
        return false;
    }

    int failCount (PlatformErrorCode code)
    {
        fail (code);
        return -1;
    }

    SimulatedUsbUpdateUnit& unit;
    int unitPosition = -1;
    bool isOpenHere = false;
    PlatformError lastError;
};

//==============================================================================
SimulatedUsbUpdateUnit::SimulatedUsbUpdateUnit() = default;
SimulatedUsbUpdateUnit::~SimulatedUsbUpdateUnit() = default;

std::unique_ptr<UsbBulkDevice> SimulatedUsbUpdateUnit::makeDevice()
{
    return std::make_unique<Device> (*this);
}

// A ones'-complement sum: even-indexed bytes are high bytes and odd-indexed bytes low bytes of
// 16-bit words. The carries are folded back in and the result is subtracted from 0xFFFF, so the
// bytes 01 02 give 0xFFFF - 0x0102 = 0xFEFD.
std::uint16_t SimulatedUsbUpdateUnit::checksumOf (const std::uint8_t* data, std::size_t length)
{
    // The unit counts 16 bits of length, as the loader does.
    length &= 0xFFFF;
    std::uint64_t sum = 0;

    for (std::size_t i = 0; i < length; ++i)
        sum += (i % 2 == 0) ? (std::uint64_t) data[i] << 8 : data[i];

    // Folding adds the carries back in, for example 0x1FFFF becomes 0xFFFF + 1 = 0x10000, then 0 +
    // 1 = 1.
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);

    return (std::uint16_t) (0xFFFF - sum);
}

// Cuts the data into blockBytes-long blocks, the last one possibly shorter, and adds their 16-bit
// checksums into 32 bits. For example, 0x900 bytes in 0x800 blocks give the checksum of 0x800
// bytes plus that of 0x100 bytes. Empty data gives 0.
std::uint32_t SimulatedUsbUpdateUnit::sumOf (const Bytes& data, std::size_t blockBytes)
{
    std::uint32_t sum = 0;

    for (std::size_t start = 0; start < data.size(); start += blockBytes)
        sum += checksumOf (data.data() + start, std::min (blockBytes, data.size() - start));

    return sum;
}

// The block size follows the group bits of the latest probe. On the second line, bits 0x40 give
// 0x1000 only while the cursor is at 0 or 0x100000, and 0x800 elsewhere.
std::size_t SimulatedUsbUpdateUnit::blockBytesFor (std::uint8_t bits) const
{
    if (! secondLine)
    {
        if (bits == 0x80) return 0x800;
        if (bits == 0x40) return 0x400;
        return 0x20000;
    }

    switch (bits)
    {
        case 0x50: return 0x400;
        case 0x30: return 0x800;
        case 0x20: return 0x100;
        case 0x40: return (cursorAddress == 0 || cursorAddress == 0x100000) ? 0x1000 : 0x800;
        default:   return 0x20000;
    }
}

std::vector<int> SimulatedUsbUpdateUnit::commands() const
{
    std::vector<int> result;
    for (const auto& request : log)
        result.push_back (request.command);
    return result;
}

int SimulatedUsbUpdateUnit::count (int command) const
{
    return (int) std::count_if (log.begin(), log.end(), [command] (const Request& r) { return r.command == command; });
}

void SimulatedUsbUpdateUnit::violation (const std::string& what)
{
    violations.push_back (what);
}

// Every failed absent open uses up one of absentForOpens, which stops at 0. With absentForOpens =
// 2, the first two opens fail and the third can succeed.
bool SimulatedUsbUpdateUnit::open()
{
    if (! present || vanished || absentForOpens > 0)
    {
        absentForOpens = std::max (0, absentForOpens - 1);
        lastError = makePlatformError (PlatformErrorCode::notFound, "USB device", "simulated: absent");
        return false;
    }

    if (claimed)
    {
        violation ("interface claimed while still claimed");
        lastError = makePlatformError (PlatformErrorCode::busy, "USB device", "simulated: busy");
        return false;
    }

    claimed = true;
    ++opens;
    replies.clear();   // a fresh handle sees no reply meant for an old one
    return true;
}

void SimulatedUsbUpdateUnit::close()
{
    claimed = false;
    ++closes;
}

// The packet number goes up before any check, so a trigger such as vanishAt = 3 hits the third
// write even if earlier packets were malformed. Once vanished, the unit fails every later write.
// Malformed packets still return their full length, so the writer sees success and only violations
// records the problem.
int SimulatedUsbUpdateUnit::receive (const std::uint8_t* data, int length)
{
    const int number = ++packetsReceived;
    lastError = {};

    if (vanished || number == vanishAt)
    {
        vanished = true;
        lastError = makePlatformError (PlatformErrorCode::deviceGone, "USB device", "simulated: gone");
        return -1;
    }

    if (number == writeErrorAt)
    {
        lastError = makePlatformError (PlatformErrorCode::failed, "USB device", "simulated: write error");
        return -1;
    }

    // An out-of-range packet is not parsed, logged or answered.
    if (length < headerSize || length > replySize)
    {
        violation ("packet of " + std::to_string (length) + " bytes");
        return length;
    }

    Request request;
    request.mode = data[0];
    // The low nibble is the command and the high nibble the group bits, so 0x41 gives command 1
    // with bits 0x40.
    request.command = data[1] & 0x0F;
    request.bits = data[1] & 0xF0;
    request.sequence = readU32 (data + 4);
    const int declared = data[2] | data[3] << 8;

    if (declared != length - headerSize || declared > payloadLimit)
        violation ("length field " + std::to_string (declared) + " in a packet of " + std::to_string (length));

    request.payload.assign (data + headerSize, data + length);

    if (request.mode != 1 && request.mode != replyMode)
        violation ("mode byte " + std::to_string (request.mode));

    // In mode 1 the checksum covers only the payload. In any other mode, the checksum of the first
    // 8 header bytes is added with 16-bit wrap-around, and the checksum field itself is left out.
    auto expected = checksumOf (request.payload.data(), request.payload.size());
    if (request.mode != 1)
        expected = (std::uint16_t) (expected + checksumOf (data, 8));

    if ((data[8] | data[9] << 8) != expected)
        violation ("checksum of command " + std::to_string (request.command));

    log.push_back (request);

    // Frame packets (7, 8, 9) and the probe (3 with sequence 0) must carry sequence 0 and restart
    // the count at 1. Any other packet must carry the due number. After a mismatch the count
    // resyncs to the received number + 1, so one stray packet gives one violation rather than one
    // for each packet after it.
    const bool frame = request.command == 7 || request.command == 8 || request.command == 9;
    const bool probe = request.command == 3 && request.sequence == 0;

    if (frame || probe)
    {
        if (request.sequence != 0)
            violation ("frame packet with sequence " + std::to_string (request.sequence));
        nextSequence = 1;
    }
    else if (request.sequence != nextSequence++)
    {
        violation ("sequence " + std::to_string (request.sequence) + " where " + std::to_string (nextSequence - 1) + " was due");
        nextSequence = request.sequence + 1;
    }

    // In this else-if chain, a frame packet may only carry 0, unknown bits are recorded without
    // starting a part, and a probe sets the part's bits. Later non-frame packets must then keep
    // those bits.
    const std::vector<std::uint8_t> validBits = secondLine ? std::vector<std::uint8_t> { 0, 0x50, 0x10, 0x30, 0x20, 0x40 }
                                                           : std::vector<std::uint8_t> { 0, 0x80, 0x40, 0x20 };

    if (frame && request.bits != 0)
        violation ("group bits on a frame packet");
    else if (std::find (validBits.begin(), validBits.end(), request.bits) == validBits.end())
        violation ("group bits " + std::to_string (request.bits) + " unknown to this unit");
    else if (probe)
        partBits = request.bits, partHasBits = true;
    else if (! frame && partHasBits && request.bits != partBits)
        violation ("group bits changed within a part");

    // These faults return before handle(), so the packet's command is never carried out: data at
    // noReplyAt is not stored. An empty entry makes the matching read fail, and no entry at all
    // makes it time out. silentFrom takes effect only when it is above 0.
    if (number == readErrorAt)
    {
        replies.push_back ({});   // an empty entry: the read fails
        return length;
    }

    if (number == noReplyAt || (silentFrom > 0 && number >= silentFrom))
        return length;

    const auto before = replies.size();
    handle (request);

    // Only the last reply queued for this packet is cut short, so a hello preceded by refusals has
    // only the hello itself truncated.
    if (number == shortReplyAt && replies.size() > before)
        replies.back().resize (100);

    return length;
}

// Status goes in the bytes that carry the sequence in requests. The checksum follows the same mode
// rule as requests, keyed on replyMode.
void SimulatedUsbUpdateUnit::reply (std::uint8_t command, std::uint32_t status, const Bytes& payload)
{
    Bytes bytes (replySize, 0);
    const auto length = std::min<std::size_t> (payload.size(), payloadLimit);
    bytes[0] = replyMode;
    bytes[1] = command;
    bytes[2] = (std::uint8_t) length;
    bytes[3] = (std::uint8_t) (length >> 8);
    writeU32 (bytes.data() + 4, status);
    std::copy (payload.begin(), payload.begin() + (std::ptrdiff_t) length, bytes.begin() + headerSize);

    auto checksum = checksumOf (bytes.data() + headerSize, length);
    if (replyMode != 1)
        checksum = (std::uint16_t) (checksum + checksumOf (bytes.data(), 8));
    bytes[8] = (std::uint8_t) checksum;
    bytes[9] = (std::uint8_t) (checksum >> 8);
    replies.push_back (std::move (bytes));
}

// A probe can first get one junk 0x11 reply in the unit's lifetime. It then gets a status-4 marker
// when the probed bits name a board flagged as GD32, and "bye" otherwise. Command 3 with a
// non-zero sequence always gets "bye".
void SimulatedUsbUpdateUnit::handle (const Request& request)
{
    switch (request.command)
    {
        case 3:
            if (request.sequence != 0)
            {
                reply (3, 0, text ("bye"));
                break;
            }

            if (junkProbeReply && ! answeredJunk)
            {
                answeredJunk = true;
                reply (0x11, 9, {});
            }

            {
                const auto subBits = secondLine ? 0x30 : 0x80;
                const auto keyBits = secondLine ? 0x50 : 0x40;

                if (subBoardGD32 && request.bits == subBits)
                    reply (0x82, 4, {});
                else if (keybedGD32 && request.bits == keyBits)
                    reply (0x42, 4, {});
                else
                    reply (3, 0, text ("bye"));
            }
            break;

        // helloRefusals persists across hellos, so the refusals are queued only before the first
        // hello. With nonHelloRepliesFirst = 2, that hello gets two command-1 replies and then the
        // hello, and later hellos get the hello alone.
        case 0:
            for (; helloRefusals < nonHelloRepliesFirst; ++helloRefusals)
                reply (1, 0, {});
            reply (0, 0, text (helloText.empty() ? "hello" : "hello " + helloText));
            break;

        // Choosing an address empties any image already stored there, so writing a part again
        // starts from nothing.
        case 5:
            if (request.payload.size() != 4)
            {
                violation ("flash address of " + std::to_string (request.payload.size()) + " bytes");
                reply (5, 1, {});
                break;
            }

            cursorAddress = readU32 (request.payload.data());
            haveAddress = true;
            flash[cursorAddress].clear();
            reply (5, 0, word (wrongAddressEcho ? cursorAddress + 1 : cursorAddress));
            break;

        // An empty data packet gets command 2 straight away and uses up no scripted answer.
        // Otherwise the next scripted answer is taken, or (2, 0) if none is left. Only a (2, 0)
        // answer appends the payload, and the first append to an image records that packet's group
        // bits.
        case 1:
        {
            if (request.payload.empty())
            {
                reply (2, 0, {});
                break;
            }

            if (! haveAddress)
                violation ("data before a flash address");

            DataAnswer answerNow;
            if (! dataAnswers.empty())
            {
                answerNow = dataAnswers.front();
                dataAnswers.pop_front();
            }

            if (answerNow.command == 2 && answerNow.status == 0)
            {
                auto& image = flash[cursorAddress];
                if (image.empty())
                    dataBitsPerPart.push_back (request.bits);
                image.insert (image.end(), request.payload.begin(), request.payload.end());
            }

            reply (answerNow.command, answerNow.status, {});
            break;
        }

        // The sum covers the image at the cursor. A cursor with nothing written creates an empty
        // entry, which gives a sum of 0.
        case 4:
        {
            const auto& image = flash[cursorAddress];
            auto sum = sumOf (image, blockBytesFor (partBits));

            if (echoGroupTwoAlternative)
                sum = sumOf (image, secondLine ? 0x20000 : 0x800);
            if (wrongChecksumEcho)
                sum += 1;

            reply (4, 0, word (sum));
            break;
        }

        case 7: case 8: case 9:
            reply (request.command, 0, {});
            break;

        default:
            violation ("unknown command " + std::to_string (request.command));
            reply (request.command, 1, {});
            break;
    }
}

// One queued reply is consumed per read. A reply longer than the buffer is cut to fit and the
// copied count is returned. With no reply, even a 0 ms time-out waits 1 ms.
int SimulatedUsbUpdateUnit::answer (std::uint8_t* buffer, int length, int timeoutMs)
{
    Bytes next;
    bool have = false;

    {
        const std::lock_guard<std::recursive_mutex> l (lock);
        lastError = {};

        if (vanished)
        {
            lastError = makePlatformError (PlatformErrorCode::deviceGone, "USB device", "simulated: gone");
            return -1;
        }

        if (! replies.empty())
        {
            next = std::move (replies.front());
            replies.pop_front();
            have = true;
        }
    }

    if (! have)
    {
        // Nothing to say: the reader waits out its time-out, as on the wire.
        std::this_thread::sleep_for (std::chrono::milliseconds (std::max (timeoutMs, 1)));
        const std::lock_guard<std::recursive_mutex> l (lock);
        lastError = makePlatformError (PlatformErrorCode::timedOut, "USB device", "simulated: no reply");
        return -1;
    }

    if (next.empty())
    {
        const std::lock_guard<std::recursive_mutex> l (lock);
        lastError = makePlatformError (PlatformErrorCode::failed, "USB device", "simulated: read error");
        return -1;
    }

    const auto count = std::min ((int) next.size(), length);
    std::memcpy (buffer, next.data(), (size_t) count);
    return count;
}
