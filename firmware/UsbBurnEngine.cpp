/*
 * Drives a USB firmware burn: builds the engine's binary packets, exchanges them one request and
 * reply at a time, and burns a package part by part. burnPackage maps each part to a flash address
 * and chip group. burnParts frames the whole burn with start, an optional package tag, end and
 * bye, and burnPart runs one part through probe, hello, flash address, data chunks, a terminator
 * and a total checksum. State shared across these calls lives in burnContext(): the sequence
 * counter each built packet advances, the GD32 flags the probe sets, and the part index and count
 * the progress sink reads. probeBoards sets mode from the unit's reply, and mode decides the
 * packet checksum, so each part probes before its other exchanges.
 */
#include "UsbBurnEngine.h"

#include "firmware/BurnContext.h"
#include "firmware/DatFileTarqa.h"
#include "firmware/FirmwarePartTable.h"
#include "firmware/PacketChecksum.h"
#include "platform/InstrumentPorts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Little-endian, low byte first; only the low 16 bits of value are kept.
void putU16 (std::uint8_t* at, std::uint32_t value)
{
    at[0] = (std::uint8_t) value;
    at[1] = (std::uint8_t) (value >> 8);
}

void putU32 (std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (std::uint8_t) (value >> (8 * i));
}

std::uint32_t getU32 (const std::uint8_t* at)
{
    // Little-endian reader, the inverse of putU32.
    return (std::uint32_t) at[0] | (std::uint32_t) at[1] << 8 | (std::uint32_t) at[2] << 16 | (std::uint32_t) at[3] << 24;
}

juce::String percentText (double percent)
{
    char text[32];
    // Rounded to a whole percent, so 12.4 gives "12".
    std::snprintf (text, sizeof (text), "%.0f", percent);
    return text;
}

void pause (int milliseconds)
{
    if (milliseconds > 0)
        juce::Thread::sleep (milliseconds);
}

void report (const BurnProgressSink& sink, int level, const juce::String& text)
{
    if (sink)
        sink (level, text);
}

// Diagnostic levels
constexpr int infoLevel = 2, chipLevel = 3, failureLevel = 4;

const char* statusText (std::uint32_t status)
{
    // Maps a reply's status word to the failure text burnPart reports; status 2 only gets here
    // once the chunk's resends are spent.
    switch (status)
    {
        case 1: return "Data error.";
        case 2: return "Checksum error.";
        case 3: return "Handshake pack error.";
        case 4: return "Handwave pack error.";
        case 5: return "Handshake error.";
        case 6: return "Failed to write flash.";
        default: return "Unknown reply.";
    }
}

struct ModelName { const char* text; int model; };
// Matched whole against the name in a hello reply; the numbers follow the order of modelQuestion's
// names, and burnParts treats 5 and 6 as second-line boards.
const ModelName modelNames[] = { { "i am TQPV", 1 }, { "i am TQBV", 2 }, { "i am TQ2C", 3 },
                                 { "i am TQ5Z", 4 }, { "i am MRD27", 5 }, { "i am MRDB4", 6 } };
}

//==============================================================================
std::uint32_t UsbBurnEngine::Reply::status() const noexcept
{
    // The status word sits in bytes 4 to 7 of a reply, where a request carries its sequence.
    return getU32 (bytes + 4);
}

// The length is the 16-bit field in bytes 2 and 3; a field of 0xFFFF still yields at most
// maxPayloadBytes, so payload reads stay inside the reply.
int UsbBurnEngine::Reply::payloadLength() const noexcept
{
    // The unit's length field is not trusted beyond what a reply holds.
    return std::min ((int) (bytes[2] | bytes[3] << 8), maxPayloadBytes);
}

bool UsbBurnEngine::Reply::payloadBegins (const char* text) const noexcept
{
    const auto length = (int) std::strlen (text);
    // A prefix match, so "hello" followed by a model name still passes for "hello".
    return payloadLength() >= length && std::memcmp (payload(), text, (size_t) length) == 0;
}

std::uint32_t UsbBurnEngine::Reply::payloadWord() const noexcept
{
    // A payload shorter than four bytes reads as 0.
    return payloadLength() >= 4 ? getU32 (payload()) : 0;
}

//==============================================================================
std::uint8_t UsbBurnEngine::groupBits (int chipGroup, bool secondLine) noexcept
{
    // Indexed by chip group; buildPacket ORs the chosen bits into the command byte, picking the
    // table by secondLineBoards. Groups outside 0 to 7 get no bits.
    static const std::uint8_t firstLineBits[8]  { 0, 0x80, 0x40, 0x20, 0x80, 0x40, 0, 0 };
    static const std::uint8_t secondLineBits[8] { 0, 0, 0x50, 0x10, 0x30, 0x50, 0x20, 0x40 };

    if (chipGroup < 0 || chipGroup > 7)
        return 0;

    return secondLine ? secondLineBits[chipGroup] : firstLineBits[chipGroup];
}

int UsbBurnEngine::chunkBytes (int chipGroup) noexcept
{
    // The microcontroller groups send 80-byte data packets and the FPGA 256; every other group
    // sends up to maxPayloadBytes per packet.
    switch (chipGroup)
    {
        case chipGroupSubStm32: case chipGroupKeybedStm32: case chipGroupSubGd32:
        case chipGroupKeybedGd32: case chipGroupGd2:
            return 80;
        case chipGroupFpga:
            return 256;
        default: return maxPayloadBytes;
    }
}

// Sums the packet checksums of consecutive blocks instead of one sum over all bytes: 0x1900 bytes
// in 0x800 blocks give four blocks, the last of 0x100 bytes. blockBytes must not be 0, or the loop
// never advances.
std::uint32_t totalChecksum (const std::uint8_t* data, std::size_t size, std::size_t blockBytes) noexcept
{
    std::uint32_t sum = 0;

    for (std::size_t offset = 0; offset < size; offset += blockBytes)
    {
        const auto length = std::min (blockBytes, size - offset);
        sum += packetChecksum (data + offset, (std::uint16_t) length);   // 16-bit count, as the unit counts
    }

    return sum;
}

std::size_t totalChecksumBlockBytes (int chipGroup, bool secondLine, std::uint32_t flashAddress) noexcept
{
    // The block size used for the unit's sum, by chip group and board line; for GD2 on second-line
    // boards, flash address 0 or 0x100000 uses 0x1000 and any other address 0x800.
    switch (chipGroup)
    {
        case chipGroupKeybedStm32: case chipGroupKeybedGd32: return 0x400;
        case chipGroupSubGd32:  return 0x800;
        case chipGroupSubStm32: return secondLine ? 0x20000 : 0x800;
        case chipGroupGd2:      return ! secondLine ? 0x20000 : (flashAddress == 0 || flashAddress == 0x100000) ? 0x1000 : 0x800;
        case chipGroupFpga:     return secondLine ? 0x100 : 0x20000;
        default:        return 0x20000;
    }
}

//==============================================================================
UsbBurnEngine::UsbBurnEngine()
    : device (instrumentUpdateDeviceIds())
{
    // The burn's normal time-outs; openProbeHello shortens the read time-out only for its check.
    const auto& context = burnContext();
    device.setTimeouts (context.usbWriteTimeoutMs, context.usbReadTimeoutMs);
}

int UsbBurnEngine::makePacket (std::uint8_t* packet, std::uint8_t commandByte, std::uint32_t sequence,
                               const void* payload, int length) const
{
    // A bad length or a missing payload gives size 0, which send treats as failure, so nothing is
    // written.
    if (length < 0 || length > maxPayloadBytes || (length > 0 && payload == nullptr))
        return 0;

    // Header: mode, command, 16-bit length, 32-bit sequence, then the 16-bit checksum at byte 8;
    // the payload follows at headerBytes.
    packet[0] = mode;
    packet[1] = commandByte;
    putU16 (packet + 2, (std::uint32_t) length);
    putU32 (packet + 4, sequence);

    if (length > 0)
        std::memcpy (packet + headerBytes, payload, (size_t) length);

    // In mode 1 the checksum covers the payload only; in any other mode the first eight header
    // bytes are added too, which is why the checksum is written last.
    auto checksum = packetChecksum (packet + headerBytes, (std::uint16_t) length);

    if (mode != 1)
        checksum = (std::uint16_t) (checksum + packetChecksum (packet, 8));

    putU16 (packet + 8, checksum);
    return headerBytes + length;
}

int UsbBurnEngine::buildPacket (std::uint8_t* packet, std::uint8_t command, int chipGroup, const void* payload, int length)
{
    auto& context = burnContext();
    const int size = makePacket (packet, (std::uint8_t) (command | groupBits (chipGroup, secondLineBoards)),
                                 context.sequenceCounter, payload, length);

    // Only a packet that was built takes a sequence number; a rejected one leaves the counter as
    // it was.
    if (size > 0)
        ++context.sequenceCounter;

    return size;
}

bool UsbBurnEngine::send (const std::uint8_t* packet, int length)
{
    return length > 0 && device.writePacket (packet, length);
}

bool UsbBurnEngine::readReply (Reply& reply)
{
    return device.readPacket (reply.bytes);
}

bool UsbBurnEngine::exchange (std::uint8_t command, int chipGroup, const void* payload, int length, Reply& reply)
{
    std::uint8_t packet[cnComm::replyBytes];
    // A build size of 0 makes send fail before any read, so a rejected request never waits for a
    // reply.
    return send (packet, buildPacket (packet, command, chipGroup, payload, length)) && readReply (reply);
}

// Resets the counter to 1, so the part packets that follow the frame number from 1 again.
bool UsbBurnEngine::sendFramePacket (std::uint8_t command, const void* payload, int length)
{
    // The package frame carries sequence 0 and no group bits; its reply is read but not examined.
    burnContext().sequenceCounter = 1;
    std::uint8_t packet[cnComm::replyBytes];
    Reply reply;
    return send (packet, makePacket (packet, command, 0, payload, length)) && readReply (reply);
}

bool UsbBurnEngine::sendStart()   { return sendFramePacket (startCommand, "start", 5); }
bool UsbBurnEngine::sendEnd()     { return sendFramePacket (endCommand, "end", 3); }

bool UsbBurnEngine::sendPackageTag (const std::string& tag)
{
    // A tag longer than a payload is cut to maxPayloadBytes.
    return sendFramePacket (packageTagCommand, tag.data(), (int) std::min (tag.size(), (size_t) maxPayloadBytes));
}

// Sends a mode-1 bye with sequence 0 and reads up to two replies; the last reply's first byte
// becomes mode for later packets. A reply with command 0x82 or 0x42 and status 4 marks the sub
// board or the keybed as GD32.
bool UsbBurnEngine::probeBoards (int chipGroup)
{
    auto& context = burnContext();
    context.sequenceCounter = 1;
    mode = 1;

    std::uint8_t packet[cnComm::replyBytes];
    const int length = makePacket (packet, (std::uint8_t) (byeCommand | groupBits (chipGroup, secondLineBoards)), 0, "bye", 3);

    // Cleared before reading, so a probe without chip replies leaves both boards as non-GD32.
    context.subBoardGD32 = false;
    context.keybedGD32 = false;

    if (! send (packet, length))
        return false;

    bool anyReply = false;

    // A bye reply or a chip-status reply ends the reading early; any other reply or a failed read
    // allows one more.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Reply reply;

        if (! readReply (reply))
            continue;

        anyReply = true;
        mode = reply.bytes[0];
        const auto command = reply.command();
        const bool chipStatus = reply.status() == 4;

        if (command == 0x82 && chipStatus)
            context.subBoardGD32 = true;
        else if (command == 0x42 && chipStatus)
            context.keybedGD32 = true;

        if (command == byeCommand || (chipStatus && (command == 2 || command == 0x82 || command == 0x42)))
            break;
    }

    // With noModelReported set, the replies are overridden and burnPart treats both boards as
    // non-GD32 builds.
    if (context.noModelReported)
        context.subBoardGD32 = context.keybedGD32 = false;

    return anyReply;
}

bool UsbBurnEngine::sendHello (int chipGroup, int* model)
{
    Reply reply;

    if (! exchange (helloCommand, chipGroup, "hello", 5, reply))
        return false;

    // Replies other than hello are skipped with up to three extra reads: two stray replies and
    // then the hello still pass.
    for (int again = 0; reply.command() != helloCommand; ++again)
        if (again == 3 || ! readReply (reply))
            return false;

    if (! reply.payloadBegins ("hello"))
        return false;

    if (model != nullptr && reply.payloadLength() > 5)
    {
        // The model name starts at payload byte 6, after "hello" and one separating byte, and ends
        // at its first NUL or the payload's end.
        const auto* text = reinterpret_cast<const char*> (reply.payload() + 6);
        const auto available = (size_t) std::max (0, reply.payloadLength() - 6);
        const std::string name (text, strnlen (text, available));

        // A name not in the table leaves *model unchanged.
        for (const auto& entry : modelNames)
            if (name == entry.text)
                *model = entry.model;
    }

    return true;
}

bool UsbBurnEngine::sendBye (int chipGroup)
{
    Reply reply;
    // The device is closed whether or not the bye was confirmed, so every caller leaves sendBye
    // with a closed device.
    const bool confirmed = exchange (byeCommand, chipGroup, "bye", 3, reply)
                            && reply.command() == byeCommand && reply.payloadBegins ("bye");
    device.close();
    return confirmed;
}

int UsbBurnEngine::openProbeHello (int* model)
{
    // The check runs where the user waits for it: a unit that does not answer at once is not ready.
    const auto& context = burnContext();

    // Restores the burn's normal time-outs on every return, since the check runs with the shorter
    // check read time-out.
    struct LongTimeoutsAfterwards
    {
        cnComm& device;
        ~LongTimeoutsAfterwards() { device.setTimeouts (burnContext().usbWriteTimeoutMs, burnContext().usbReadTimeoutMs); }
    } restore { device };

    device.setTimeouts (context.usbWriteTimeoutMs, context.usbCheckReadTimeoutMs);

    // 1 when the device does not open, the probe gets no reply or the hello fails; 0 otherwise.
    if (! device.openFirst() || ! probeBoards (0))
        return 1;

    return sendHello (0, model) ? 0 : 1;
}

// Ends a part after a failure: reports why, sends the bye (which closes the device) and always
// returns 1.
int UsbBurnEngine::failPart (const BurnProgressSink& sink, int chipGroup, const juce::String& why)
{
    report (sink, failureLevel, why);
    sendBye (chipGroup);
    return 1;
}

int UsbBurnEngine::burnPart (std::uint32_t flashAddress, const std::uint8_t* data, std::size_t size,
                             const BurnProgressSink& sink, int chipGroup)
{
    auto& context = burnContext();

    // The GD32 sub board and GD2 parts get an extra pause before the device is opened.
    if (chipGroup == chipGroupSubGd32 || chipGroup == chipGroupGd2)
        pause (context.usbPauseMs);

    // The bar restarts at 0 for each part.
    report (sink, 1, "0");

    if (! device.openFirst())
    {
        report (sink, failureLevel, "Failed to open USB device.");
        return 1;
    }

    if (! probeBoards (chipGroup))
    {
        report (sink, failureLevel, "No answer from the unit.");
        device.close();
        return 1;
    }

    // The skip flags are reset for each part and set below only for a skipped build.
    context.subBoardSkipped = context.keybedSkipped = false;

    if (context.subBoardGD32)
        report (sink, chipLevel, "Sub board is GD32F.");

    if (context.keybedGD32)
        report (sink, chipLevel, "Keybed board is GD32F.");

    // Of a board's two builds only the one matching the unit's chip is burned.
    bool wrongBuild = false, otherBuildInPackage = false;

    // Example: a unit probed as GD32 sub board with both sub builds in the package skips the STM32
    // part at 100% and burns the GD32 part; were only the STM32 build in the package, that part
    // would fail.
    switch (chipGroup)
    {
        case chipGroupSubStm32:    wrongBuild = context.subBoardGD32;   otherBuildInPackage = context.packageHasGroup[chipGroupSubGd32]; break;
        case chipGroupSubGd32:     wrongBuild = ! context.subBoardGD32; otherBuildInPackage = context.packageHasGroup[chipGroupSubStm32]; break;
        case chipGroupKeybedStm32: wrongBuild = context.keybedGD32;     otherBuildInPackage = context.packageHasGroup[chipGroupKeybedGd32]; break;
        case chipGroupKeybedGd32:  wrongBuild = ! context.keybedGD32;   otherBuildInPackage = context.packageHasGroup[chipGroupKeybedStm32]; break;
        default: break;
    }

    if (wrongBuild)
    {
        if (chipGroup == chipGroupSubStm32 || chipGroup == chipGroupSubGd32)
            context.subBoardSkipped = true;
        else
            context.keybedSkipped = true;

        report (sink, chipLevel, "Match error, pass.");

        if (! otherBuildInPackage)
            return failPart (sink, chipGroup, "The package has no build for this chip.");

        // A skipped build counts as a success for this part.
        report (sink, 1, "100");
        device.close();
        return 0;
    }

    if (! sendHello (chipGroup, nullptr))
    {
        report (sink, failureLevel, "Handshake error.");
        device.close();
        return 1;
    }

    report (sink, infoLevel, "Handshake success.");
    report (sink, infoLevel, juce::String::formatted ("Burn data to 0X%X,file size %d.", (unsigned) flashAddress, (int) size));

    std::uint8_t addressBytes[4];
    putU32 (addressBytes, flashAddress);
    Reply reply;

    // The unit must echo the address with status 0 and a payload of at least four bytes.
    if (! exchange (flashAddressCommand, chipGroup, addressBytes, 4, reply)
         || reply.status() != 0 || reply.payloadWord() != flashAddress || reply.payloadLength() < 4)
        return failPart (sink, chipGroup, "The unit did not take the flash address.");

    const auto chunk = (std::size_t) chunkBytes (chipGroup);

    for (std::size_t offset = 0; offset < size; offset += chunk)
    {
        const auto length = std::min (chunk, size - offset);
        // The resend budget is per chunk and refilled for each new chunk.
        int resendsLeft = context.resendAllowance;

        for (;;)
        {
            // Checked before every send, resends included, so a cancel ends the part with a bye.
            if (isCancelled())
                return failPart (sink, chipGroup, "Stopped.");

            if (! exchange (dataCommand, chipGroup, data + offset, (int) length, reply))
                return failPart (sink, chipGroup, "No answer to a data packet.");

            if (reply.command() == dataReplyCommand && reply.status() == 0)
                break;

            // Status 2 resends the same chunk while budget is left; any other status, or a spent
            // budget, fails the part with statusText.
            if (reply.status() == 2 && resendsLeft > 0)
            {
                --resendsLeft;
                continue;
            }

            return failPart (sink, chipGroup, statusText (reply.status()));
        }

        // Shown only once the unit confirmed the chunk.
        report (sink, 1, percentText ((double) (offset + length) * 100.0 / (double) size));
    }

    // A zero-length data packet marks the end of the data.
    exchange (dataCommand, chipGroup, nullptr, 0, reply);   // the terminator; its reply says nothing

    const auto sum = totalChecksum (data, size, totalChecksumBlockBytes (chipGroup, secondLineBoards, flashAddress));
    std::uint8_t sumBytes[4];
    putU32 (sumBytes, sum);

    if (! exchange (checksumCommand, chipGroup, sumBytes, 4, reply) || reply.payloadLength() < 4)
        return failPart (sink, chipGroup, "No answer to the total checksum.");

    const auto echoed = reply.payloadWord();

    // A matching echo ends the part with a bye and success.
    if (echoed == sum)
    {
        sendBye (chipGroup);
        return 0;
    }

    // The keybed STM32 also accepts a sum taken over 0x20000-byte blocks on second-line boards or
    // 0x800 otherwise, besides its usual 0x400 blocks.
    if (chipGroup == chipGroupKeybedStm32 && echoed == totalChecksum (data, size, secondLineBoards ? 0x20000 : 0x800))
    {
        sendBye (chipGroup);
        return 0;
    }

    // Both the generic text and the two sums, in hex, reach the sink.
    report (sink, failureLevel, "Total checksum error.");
    return failPart (sink, chipGroup, juce::String::formatted ("Checksum error %04x %04x", (unsigned) sum, (unsigned) echoed));
}

int UsbBurnEngine::burnParts (const std::vector<PartToBurn>& parts, int model, const BurnProgressSink& sink)
{
    auto& context = burnContext();
    // Only the four board groups are recorded; burnPart reads them to decide whether a skipped
    // build has its other build in the package.
    context.packageHasGroup.fill (false);
    context.partCount = (int) parts.size();

    std::string packageTag;

    for (const auto& part : parts)
    {
        // The first non-empty part tag becomes the tag of the whole package.
        if (packageTag.empty() && ! part.tag.empty())
            packageTag = part.tag;

        if (part.chipGroup == chipGroupSubStm32 || part.chipGroup == chipGroupKeybedStm32
            || part.chipGroup == chipGroupSubGd32 || part.chipGroup == chipGroupKeybedGd32)
            context.packageHasGroup[(size_t) part.chipGroup] = true;
    }

    // Models 5 and 6 select the second-line group bits and checksum blocks.
    secondLineBoards = model == 5 || model == 6;

    int result = 0;
    int lastGroup = 0;

    for (size_t i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        lastGroup = part.chipGroup;

        if (i == 0)
        {
            // The frame start and the tag are sent once, before the first part; their results do
            // not affect result.
            device.openFirst();
            sendStart();
            pause (context.usbPauseMs);

            if (! packageTag.empty())
            {
                sendPackageTag (packageTag);
                pause (context.usbPauseMs);
            }
        }

        context.currentPartIndex = (int) i;
        // burnPart opens and closes the device itself and reads currentPartIndex for the bar's
        // text.
        result = burnPart (part.flashAddress, part.data, part.size, sink, part.chipGroup);

        // The burn stops at the first part that fails.
        if (result != 0)
            break;
    }

    // Reopened because each part's bye closed the device; end and bye run after success and
    // failure alike, the bye with the group of the last part tried.
    device.openFirst();
    sendEnd();
    sendBye (lastGroup);
    return result;
}

int UsbBurnEngine::burnPackage (const DatFileTarqa& package, const BurnProgressSink& sink)
{
    std::vector<PartToBurn> parts;

    for (const auto& part : package.parts)
    {
        // The part's name decides its flash address and chip group.
        const auto target = flashTargetFor (part->nameText());
        parts.push_back ({ part->tagText(), target.flashAddress, target.chipGroup, part->bytes(), part->data.getSize() });
    }

    return burnParts (parts, package.model, sink);
}
