#pragma once

#include "platform/cnComm.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DatFileTarqa;

/** Progress and diagnostics of a burn. Level 1 carries the percentage of the
    current part ("%.0f"); levels 2 to 6 carry diagnostic texts, which no user
    sees. Called on the thread that runs the burn. */
using BurnProgressSink = std::function<void (int level, const juce::String& text)>;

/** Returns true when the user asked to stop; checked between packets. */
using BurnCancelCheck = std::function<bool()>;

/** One firmware part ready to burn: where it goes, which chip group it belongs to, its bytes. */
struct PartToBurn
{
    std::string tag;
    std::uint32_t flashAddress = 0;
    int chipGroup = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

/** Burns firmware parts into a Tarqatrone in update mode over the USB bulk
    pipes: a 10-byte header with a 16-bit checksum, hello, flash address,
    data chunks with resends, a total checksum per part, bye.

    One engine for one worker run; the counters and flags it shares with the
    unit check live in burnContext(). Every reply read is bounded in time and a
    failed, short or late reply fails the exchange. Results are 0 (done) or 1
    (failed); an I/O error of the device throws the integer 2 (write) or 1
    (read), which ends the whole update. */
class UsbBurnEngine
{
public:
    static constexpr int maxPayloadBytes = 502;
    static constexpr int headerBytes = 10;

    enum Command : std::uint8_t
    {
        helloCommand = 0, dataCommand = 1, dataReplyCommand = 2, byeCommand = 3, checksumCommand = 4,
        flashAddressCommand = 5, startCommand = 7, endCommand = 8, packageTagCommand = 9
    };

    UsbBurnEngine();

    /** The unit check before an update: open, probe, hello. 0 when the unit
        answered hello (model set when it named one), else 1. */
    int openProbeHello (int* model);

    /** 0 done (also when the chip match passes over it), 1 failed. */
    int burnPart (std::uint32_t flashAddress, const std::uint8_t* data, std::size_t size,
                  const BurnProgressSink& sink, int chipGroup);

    /** Burns the parts in order between start (with the package tag) and end;
        the first failed part ends the run. model is the package's model (5 and
        6 select the second line's group bits and block sizes). The result is
        that of the last part burned, 0 for no parts. */
    int burnParts (const std::vector<PartToBurn>& parts, int model, const BurnProgressSink& sink);

    /** Burns a loaded package: each part at the flash address and chip group
        its name selects. */
    int burnPackage (const DatFileTarqa& package, const BurnProgressSink& sink);

    bool probeBoards (int chipGroup);
    bool sendHello (int chipGroup, int* model);
    bool sendBye (int chipGroup);
    bool sendStart();
    bool sendEnd();
    bool sendPackageTag (const std::string& tag);

    /** Builds a packet with the next sequence number; the payload is 0..502
        bytes. Returns the packet's length, 0 when the payload does not fit. */
    int buildPacket (std::uint8_t* packet, std::uint8_t command, int chipGroup, const void* payload, int length);

    /** Checked before every chunk; a stop fails the part (bye is sent). */
    void setCancelCheck (BurnCancelCheck check) { cancelCheck = std::move (check); }

    /** The chip group's bits in the command byte. */
    static std::uint8_t groupBits (int chipGroup, bool secondLineBoards) noexcept;

    /** Bytes per data packet for the chip group. */
    static int chunkBytes (int chipGroup) noexcept;

    std::uint8_t mode = 1;
    cnComm device;
    bool secondLineBoards = false;

private:
    struct Reply
    {
        std::uint8_t bytes[cnComm::replyBytes] {};
        std::uint8_t command() const noexcept   { return bytes[1]; }
        std::uint32_t status() const noexcept;
        int payloadLength() const noexcept;      // clamped to what a reply can hold
        const std::uint8_t* payload() const noexcept   { return bytes + headerBytes; }
        bool payloadBegins (const char* text) const noexcept;
        std::uint32_t payloadWord() const noexcept;
    };

    int makePacket (std::uint8_t* packet, std::uint8_t commandByte, std::uint32_t sequence, const void* payload, int length) const;
    bool send (const std::uint8_t* packet, int length);
    bool sendFramePacket (std::uint8_t command, const void* payload, int length);
    bool readReply (Reply& reply);
    bool exchange (std::uint8_t command, int chipGroup, const void* payload, int length, Reply& reply);
    bool isCancelled() const   { return cancelCheck && cancelCheck(); }
    int failPart (const BurnProgressSink& sink, int chipGroup, const juce::String& why);

    BurnCancelCheck cancelCheck;
};

/** The per-part checksum the unit checks: packetChecksum of each block of
    blockBytes (the byte count taken as 16 bits), added into 32 bits. */
std::uint32_t totalChecksum (const std::uint8_t* data, std::size_t size, std::size_t blockBytes) noexcept;

/** The block size of the total checksum for a part. */
std::size_t totalChecksumBlockBytes (int chipGroup, bool secondLineBoards, std::uint32_t flashAddress) noexcept;
