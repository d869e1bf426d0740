/*
 * Plays an update-mode unit behind a raw pseudo-terminal. run() reads the master end, paces the
 * bytes to the line rate, buffers them, cuts out complete packets with 12-byte headers and passes
 * each one to handle(). handle() checks each request against the update sequence, records problems
 * and answers through reply(), send() and packet(). Faults planned with injectFault replace the
 * answer for a chosen occurrence of a command. run() holds the lock while it handles and answers a
 * request, so the accessors wait until that request is done.
 */
#include "PtySerialUpdateUnit.h"
#include "RawPseudoTerminal.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace
{
// A header that announces a payload longer than largestPayload makes the parser drop its whole
// buffer.
constexpr std::size_t headerSize = 12, largestPayload = 0xFFFF4;

double nowMicros()
{
    using namespace std::chrono;
    return (double) duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count() / 1000.0;
}

/** The unit's own checksum: only the low 16 bits of the length count. */
std::uint16_t unitChecksum (const std::uint8_t* data, std::size_t length)
{
    // Only the low 16 bits of the length are summed, so a payload of exactly 0x10000 bytes sums
    // nothing and checks as 0xFFFF.
    length &= 0xFFFF;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; ++i)
        sum += (i & 1) ? data[i] : (std::uint32_t) data[i] << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
    // Two folds are needed because the first fold can itself carry. The result is complemented, so
    // { 0x01, 0x02 } gives 0xFEFD.
    sum = (sum & 0xFFFF) + (sum >> 16);
    return (std::uint16_t) ~sum;
}

PtySerialUpdateUnit::Bytes textBytes (const std::string& text)
{
    return { text.begin(), text.end() };
}
}

PtySerialUpdateUnit::PtySerialUpdateUnit (std::string unitName)
    : name (std::move (unitName))
{
    // The thread starts only when the pseudo-terminal opened; otherwise masterFd stays negative
    // and isOpen is false.
    if (RawPseudoTerminal::open (masterFd, slaveFd, devicePath))
        thread = std::thread ([this] { run(); });
}

PtySerialUpdateUnit::~PtySerialUpdateUnit()
{
    quit = true;
    if (thread.joinable())
        thread.join();
    closePort();
    if (slaveFd >= 0)
        ::close (slaveFd);
}

void PtySerialUpdateUnit::injectFault (int command, Fault fault, int occurrence)
{
    const std::lock_guard<std::mutex> l (lock);
    faults.push_back ({ command, fault, occurrence });
}

void PtySerialUpdateUnit::setStatusScript (std::vector<Status> script)
{
    const std::lock_guard<std::mutex> l (lock);
    statusScript = std::move (script);
    statusServed = 0;
}

void PtySerialUpdateUnit::setItems (std::vector<Bytes> newItems)
{
    const std::lock_guard<std::mutex> l (lock);
    items = std::move (newItems);
}

void PtySerialUpdateUnit::closePort()
{
    const std::lock_guard<std::mutex> l (lock);
    if (masterFd >= 0)
    {
        ::close (masterFd);
        masterFd = -1;
    }
}

PtySerialUpdateUnit::Bytes PtySerialUpdateUnit::image() const
{
    const std::lock_guard<std::mutex> l (lock);
    return flash;
}

std::vector<PtySerialUpdateUnit::Request> PtySerialUpdateUnit::requests() const
{
    const std::lock_guard<std::mutex> l (lock);
    return log;
}

std::vector<std::string> PtySerialUpdateUnit::violations() const
{
    const std::lock_guard<std::mutex> l (lock);
    return problems;
}

int PtySerialUpdateUnit::announcedBlocks() const
{
    const std::lock_guard<std::mutex> l (lock);
    return blocksAnnounced;
}

void PtySerialUpdateUnit::pace (std::size_t numBytes)
{
    const int rate = lineRate;
    if (rate <= 0)
        return;

    // Each byte takes ten bit times; the unit takes no more than the line carries.
    lineFreeUs = std::max (lineFreeUs, nowMicros()) + (double) numBytes * 10.0e6 / rate;
    const auto waitUs = lineFreeUs - nowMicros();
    if (waitUs > 0)
        std::this_thread::sleep_for (std::chrono::microseconds ((long long) waitUs));
}

void PtySerialUpdateUnit::send (const Bytes& bytes)
{
    pace (bytes.size());
    RawPseudoTerminal::writeAll (masterFd, bytes.data(), bytes.size(), &quit);
}

PtySerialUpdateUnit::Bytes PtySerialUpdateUnit::packet (int command, int index, const Bytes& payload, std::uint8_t firstMagicByte,
                                                        std::uint16_t checksumFlip, std::size_t payloadCut)
{
    // payloadCut leaves bytes off the end of the payload, while the length and checksum fields
    // still describe the whole payload; that is how a truncated answer is built.
    const auto sent = payload.size() - payloadCut;
    Bytes bytes (headerSize + sent);
    // The length is written little-endian over bytes 4 to 7, so 0x1234 gives 0x34, 0x12, 0, 0. The
    // index and checksum follow as little-endian 16-bit values.
    const auto length = (std::uint32_t) payload.size();
    const auto checksum = (std::uint16_t) (unitChecksum (payload.data(), payload.size()) ^ checksumFlip);
    bytes[0] = firstMagicByte;
    bytes[1] = 0x34;
    bytes[2] = 1;
    bytes[3] = (std::uint8_t) command;
    for (int i = 0; i < 4; ++i)
        bytes[(size_t) (4 + i)] = (std::uint8_t) (length >> (8 * i));
    bytes[8] = (std::uint8_t) index;
    bytes[9] = (std::uint8_t) (index >> 8);
    bytes[10] = (std::uint8_t) checksum;
    bytes[11] = (std::uint8_t) (checksum >> 8);
    std::copy_n (payload.begin(), sent, bytes.begin() + headerSize);
    return bytes;
}

void PtySerialUpdateUnit::reply (int command, int index, const Bytes& payload)
{
    send (packet (command, index, payload));
}

void PtySerialUpdateUnit::run()
{
    Bytes chunk (65536);

    while (! quit)
    {
        int fd;
        {
            const std::lock_guard<std::mutex> l (lock);
            fd = masterFd;
        }
        if (fd < 0)
            return;

        pollfd in { fd, POLLIN, 0 };
        if (::poll (&in, 1, 5) <= 0 || (in.revents & POLLIN) == 0)
            continue;

        const auto got = ::read (fd, chunk.data(), chunk.size());
        if (got <= 0)
            continue;

        // Incoming bytes are paced before they are parsed, so the unit handles nothing earlier
        // than the line could have carried it.
        pace ((std::size_t) got);

        const std::lock_guard<std::mutex> l (lock);
        received.insert (received.end(), chunk.begin(), chunk.begin() + got);

        while (received.size() >= headerSize)
        {
            // Resynchronises one byte at a time and logs a problem for each byte it drops, so a
            // run of stray bytes leaves one entry per byte.
            if (received[0] != 0xAB || received[1] != 0x34 || received[2] != 1)
            {
                problems.push_back ("bad header start");
                received.erase (received.begin());
                continue;
            }

            const auto length = (std::size_t) received[4] | (std::size_t) received[5] << 8
                              | (std::size_t) received[6] << 16 | (std::size_t) received[7] << 24;
            if (length > largestPayload)
            {
                problems.push_back ("payload length " + std::to_string (length));
                // An impossible length discards the whole buffer rather than searching it for the
                // next header.
                received.clear();
                break;
            }

            if (received.size() < headerSize + length)
                break;

            const int command = received[3];
            const int index = received[8] | received[9] << 8;
            const int checksum = received[10] | received[11] << 8;
            Bytes payload (received.begin() + headerSize, received.begin() + (std::ptrdiff_t) (headerSize + length));
            received.erase (received.begin(), received.begin() + (std::ptrdiff_t) (headerSize + length));

            // A checksum mismatch is only noted; the request is still logged and handled.
            if (checksum != unitChecksum (payload.data(), payload.size()))
                problems.push_back ("checksum of command " + std::to_string (command));

            log.push_back ({ command, index, length });
            handle (command, index, payload);

            // handle() may have closed the port under a closePort fault; parsing stops there, and
            // run() returns.
            if (masterFd < 0)
                return;
        }
    }
}

void PtySerialUpdateUnit::handle (int command, int index, const Bytes& payload)
{
    auto fault = Fault::none;

    if (command >= 0 && command < 8)
    {
        // seen counts requests for each command from 0 to 7, starting at 1. When several planned
        // faults match the same occurrence, the one added last wins.
        const int occurrence = ++seen[command];
        for (const auto& planned : faults)
            if (planned.command == command && planned.occurrence == occurrence)
                fault = planned.fault;
    }

    // What the unit says when all is well.
    int answerCommand = command;
    int answerIndex = 0;
    Bytes answer;

    switch (command)
    {
        case 0:
            if (payload != textBytes ("hello") || index != 0)
                problems.push_back ("hello request");
            answer = textBytes ("hello,I am " + name);
            break;

        case 5:
            if (! payload.empty())
                problems.push_back ("begin with a payload");
            blocksAnnounced = index;
            nextBlock = 0;
            flash.clear();
            // Begin resets the announced block count, the expected next block and the stored
            // image, and gets no reply.
            return;   // begin is not answered

        case 1:
            if (blocksAnnounced < 0)
                problems.push_back ("data before begin");
            if (index != nextBlock)
                problems.push_back ("block " + std::to_string (index) + " where " + std::to_string (nextBlock) + " was due");
            // A faulted data request stores nothing and does not advance nextBlock, so the next
            // request expected is a resend with the same index.
            if (fault == Fault::none)
            {
                nextBlock = index + 1;
                flash.insert (flash.end(), payload.begin(), payload.end());
            }
            answerIndex = index;
            break;

        case 2:
            if (nextBlock != blocksAnnounced)
                problems.push_back ("end after " + std::to_string (nextBlock) + " of " + std::to_string (blocksAnnounced) + " blocks");
            ended = true;
            break;

        case 3:
        {
            if (! ended)
                problems.push_back ("status before end");
            // statusServed keeps counting past the end of the script, and std::min clamps the
            // index to the last entry.
            const auto& status = statusScript[std::min (statusServed++, statusScript.size() - 1)];
            // The percentage travels in the index field; when withItems is set, the payload holds
            // item and count as single bytes.
            answerIndex = status.percent;
            if (status.withItems)
                answer = { (std::uint8_t) status.item, (std::uint8_t) status.count };
            break;
        }

        case 7:
            answerIndex = (int) items.size();
            break;

        case 6:
            answerIndex = index;
            if (index >= 0 && index < (int) items.size())
                answer = items[(size_t) index];
            else
                problems.push_back ("item " + std::to_string (index) + " asked for");
            break;

        case 4:
            if (payload != textBytes ("bye"))
                problems.push_back ("bye request");
            answer = textBytes ("bye");
            break;

        default:
            problems.push_back ("unknown command " + std::to_string (command));
            return;
    }

    switch (fault)
    {
        case Fault::none:          reply (answerCommand, answerIndex, answer); break;
        case Fault::silence:       break;
        // The wrong command wraps within 0 to 7, so an answer to command 7 comes back as 0.
        case Fault::wrongCommand:  reply ((answerCommand + 1) % 8, answerIndex, answer); break;
        case Fault::wrongIndex:    reply (answerCommand, answerIndex + 1, answer); break;
        case Fault::closePort:
            ::close (masterFd);
            masterFd = -1;
            break;
        case Fault::garbage:
            send ({ 0x13, 0x37, 0x00, 0xFF, 0xAB, 0x35, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 });
            break;
        case Fault::badMagic:
        case Fault::badChecksum:
        case Fault::truncatedPayload:
            // Padding the answer to at least four bytes keeps a payloadCut of 2 inside the payload
            // and gives the checksum bytes to cover.
            answer.resize (std::max<std::size_t> (answer.size(), 4), 0x55);
            send (packet (answerCommand, answerIndex, answer, fault == Fault::badMagic ? 0xAC : 0xAB,
                          fault == Fault::badChecksum ? 0x0101 : 0, fault == Fault::truncatedPayload ? 2 : 0));
            break;
    }
}
