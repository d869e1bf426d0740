#pragma once

#include "SimFrameCodec.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

/** The unit end of the instrument protocol, for tests: a whole unit of either
    line and any of the six models, answering every request code the program
    sends, slicing long replies and acknowledging slices, with fault injection.

    It is a plain object driven from outside: bytes go in with receiveBytes(),
    reply frames come out of takeDueFrames(). Time is an argument, so delays
    and chatter run on whatever clock the wrapper uses. Not thread-safe: the
    in-process and pseudo-terminal wrappers lock around it. */
class SimulatedInstrument
{
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr int slotsPerBank = 128;
    static constexpr int patchBankCount = 18;      // singles 0-7, upper parts 8-12, lower parts 13-17
    static constexpr int multiBankCount = 5;
    static constexpr int microTuningCount = 32;

    /** What the unit keeps; a copy of it is the "flash" that burns store. */
    struct Memory
    {
        std::array<std::array<Bytes, slotsPerBank>, patchBankCount> patches;
        std::array<std::array<Bytes, slotsPerBank>, multiBankCount> multis;
        std::vector<uint16_t> favourites;
        std::array<Bytes, microTuningCount> microTunings;
        Bytes phrase;
    };

    enum class SliceFault
    {
        none,
        outOfOrder,          // slice 1 goes out before slice 0
        oversized,           // slice 0 carries one byte more than the slice size
        zeroCount,           // the count byte is 0
        indexBeyondCount     // slice 0 claims index == count
    };

    struct Faults
    {
        int dropRequests = 0;            // next N requests lost on the way in
        int dropReplies = 0;             // next N replies lost after the request was carried out
        std::set<int> neverAnswer;       // request codes ignored completely
        int corruptCrc = 0;              // next N frames sent carry a wrong checksum
        std::function<void (Bytes&)> mutateNextReply;   // wrong echo, wrong length, ...
        int64_t replyDelayMs = 0;        // every frame sent is held this long
        int64_t chatterEveryMs = 0;      // > 0: unsolicited code-13 frames this often
        SliceFault sliceFault = SliceFault::none;
        int disappearAfterRequests = -1; // >= 0: after N more requests the unit is gone
    };

    explicit SimulatedInstrument (int model = 1);

    /** Model 1-6 (5 and 6 are the Mordatrone line); resets the bank-name
        list. Any other value is only reported in the version reply. */
    void setModel (int model);
    int getModel() const noexcept { return model; }
    bool isMordaLine() const noexcept { return mordaLine; }

    void setSliceSize (int bytes) { sliceSize = bytes; }
    int getSliceSize() const noexcept { return sliceSize; }

    // Wire --------------------------------------------------------------------
    void receiveBytes (const uint8_t* bytes, std::size_t length, int64_t nowMs);
    void receiveFrame (const Bytes& frame, int64_t nowMs);

    /** Frames whose time has come, in order. */
    std::vector<Bytes> takeDueFrames (int64_t nowMs);
    std::optional<int64_t> nextDueMs() const;

    /** Sends any payload, as a unit with a mind of its own would. */
    void sendUnsolicited (const Bytes& payload, int64_t nowMs);

    // State -------------------------------------------------------------------
    Memory memory;
    Memory flash;                      // what survives reboot()
    std::vector<std::string> bankNames;
    bool silent = false;
    std::vector<int> burns;            // argument byte of each burn, 0 for none
    std::vector<Bytes> requests;       // every whole request carried out or ignored, in order
    std::vector<Bytes> framesIn;       // every accepted frame's payload (slices and acks included)
    std::vector<Bytes> framesOut;      // every frame's payload as sent (before delay)
    int badFramesIn = 0;
    uint16_t firmwareVersion = 0x0123;
    uint16_t secondVersion = 0x0456;
    int reportedModel = 0;             // 0: the model itself
    Faults faults;

    /** Codes of the requests, in order. */
    std::vector<int> requestCodes() const;

    /** Unburned edits are lost, as on a power cycle. */
    void reboot() { memory = flash; silent = false; }

    bool isPresent() const noexcept { return ! gone; }
    void disappear() { gone = true; outbox.clear(); }

    /** Fills every slot of every bank with a distinct named patch (and the
        multis, favourites, tables and phrase) and burns it. */
    void fillWithTestContent();

    /** A patch of this line with the name in its name field; second-line
        patches may carry an extension block of extraBytes. */
    Bytes makePatch (const std::string& name, int seed, std::size_t extensionExtraBytes = 0) const;
    Bytes makeMultiRecord (const std::string& name, int seed) const;

    std::string patchName (int bank, int slot) const;
    std::string multiName (int multiIndex, int slot) const;

    static std::string nameInField (const Bytes& bytes, std::size_t offset, std::size_t fieldBytes);

private:
    void handleFrame (const Bytes& payload, int64_t nowMs);
    void handleIncomingSlice (const Bytes& payload, int64_t nowMs);
    void handleSliceAck (const Bytes& payload, int64_t nowMs);
    void handleRequest (const Bytes& payload, int64_t nowMs);
    std::optional<Bytes> carryOut (const Bytes& payload);
    void sendReply (Bytes reply, int64_t nowMs);
    void sendFrame (const Bytes& payload, int64_t nowMs);

    Bytes patchList (int bank) const;
    void renameSlot (int bank, int slot, const Bytes& name);
    void cover (int targetBank, int targetSlot, int sourceBank, const std::vector<int>& slots);
    void insert (int bank, int target, const std::vector<int>& slots);
    void swap (int bank, int target, const std::vector<int>& slots);
    std::vector<std::array<Bytes, slotsPerBank>*> banksOf (int bankByte);
    void storePatch (int bank, int slot, const uint8_t* bytes, std::size_t length);

    int model = 1;
    bool mordaLine = false;
    bool gone = false;
    int sliceSize = 128;

    struct Outgoing { int64_t dueMs; Bytes frame; };
    std::deque<Outgoing> outbox;
    int64_t nextChatterMs = 0;

    SimFrameCodec::FrameCutter cutter;

    // Slices from the program.
    Bytes incoming;
    int incomingCount = 0;
    int incomingNext = 0;

    // Slices of a long reply, sent one per acknowledgement.
    std::vector<Bytes> replySlices;
    int replySliceSent = -1;
};
