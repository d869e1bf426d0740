#pragma once

#include "platform/UsbBulkDevice.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

/** A Tarqatrone in firmware-update mode on the bulk pipes, in process. It
    answers each packet the way the unit's update loader does, checks every
    request on its own terms (length, checksum, sequence, group bits, I/O only
    while open, no second claim), keeps the flash it was given by address, and
    can be told to misbehave.

    Install it with CUsbIF::setDeviceFactory ([&] { return unit.makeDevice(); }).
    Every device made shares this one unit, as every open of a real device
    reaches the same hardware. */
class SimulatedUsbUpdateUnit
{
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Request
    {
        std::uint8_t mode = 0, command = 0, bits = 0;
        std::uint32_t sequence = 0;
        Bytes payload;
    };

    /** One scripted answer to a data packet: reply command and status. */
    struct DataAnswer { std::uint8_t command = 2; std::uint32_t status = 0; };

    SimulatedUsbUpdateUnit();
    ~SimulatedUsbUpdateUnit();

    std::unique_ptr<UsbBulkDevice> makeDevice();

    // What the unit is
    std::string helloText = "i am TQ5Z";   // empty: the hello reply is "hello" alone
    std::uint8_t replyMode = 1;            // byte 0 of every reply; not 1 adds the header to the checksum
    bool secondLine = false;               // its boards take the second line's group bits
    bool subBoardGD32 = false;
    bool keybedGD32 = false;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> otherDevices;   // listed before the unit

    // How it misbehaves
    std::atomic<bool> present { true };   // unplugged from the test thread while a worker opens
    int absentForOpens = 0;                // the next opens find nothing
    std::deque<DataAnswer> dataAnswers;    // answers to the next data packets, then all are taken
    int nonHelloRepliesFirst = 0;          // hello is answered by this many other replies first
    bool junkProbeReply = false;           // the first probe reply is of no known kind
    bool wrongAddressEcho = false;
    bool wrongChecksumEcho = false;
    bool echoGroupTwoAlternative = false;  // echoes the 0x800-block sum for keybed code
    int shortReplyAt = -1;                 // counted in packets received from 1
    int noReplyAt = -1;
    int silentFrom = -1;
    int writeErrorAt = -1;
    int readErrorAt = -1;
    int vanishAt = -1;

    // What it saw
    std::vector<Request> log;
    std::vector<std::string> violations;
    std::map<std::uint32_t, Bytes> flash;          // by the address each part was written to
    std::vector<std::uint8_t> dataBitsPerPart;     // the group bits of each part's data packets
    int opens = 0, closes = 0;
    bool claimed = false;

    /** The commands received, in order, group bits removed. */
    std::vector<int> commands() const;
    int count (int command) const;

    /** The unit's own sum over a part, as it checks it. */
    static std::uint32_t sumOf (const Bytes& data, std::size_t blockBytes);
    static std::uint16_t checksumOf (const std::uint8_t* data, std::size_t length);

private:
    class Device;
    friend class Device;

    bool open();
    void close();
    int receive (const std::uint8_t* data, int length);
    int answer (std::uint8_t* buffer, int length, int timeoutMs);
    void handle (const Request& request);
    void reply (std::uint8_t command, std::uint32_t status, const Bytes& payload);
    void violation (const std::string& what);
    std::size_t blockBytesFor (std::uint8_t bits) const;

    std::recursive_mutex lock;
    std::deque<Bytes> replies;
    int packetsReceived = 0;
    std::uint32_t nextSequence = 1;
    std::uint8_t modeInUse = 1;
    std::uint8_t partBits = 0;
    bool partHasBits = false;
    std::uint32_t cursorAddress = 0;
    bool haveAddress = false;
    bool vanished = false;
    bool answeredJunk = false;
    int helloRefusals = 0;
    PlatformError lastError;
};
