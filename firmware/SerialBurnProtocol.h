#pragma once

#include "platform/SerialPort.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

/** Where a container transfer stands: state 1 transmitting, 2 updating (the
    unit installs and reports its progress), 3 error (with the unit's error
    code, or 3 when the unit stopped answering). */
struct SerialProgress
{
    int state = 1;
    int item = 0;
    int count = 0;
    double fraction = 0.0;   // 0..1
    int error = 0;
};

/** Called on the thread that runs the transfer, in states 1 and 2 only. */
using SerialProgressCallback = std::function<void (const SerialProgress&)>;

/** One reply of the unit. */
struct SerialReply
{
    int command = -1;
    std::uint16_t index = 0;
    std::vector<std::uint8_t> payload;
};

/** The serial burn protocol of a Mordatrone in update mode: 12-byte headers
    (magic 0x34AB, version 1, command, u32 length, u16 index, 16-bit checksum)
    and payloads of up to 0xFFFF4 bytes over the unit's USB serial port.

    Everything runs on the calling thread (the update worker's) over the
    updater's own serial port, which the worker names and opens. Every reply is
    read within a deadline (the header's, then one scaled to the payload), and
    input left over from an earlier exchange is dropped before each request, so
    no late reply is ever taken for the answer to a new one. The limits live in
    burnContext(). */
namespace SerialBurnProtocol
{
    enum Command : int
    {
        helloCommand = 0, dataCommand = 1, endCommand = 2, statusCommand = 3, byeCommand = 4,
        beginCommand = 5, itemCommand = 6, itemCountCommand = 7
    };

    constexpr int headerBytes = 12;
    constexpr std::uint16_t magic = 0x34AB;
}

/** The largest payload, and the block size the updater sends the container in. */
constexpr int transferBlockSize = 0xFFFF4;

/** The updater's own serial port (not the instrument link's). */
SerialPort& updaterSerialPort();

/** Sends one request; true when every byte was written. */
bool sendSerialPacket (int command, int index, const void* payload, int length);

/** Reads one reply within its deadlines and checks its magic, length and checksum. */
bool readSerialReply (SerialReply& reply);

/** Hello; on success name holds the unit's name (at most 21 bytes). */
bool serialHello (std::string& name);

/** Fetches the unit's log items into out, each appended whole. */
bool downloadItems (juce::OutputStream& out);

/** The whole exchange: hello, name check, begin, the container in blocks,
    end, status polling, log items, bye. nameMismatch: the unit's name is not
    in unitNames; systemMismatch: the unit reported error 4. shouldStop, when
    given, is asked between packets. */
bool serialTransfer (juce::InputStream& container, const std::set<std::string>& unitNames, juce::OutputStream& items,
                     const SerialProgressCallback& progress, bool& nameMismatch, bool& systemMismatch,
                     int blockSize = transferBlockSize, bool waitForStatus = true,
                     const std::function<bool()>& shouldStop = {});
