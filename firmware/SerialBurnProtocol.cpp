/*
 * Carries out the serial burn protocol over one shared termios port. sendSerialPacket frames a
 * command with magic, version 1, the command, a 32-bit length, a 16-bit index and the
 * packetChecksum of the payload. readSerialReply reads and checks one reply within burnContext's
 * time limits. serialTransfer runs a session: a hello whose name must be in unitNames, a begin
 * packet carrying the block count, numbered data blocks that the unit must echo, then an optional
 * end and status poll, the item download and a bye. Each exchange sends and then reads, and each
 * send first drops input that was not read.
 */
#include "SerialBurnProtocol.h"

#include "firmware/BurnContext.h"
#include "firmware/PacketChecksum.h"
#include "platform/SerialPortTermios.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace SerialBurnProtocol;

namespace
{
using Clock = std::chrono::steady_clock;

int millisecondsLeft (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    // A passed deadline gives 0, which readFully takes as expired.
    return left > 0 ? (int) left : 0;
}

std::int64_t millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

/** Reads exactly numBytes before the deadline. */
bool readFully (SerialPort& port, std::uint8_t* into, int numBytes, Clock::time_point deadline)
{
    for (int got = 0; got < numBytes;)
    {
        const int waitMs = millisecondsLeft (deadline);

        // Once the deadline passes the read fails, even if some bytes have already arrived.
        if (waitMs == 0)
            return false;

        const int n = port.read (into + got, numBytes - got, waitMs);

        // A read that returns 0 before the deadline just tries again; only a negative result is an
        // error.
        if (n < 0)
            return false;

        got += n;
    }

    return true;
}

/** Drops whatever the unit sent beyond what was asked of it, so it cannot pass for a later reply. */
void dropStaleInput (SerialPort& port)
{
    std::uint8_t scratch[4096];

    // The zero wait takes only what is already waiting, and 256 rounds of 4096 bytes bound the
    // drain at 1 MiB, so a unit that keeps sending cannot hold a send.
    for (int round = 0; round < 256 && port.read (scratch, (int) sizeof (scratch), 0) > 0; ++round)
    {
    }
}

// Multi-byte header fields are little-endian.
std::uint16_t u16At (const std::uint8_t* at)  { return (std::uint16_t) (at[0] | at[1] << 8); }

std::uint32_t u32At (const std::uint8_t* at)
{
    return (std::uint32_t) at[0] | (std::uint32_t) at[1] << 8 | (std::uint32_t) at[2] << 16 | (std::uint32_t) at[3] << 24;
}

bool payloadBegins (const SerialReply& reply, const char* text)
{
    const auto length = std::strlen (text);
    return reply.payload.size() >= length && std::memcmp (reply.payload.data(), text, length) == 0;
}

bool exchange (int command, int index, const void* payload, int length, SerialReply& reply)
{
    return sendSerialPacket (command, index, payload, length) && readSerialReply (reply);
}

/** Reads up to numBytes, as many as the stream gives. */
int readBlock (juce::InputStream& stream, std::uint8_t* into, int numBytes)
{
    int got = 0;

    while (got < numBytes)
    {
        const int n = stream.read (into + got, numBytes - got);

        if (n <= 0)
            break;

        got += n;
    }

    return got;
}

bool pollStatus (const SerialProgressCallback& progress, bool& systemMismatch, const std::function<bool()>& shouldStop)
{
    const auto& context = burnContext();
    const auto started = Clock::now();
    auto lastMove = started;
    // State 2 is the polling state and state 3 a failure; the fourth field is the fraction done,
    // here 0.
    SerialProgress current { 2, 0, 0, 0.0, 0 };

    for (;;)
    {
        if (shouldStop && shouldStop())
            return false;

        SerialReply reply;

        // A failed exchange counts as error 3 and ends the poll at the check below.
        if (! exchange (statusCommand, 0, nullptr, 0, reply))
        {
            current.state = 3;
            current.error = 3;
        }
        else if (reply.command == statusCommand)
        {
            // The low byte of the index is the percentage; values above 100 carry an error, e.g.
            // 104 is error 4, which sets systemMismatch.
            const int percent = reply.index & 0xFF;
            const bool counted = reply.payload.size() >= 2;
            // A reply with fewer than two payload bytes counts as item 1 of 1.
            const int item = counted ? reply.payload[0] : 1;
            const int count = counted ? reply.payload[1] : 1;

            if (percent > 100)
            {
                current.state = 3;
                current.error = percent - 100;
            }
            else
            {
                // Only a change in fraction, item or count restarts the stall clock.
                if (percent / 100.0 != current.fraction || item != current.item || count != current.count)
                    lastMove = Clock::now();

                current = { 2, item, count, percent / 100.0, 0 };
            }
        }

        if (current.state == 3)
        {
            systemMismatch = current.error == 4;
            return false;
        }

        if (progress)
            progress (current);

        // Finished only at 100% on the last item, e.g. 100% of item 2 of 3 keeps polling.
        if (current.fraction == 1.0 && current.item == current.count)
            return true;

        // Our bounds: a unit that stops moving, or never finishes, does not hold the worker for ever.
        if (millisecondsSince (lastMove) > context.serialStalledPollLimitMs
             || millisecondsSince (started) > context.serialTotalPollLimitMs)
            return false;

        juce::Thread::sleep (context.serialPollIntervalMs);
    }
}
}

SerialPort& updaterSerialPort()
{
    static SerialPortTermios port;
    return port;
}

bool sendSerialPacket (int command, int index, const void* payload, int length)
{
    // The payload must fit one transfer block and must be present whenever its length is not 0.
    if (length < 0 || length > transferBlockSize || (length > 0 && payload == nullptr))
        return false;

    auto& port = updaterSerialPort();
    dropStaleInput (port);

    std::vector<std::uint8_t> packet ((size_t) (headerBytes + length));
    // The length is cast to 16 bits, the same count the unit uses.
    const auto checksum = packetChecksum (static_cast<const std::uint8_t*> (payload), (std::uint16_t) length);   // 16-bit count, as the unit counts

    packet[0] = (std::uint8_t) (magic & 0xFF);
    packet[1] = (std::uint8_t) (magic >> 8);
    packet[2] = 1;
    packet[3] = (std::uint8_t) command;
    for (int i = 0; i < 4; ++i)
        packet[(size_t) (4 + i)] = (std::uint8_t) ((std::uint32_t) length >> (8 * i));
    packet[8] = (std::uint8_t) index;
    packet[9] = (std::uint8_t) (index >> 8);
    packet[10] = (std::uint8_t) checksum;
    packet[11] = (std::uint8_t) (checksum >> 8);

    if (length > 0)
        std::memcpy (packet.data() + headerBytes, payload, (size_t) length);

    return port.write (packet.data(), (int) packet.size()) == (int) packet.size();
}

bool readSerialReply (SerialReply& reply)
{
    const auto& context = burnContext();
    auto& port = updaterSerialPort();
    // Reset first, so a failed read leaves the reply empty with no stale fields.
    reply = {};

    std::uint8_t header[headerBytes];

    if (! readFully (port, header, headerBytes, Clock::now() + std::chrono::milliseconds (context.serialHeaderTimeoutMs)))
        return false;

    const auto length = u32At (header + 4);

    // The magic and the length limit are checked before resize, so a damaged header cannot ask for
    // more than one transfer block.
    if (u16At (header) != magic || length > (std::uint32_t) transferBlockSize)
        return false;

    // The payload gets twice its line time at 256000 baud on top of a fixed allowance.
    const auto payloadMs = context.serialPayloadBaseMs + (std::int64_t) length * 10 * 1000 * 2 / SerialPortTermios::baudRate;
    reply.payload.resize (length);

    if (! readFully (port, reply.payload.data(), (int) length, Clock::now() + std::chrono::milliseconds (payloadMs)))
        return false;

    if (u16At (header + 10) != packetChecksum (reply.payload.data(), (std::uint16_t) length))
        return false;

    reply.command = header[3];
    reply.index = u16At (header + 8);
    return true;
}

bool serialHello (std::string& name)
{
    static const char greeting[] = "hello,I am ";
    constexpr std::size_t greetingLength = sizeof (greeting) - 1;

    SerialReply reply;

    if (! exchange (helloCommand, 0, "hello", 5, reply) || reply.command != helloCommand || ! payloadBegins (reply, greeting))
        return false;

    // The greeting with nothing after it names no unit.
    if (reply.payload.size() == greetingLength)
        return false;

    // The name is cut at 21 bytes, so a longer one cannot match a name in unitNames.
    const auto nameLength = std::min<std::size_t> (reply.payload.size() - greetingLength, 21);
    name.assign (reinterpret_cast<const char*> (reply.payload.data() + greetingLength), nameLength);
    return true;
}

bool downloadItems (juce::OutputStream& out)
{
    const auto& context = burnContext();
    SerialReply reply;

    if (! exchange (itemCountCommand, 0, nullptr, 0, reply) || reply.command != itemCountCommand)
        return false;

    // The item count comes in the 16-bit index field.
    const int count = reply.index;

    if (count > context.serialMaxItems)
        return false;

    std::int64_t totalBytes = 0;

    for (int i = 0; i < count; ++i)
    {
        // A reply for another index is asked again, up to serialItemReaskLimit extra times, before
        // the download fails.
        for (int asks = 0;; ++asks)
        {
            if (asks > context.serialItemReaskLimit
                 || ! exchange (itemCommand, i, nullptr, 0, reply) || reply.command != itemCommand)
                return false;

            if (reply.index == i)
                break;
        }

        totalBytes += (std::int64_t) reply.payload.size();

        // The running total stops a unit that sends too much before it reaches out.
        if (totalBytes > context.serialMaxItemBytes
             || ! out.write (reply.payload.data(), reply.payload.size()))
            return false;
    }

    return true;
}

bool serialTransfer (juce::InputStream& container, const std::set<std::string>& unitNames, juce::OutputStream& items,
                     const SerialProgressCallback& progress, bool& nameMismatch, bool& systemMismatch,
                     int blockSize, bool waitForStatus, const std::function<bool()>& shouldStop)
{
    nameMismatch = false;
    systemMismatch = false;

    const auto report = [&progress] (const SerialProgress& p) { if (progress) progress (p); };
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };

    std::string name;

    if (! serialHello (name))
        return false;

    if (unitNames.count (name) == 0)
    {
        nameMismatch = true;
        return false;
    }

    report ({ 1, 0, 0, 0.0, 0 });

    // A blockSize of 0 becomes 1, and a size above transferBlockSize is cut to it.
    const int block = std::clamp (blockSize, 1, transferBlockSize);
    const auto total = container.getTotalLength();

    // The block count travels in the 16-bit index, so it must fit: 1,000,000 bytes in 4096-byte
    // blocks makes 245.
    if (total < 0 || (total + block - 1) / block > 0xFFFF)
        return false;

    const auto blocks = (int) ((total + block - 1) / block);

    if (! sendSerialPacket (beginCommand, blocks, nullptr, 0))
        return false;

    if (! container.setPosition (0))
        return false;

    std::vector<std::uint8_t> buffer ((size_t) block);
    std::int64_t sent = 0;

    for (int i = 0;; ++i)
    {
        if (stopped())
            return false;

        const int length = readBlock (container, buffer.data(), block);

        if (length == 0)
        {
            // A read of 0 is only the end when the stream is exhausted and every byte of total has
            // been sent.
            if (! container.isExhausted() || sent != total)
                return false;

            break;
        }

        SerialReply reply;

        // Refuses more blocks than were announced; the unit must echo both the command and the
        // block index.
        if (i >= blocks || ! exchange (dataCommand, i, buffer.data(), length, reply)
             || reply.command != dataCommand || reply.index != i)
            return false;

        sent += length;
        // An empty container reports 1.0 so progress still reaches the end.
        report ({ 1, 0, 0, total > 0 ? (double) sent / (double) total : 1.0, 0 });
    }

    if (waitForStatus)
    {
        report ({ 2, 0, 0, 0.0, 0 });

        SerialReply reply;

        if (! exchange (endCommand, 0, nullptr, 0, reply) || reply.command != endCommand)
            return false;

        if (! pollStatus (progress, systemMismatch, shouldStop))
            return false;
    }

    downloadItems (items);

    SerialReply reply;
    // The session succeeds only when the unit answers bye with a payload beginning "bye".
    return exchange (byeCommand, 0, "bye", 3, reply) && reply.command == byeCommand && payloadBegins (reply, "bye");
}
