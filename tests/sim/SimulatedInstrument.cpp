/*
 * Simulates the unit at the far end of the serial link. Bytes come in through receiveBytes, are
 * cut and checked with SimFrameCodec, and each even-coded payload is carried out against an
 * in-memory store of patches, multis, tunings, favourites and a phrase, with a reply coded one
 * higher. Replies, slice acks and periodic chatter wait in a timed outbox; the caller drains it
 * with takeDueFrames and uses nextDueMs to know when to call next. A reply longer than sliceSize
 * goes out as numbered slices, one per ack, and a request may arrive the same way. The faults
 * settings can drop, delay, corrupt, mutate or mis-slice traffic, or make the unit disappear,
 * while the accepted requests, frames in and out, and burns are recorded for tests.
 */
#include "SimulatedInstrument.h"

#include <algorithm>
#include <cstring>

namespace
{
using Bytes = SimulatedInstrument::Bytes;

// Patch sizes for the two lines of models; a second-line patch may carry an extension block after
// its fixed bytes, and that block starts with twelve header bytes.
constexpr std::size_t tarqaPatchBytes = 2786;
constexpr std::size_t mordaPatchBytes = 5120;
constexpr std::size_t extensionHeaderBytes = 12;

struct NameField { std::size_t offset; std::size_t bytes; };

// Where names live, per line and kind (the last byte of a field is always 0).
NameField patchNameField (bool morda)  { return morda ? NameField { 4, 20 } : NameField { 5, 17 }; }
NameField multiNameField (bool morda)  { return morda ? NameField { 4, 20 } : NameField { 2, 17 }; }

// Little-endian 16-bit value; request and reply codes are read and written in this order.
int u16At (const uint8_t* p) { return p[0] | (p[1] << 8); }

uint32_t u32At (const uint8_t* p)
{
    return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24);
}

Bytes replyHeader (int code)
{
    return { static_cast<uint8_t> (code & 0xFF), static_cast<uint8_t> (code >> 8) };
}

// A record shorter than the field is left untouched. Otherwise the field is zeroed and at most
// bytes - 1 name bytes are copied, so the last byte stays 0 and a longer name is cut.
void writeName (Bytes& bytes, NameField field, const uint8_t* name, std::size_t length)
{
    if (bytes.size() < field.offset + field.bytes)
        return;
    std::fill_n (bytes.begin() + static_cast<std::ptrdiff_t> (field.offset), field.bytes, uint8_t (0));
    std::copy_n (name, std::min (length, field.bytes - 1), bytes.begin() + static_cast<std::ptrdiff_t> (field.offset));
}
}

SimulatedInstrument::SimulatedInstrument (int modelNumber)
{
    setModel (modelNumber);
}

// Models 5 and up use the second line's sizes and name fields.
void SimulatedInstrument::setModel (int modelNumber)
{
    model = modelNumber;
    mordaLine = model >= 5;

    // Models with multi banks report the part banks too.
    bankNames = { "A", "B", "C", "D", "E", "F", "G", "H" };
    // Only models 3, 5 and 6 add names after the eight letters: multiBankCount upper names, then
    // multiBankCount lower names, and code 0 reports them all.
    if (model == 3 || model == 5 || model == 6)
    {
        for (int i = 1; i <= multiBankCount; ++i)
            bankNames.push_back ("M" + std::to_string (i) + " Upper");
        for (int i = 1; i <= multiBankCount; ++i)
            bankNames.push_back ("M" + std::to_string (i) + " Lower");
    }
}

// -1 marks a recorded request too short to hold a code.
std::vector<int> SimulatedInstrument::requestCodes() const
{
    std::vector<int> codes;
    for (const auto& request : requests)
        codes.push_back (request.size() >= 2 ? u16At (request.data()) : -1);
    return codes;
}

//==============================================================================
void SimulatedInstrument::receiveBytes (const uint8_t* bytes, std::size_t length, int64_t nowMs)
{
    // Bytes build up in the cutter across calls, so a frame split over several reads is handled
    // once its end byte arrives.
    cutter.append (bytes, length);
    while (auto frame = cutter.next())
        receiveFrame (*frame, nowMs);
}

void SimulatedInstrument::receiveFrame (const Bytes& frame, int64_t nowMs)
{
    // A unit that has gone ignores everything, including bad frames, which it no longer counts.
    if (gone)
        return;

    auto payload = SimFrameCodec::decodeFrame (frame);
    if (! payload)
    {
        ++badFramesIn;
        return;
    }

    handleFrame (*payload, nowMs);
}

// Chatter gives at most one frame per call, however late the call is, and its next time counts
// from now, not from the missed time. Outbox frames leave in the order they were queued, and only
// the front's due time is checked, so a frame queued behind a later-due one waits for it.
std::vector<Bytes> SimulatedInstrument::takeDueFrames (int64_t nowMs)
{
    std::vector<Bytes> due;

    if (faults.chatterEveryMs > 0 && ! gone && nowMs >= nextChatterMs)
    {
        due.push_back (SimFrameCodec::encodeFrame ({ 0x0D, 0x00, 0x00, 0x00 }));
        nextChatterMs = nowMs + faults.chatterEveryMs;
    }

    while (! outbox.empty() && outbox.front().dueMs <= nowMs)
    {
        due.push_back (std::move (outbox.front().frame));
        outbox.pop_front();
    }

    return due;
}

// Returns the earlier of the outbox front and the next chatter time, or nothing when neither is
// pending.
std::optional<int64_t> SimulatedInstrument::nextDueMs() const
{
    std::optional<int64_t> due;
    if (! outbox.empty())
        due = outbox.front().dueMs;
    if (faults.chatterEveryMs > 0 && ! gone)
        due = due ? std::min (*due, nextChatterMs) : nextChatterMs;
    return due;
}

void SimulatedInstrument::sendUnsolicited (const Bytes& payload, int64_t nowMs)
{
    sendFrame (payload, nowMs);
}

// framesOut records the payload before any corruption. Each frame sent uses up one corruptCrc
// count, and its due time is fixed now from the current replyDelayMs.
void SimulatedInstrument::sendFrame (const Bytes& payload, int64_t nowMs)
{
    if (gone)
        return;

    framesOut.push_back (payload);
    const bool corrupt = faults.corruptCrc > 0;
    if (corrupt)
        --faults.corruptCrc;

    outbox.push_back ({ nowMs + faults.replyDelayMs, SimFrameCodec::encodeFrame (payload, corrupt) });
}

//==============================================================================
void SimulatedInstrument::handleFrame (const Bytes& payload, int64_t nowMs)
{
    framesIn.push_back (payload);
    // Even codes are requests, whose reply is the code plus one. Codes 22 and 23 carry slices and
    // slice acks; other odd codes are ignored.
    const int code = u16At (payload.data());

    if (code == 22)
        handleIncomingSlice (payload, nowMs);
    else if (code == 23)
        handleSliceAck (payload, nowMs);
    else if ((code & 1) == 0)
        handleRequest (payload, nowMs);
}

// Rebuilds a request sent as slices, where each slice is code 22, then index, count and up to
// sliceSize data bytes. Index 0 always restarts the buffer. A slice that is out of sequence, has a
// different count or holds too much data is dropped without an ack.
void SimulatedInstrument::handleIncomingSlice (const Bytes& payload, int64_t nowMs)
{
    if (payload.size() < 4)
        return;

    const int index = payload[2];
    const int count = payload[3];
    const auto length = payload.size() - 4;

    if (index == 0)
    {
        incoming.clear();
        incomingCount = count;
        incomingNext = 0;
    }

    if (count < 1 || index >= count || count != incomingCount || index != incomingNext
        || length > static_cast<std::size_t> (sliceSize))
        return;

    incoming.insert (incoming.end(), payload.begin() + 4, payload.end());
    ++incomingNext;

    // Each accepted slice is acked with code 23 and its own index and count.
    sendFrame ({ 0x17, 0x00, static_cast<uint8_t> (index), static_cast<uint8_t> (count) }, nowMs);

    // Clearing incomingCount makes any further slice be rejected until a new index 0 arrives. For
    // example, count 3 accepts indexes 0, 1 and 2 in that order, then runs the joined bytes as one
    // request.
    if (incomingNext == incomingCount)
    {
        incomingCount = 0;
        if (incoming.size() >= 2)
            handleRequest (incoming, nowMs);
    }
}

// The next reply slice goes out only when the ack names the last slice sent. With three slices,
// acks 0 and 1 release slices 1 and 2, an ack of 2 finds no slice after it, and repeated or stale
// acks are ignored.
void SimulatedInstrument::handleSliceAck (const Bytes& payload, int64_t nowMs)
{
    if (payload.size() < 4)
        return;

    const int index = payload[2];
    if (index != replySliceSent || static_cast<std::size_t> (index + 1) >= replySlices.size())
        return;

    replySliceSent = index + 1;
    sendFrame (replySlices[static_cast<std::size_t> (replySliceSent)], nowMs);
}

// Faults apply in this order: dropped requests vanish unrecorded, then the disappear countdown,
// then neverAnswer codes (recorded but not answered), then dropped replies and the one-shot
// mutation of the built reply.
void SimulatedInstrument::handleRequest (const Bytes& payload, int64_t nowMs)
{
    if (gone)
        return;

    if (faults.dropRequests > 0)
    {
        --faults.dropRequests;
        return;
    }

    // A count of 0 makes the unit disappear on this request, a positive count goes down by one,
    // and a negative one never triggers; with 2, two requests are served and the third makes it
    // disappear.
    if (faults.disappearAfterRequests == 0)
    {
        disappear();
        return;
    }
    if (faults.disappearAfterRequests > 0)
        --faults.disappearAfterRequests;

    requests.push_back (payload);
    if (faults.neverAnswer.count (u16At (payload.data())) > 0)
        return;

    auto reply = carryOut (payload);
    if (! reply)
        return;

    if (faults.dropReplies > 0)
    {
        --faults.dropReplies;
        return;
    }

    // The mutation is cleared before it runs, so a later reply is mutated only if a new one is
    // set.
    if (faults.mutateNextReply)
    {
        auto mutate = std::move (faults.mutateNextReply);
        faults.mutateNextReply = nullptr;
        mutate (*reply);
    }

    sendReply (std::move (*reply), nowMs);
}

void SimulatedInstrument::sendReply (Bytes reply, int64_t nowMs)
{
    // A sliceSize below 1 is treated as 1.
    const auto size = static_cast<std::size_t> (std::max (1, sliceSize));
    if (reply.size() <= size)
    {
        sendFrame (reply, nowMs);
        return;
    }

    // Ceiling division. A 250-byte reply with a slice size of 100 gives three slices, holding
    // bytes 0-99, 100-199 and 200-249, each prefixed by code 22, its index and the count 3.
    const auto count = (reply.size() + size - 1) / size;
    replySlices.clear();
    for (std::size_t i = 0; i < count; ++i)
    {
        Bytes slice { 0x16, 0x00, static_cast<uint8_t> (i), static_cast<uint8_t> (count) };
        const auto begin = reply.begin() + static_cast<std::ptrdiff_t> (i * size);
        const auto end = reply.begin() + static_cast<std::ptrdiff_t> (std::min (reply.size(), (i + 1) * size));
        slice.insert (slice.end(), begin, end);
        replySlices.push_back (std::move (slice));
    }
    // Only the first slice goes out here; the rest wait for acks through handleSliceAck.
    replySliceSent = 0;

    // The count is at least two here, so outOfOrder can send slice 1 first. Oversized adds one
    // byte to a full first slice, and zeroCount and indexBeyondCount break the count and index
    // bytes. replySliceSent stays 0 in every case, so an ack of 0 still releases the real slice 1.
    switch (faults.sliceFault)
    {
        case SliceFault::none:
            sendFrame (replySlices[0], nowMs);
            break;
        case SliceFault::outOfOrder:
            sendFrame (replySlices[1], nowMs);
            sendFrame (replySlices[0], nowMs);
            break;
        case SliceFault::oversized:
        {
            auto slice = replySlices[0];
            slice.push_back (0xAA);
            sendFrame (slice, nowMs);
            break;
        }
        case SliceFault::zeroCount:
        {
            auto slice = replySlices[0];
            slice[3] = 0;
            sendFrame (slice, nowMs);
            break;
        }
        case SliceFault::indexBeyondCount:
        {
            auto slice = replySlices[0];
            slice[2] = slice[3];
            sendFrame (slice, nowMs);
            break;
        }
    }
}

//==============================================================================
std::optional<Bytes> SimulatedInstrument::carryOut (const Bytes& payload)
{
    // d and n are the request's data after its two-byte code, and the reply starts with the code
    // plus one. A malformed, out-of-range or unknown request returns nothing, so no reply is sent.
    const int code = u16At (payload.data());
    const uint8_t* d = payload.data() + 2;
    const std::size_t n = payload.size() - 2;
    auto reply = replyHeader (code + 1);

    const auto slotsFrom = [&] (std::size_t first)
    {
        std::vector<int> slots;
        for (std::size_t i = first; i < n; ++i)
            slots.push_back (d[i]);
        return slots;
    };

    switch (code)
    {
        // Each bank name is followed by a colon, e.g. "A:B:" and so on.
        case 0:
            for (const auto& name : bankNames)
            {
                reply.insert (reply.end(), name.begin(), name.end());
                reply.push_back (':');
            }
            return reply;

        case 2:
        {
            if (n < 1)
                return std::nullopt;
            // An empty list means the bank byte named no bank.
            auto list = patchList (d[0]);
            if (list.empty())
                return std::nullopt;
            reply.push_back (d[0]);
            reply.insert (reply.end(), list.begin(), list.end());
            return reply;
        }

        case 4:
            if (n < 2 || d[0] >= patchBankCount || d[1] >= slotsPerBank)
                return std::nullopt;
            reply.push_back (d[0]);
            reply.push_back (d[1]);
            {
                const auto& patch = memory.patches[d[0]][d[1]];
                reply.insert (reply.end(), patch.begin(), patch.end());
            }
            return reply;

        // Stores the patch, then echoes bank and slot; storePatch may trim the stored bytes.
        case 6:
            if (n < 2 || d[0] >= patchBankCount || d[1] >= slotsPerBank)
                return std::nullopt;
            storePatch (d[0], d[1], d + 2, n - 2);
            reply.push_back (d[0]);
            reply.push_back (d[1]);
            return reply;

        case 8:
            if (n < 2)
                return std::nullopt;
            // renameSlot checks bank and slot itself; the reply echoes them even when nothing was
            // renamed.
            renameSlot (d[0], d[1], Bytes (d + 2, d + n));
            reply.push_back (d[0]);
            reply.push_back (d[1]);
            return reply;

        case 14:
            if (n < 3)
                return std::nullopt;
            // The data is target bank, target slot and source bank, then one source slot per byte.
            cover (d[0], d[1], d[2], slotsFrom (3));
            reply.push_back (d[0]);
            reply.push_back (d[1]);
            return reply;

        case 16:
        case 18:
            if (n < 2)
                return std::nullopt;
            if (code == 16)
                insert (d[0], d[1], slotsFrom (2));
            else
                swap (d[0], d[1], slotsFrom (2));
            reply.push_back (d[0]);
            reply.push_back (d[1]);
            return reply;

        // Records the bank byte, or 0 when there is no data, and copies the whole working memory
        // into flash.
        case 20:
            burns.push_back (n >= 1 ? d[0] : 0);
            flash = memory;
            return reply;

        case 24:
            silent = true;
            return reply;

        case 26:
            silent = false;
            return reply;

        case 28:
            // Favourite ids go out as 16-bit little-endian pairs.
            for (auto id : memory.favourites)
            {
                reply.push_back (static_cast<uint8_t> (id & 0xFF));
                reply.push_back (static_cast<uint8_t> (id >> 8));
            }
            return reply;

        case 30:
            // Storing replaces the whole list; a trailing odd byte is ignored.
            memory.favourites.clear();
            for (std::size_t i = 0; i + 1 < n; i += 2)
                memory.favourites.push_back (static_cast<uint16_t> (u16At (d + i)));
            return reply;

        case 32:
            if (n < 2 || d[0] >= multiBankCount || d[1] >= slotsPerBank)
                return std::nullopt;
            reply.push_back (d[0]);
            reply.push_back (d[1]);
            {
                const auto& record = memory.multis[d[0]][d[1]];
                reply.insert (reply.end(), record.begin(), record.end());
            }
            return reply;

        case 34:
            if (n < 2 || d[0] >= multiBankCount || d[1] >= slotsPerBank)
                return std::nullopt;
            memory.multis[d[0]][d[1]].assign (d + 2, d + n);
            reply.push_back (d[0]);
            reply.push_back (d[1]);
            return reply;

        case 36:
            if (n < 1 || d[0] >= microTuningCount)
                return std::nullopt;
            reply.push_back (d[0]);
            reply.insert (reply.end(), memory.microTunings[d[0]].begin(), memory.microTunings[d[0]].end());
            return reply;

        case 38:
            if (n < 1 || d[0] >= microTuningCount)
                return std::nullopt;
            memory.microTunings[d[0]].assign (d + 1, d + n);
            reply.push_back (d[0]);
            return reply;

        case 40:
        {
            // A non-zero reportedModel changes only what the unit claims to be, not how it
            // behaves.
            const int shownModel = reportedModel != 0 ? reportedModel : model;
            // Six bytes follow: firmware version low then high, the model, a zero, then the second
            // version low then high.
            reply.push_back (static_cast<uint8_t> (firmwareVersion & 0xFF));
            reply.push_back (static_cast<uint8_t> (firmwareVersion >> 8));
            reply.push_back (static_cast<uint8_t> (shownModel));
            reply.push_back (0);
            reply.push_back (static_cast<uint8_t> (secondVersion & 0xFF));
            reply.push_back (static_cast<uint8_t> (secondVersion >> 8));
            return reply;
        }

        case 50:
            reply.insert (reply.end(), memory.phrase.begin(), memory.phrase.end());
            return reply;

        case 52:
            memory.phrase.assign (d, d + n);
            return reply;

        default:
            return std::nullopt;
    }
}

void SimulatedInstrument::storePatch (int bank, int slot, const uint8_t* bytes, std::size_t length)
{
    auto& target = memory.patches[static_cast<std::size_t> (bank)][static_cast<std::size_t> (slot)];

    // First-line patches, and second-line ones of at most 5120 bytes, are stored as sent.
    if (! mordaLine || length <= mordaPatchBytes)
    {
        target.assign (bytes, bytes + length);
        return;
    }

    // Second line: 5120 patch bytes, and the block after them only when its
    // stored length accounts for every byte that follows.
    std::size_t keep = mordaPatchBytes;
    // A 5232-byte patch whose word at byte 5120 reads 112 passes, since 5120 + 112 = 5232, and is
    // kept whole. With any other stored length, or with 12 or fewer bytes after the first 5120,
    // only those first 5120 are kept.
    if (length > mordaPatchBytes + extensionHeaderBytes
        && length == mordaPatchBytes + u32At (bytes + mordaPatchBytes))
        keep = length;
    target.assign (bytes, bytes + keep);
}

Bytes SimulatedInstrument::patchList (int bank) const
{
    // Each slot gets one record: the name cut to recordBytes - 1 bytes, a NUL, then filler.
    const std::size_t recordBytes = mordaLine ? 21 : 18;
    std::vector<std::string> names;

    // A set top bit selects multi bank bank & 0x7F; otherwise the byte is a patch bank number. A
    // bank out of range gives an empty list.
    if ((bank & 0x80) != 0)
    {
        const int index = bank & 0x7F;
        if (index >= multiBankCount)
            return {};
        for (int slot = 0; slot < slotsPerBank; ++slot)
            names.push_back (multiName (index, slot));
    }
    else
    {
        if (bank >= patchBankCount)
            return {};
        for (int slot = 0; slot < slotsPerBank; ++slot)
            names.push_back (patchName (bank, slot));
    }

    Bytes records;
    for (const auto& name : names)
    {
        // The bytes after the name's NUL are not part of it: fill them with
        // something that is not a NUL so a reader that runs on shows.
        Bytes record (recordBytes, 0x55);
        const auto length = std::min (name.size(), recordBytes - 1);
        std::copy_n (name.begin(), length, record.begin());
        record[length] = 0;
        records.insert (records.end(), record.begin(), record.end());
    }
    return records;
}

void SimulatedInstrument::renameSlot (int bank, int slot, const Bytes& name)
{
    // The slot range is checked first; the bank's top bit then picks a multi record and its name
    // field, or else a patch record.
    if (slot >= slotsPerBank)
        return;

    if ((bank & 0x80) != 0)
    {
        const int index = bank & 0x7F;
        if (index < multiBankCount)
            writeName (memory.multis[static_cast<std::size_t> (index)][static_cast<std::size_t> (slot)],
                       multiNameField (mordaLine), name.data(), name.size());
        return;
    }

    if (bank < patchBankCount)
        writeName (memory.patches[static_cast<std::size_t> (bank)][static_cast<std::size_t> (slot)],
                   patchNameField (mordaLine), name.data(), name.size());
}

// A multi bank byte stands for three banks moved together: multi index k, plus patch banks 8 + k
// and 13 + k, which fillWithTestContent names U and L. A plain bank byte stands for itself, and an
// out-of-range byte for none.
std::vector<std::array<Bytes, SimulatedInstrument::slotsPerBank>*> SimulatedInstrument::banksOf (int bankByte)
{
    if ((bankByte & 0x80) != 0)
    {
        const int index = bankByte & 0x7F;
        if (index >= multiBankCount)
            return {};
        return { &memory.multis[static_cast<std::size_t> (index)],
                 &memory.patches[static_cast<std::size_t> (8 + index)],
                 &memory.patches[static_cast<std::size_t> (13 + index)] };
    }

    if (bankByte >= patchBankCount)
        return {};
    return { &memory.patches[static_cast<std::size_t> (bankByte)] };
}

void SimulatedInstrument::cover (int targetBank, int targetSlot, int sourceBank, const std::vector<int>& slots)
{
    auto targets = banksOf (targetBank);
    const auto sources = banksOf (sourceBank);
    // The k-th bank on each side is paired with the other, up to the shorter of the two lists.
    const auto kinds = std::min (targets.size(), sources.size());

    // Read every source before writing, as the copy may overlap itself.
    std::vector<std::array<Bytes, slotsPerBank>> snapshot;
    for (std::size_t k = 0; k < kinds; ++k)
        snapshot.push_back (*sources[k]);

    // Slot i of the list lands in targetSlot + i, and a pair whose target or source is past the
    // bank is skipped; with the target two slots from the end, a three-slot list writes only two.
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        const auto to = static_cast<std::size_t> (targetSlot) + i;
        if (to >= static_cast<std::size_t> (slotsPerBank) || slots[i] >= slotsPerBank)
            continue;
        for (std::size_t k = 0; k < kinds; ++k)
            (*targets[k])[to] = snapshot[k][static_cast<std::size_t> (slots[i])];
    }
}

// Moves the selected slots to the target as one block, kept in slot order; order becomes the new
// bank order for every bank of the kind. With eight slots, slots 1 and 2 selected and target 5,
// the order is 0 3 4 1 2 5 6 7. With no unselected slot at or after the target, the block goes
// last. Out-of-range slots are ignored, and a repeated slot counts once.
void SimulatedInstrument::insert (int bank, int target, const std::vector<int>& slots)
{
    std::vector<bool> selected (slotsPerBank, false);
    for (auto slot : slots)
        if (slot < slotsPerBank)
            selected[static_cast<std::size_t> (slot)] = true;

    // The block stands before the first unselected slot at or after the target;
    // a target inside or right after a single run therefore moves nothing.
    std::vector<int> block, order;
    for (int slot = 0; slot < slotsPerBank; ++slot)
        if (selected[static_cast<std::size_t> (slot)])
            block.push_back (slot);

    bool placed = false;
    for (int slot = 0; slot < slotsPerBank; ++slot)
    {
        if (selected[static_cast<std::size_t> (slot)])
            continue;
        if (! placed && slot >= target)
        {
            order.insert (order.end(), block.begin(), block.end());
            placed = true;
        }
        order.push_back (slot);
    }
    if (! placed)
        order.insert (order.end(), block.begin(), block.end());

    for (auto* bankSlots : banksOf (bank))
    {
        // The bank is read from a copy while it is rewritten.
        const auto before = *bankSlots;
        for (std::size_t i = 0; i < order.size(); ++i)
            (*bankSlots)[i] = before[static_cast<std::size_t> (order[i])];
    }
}

// Swaps source slot i with target + i in each bank of the kind, one pair at a time, so a later
// pair sees the effect of the earlier ones; out-of-range pairs are skipped.
void SimulatedInstrument::swap (int bank, int target, const std::vector<int>& slots)
{
    auto banks = banksOf (bank);
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        const auto to = static_cast<std::size_t> (target) + i;
        if (to >= static_cast<std::size_t> (slotsPerBank) || slots[i] >= slotsPerBank)
            continue;
        for (auto* bankSlots : banks)
            std::swap ((*bankSlots)[static_cast<std::size_t> (slots[i])], (*bankSlots)[to]);
    }
}

//==============================================================================
std::string SimulatedInstrument::nameInField (const Bytes& bytes, std::size_t offset, std::size_t fieldBytes)
{
    // Reads up to the first zero, the field's end or the record's end, whichever comes first; a
    // record too short to reach the field gives an empty name.
    if (bytes.size() <= offset)
        return {};
    const auto end = std::min (bytes.size(), offset + fieldBytes);
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t> (offset);
    const auto last = std::find (first, bytes.begin() + static_cast<std::ptrdiff_t> (end), uint8_t (0));
    return std::string (first, last);
}

std::string SimulatedInstrument::patchName (int bank, int slot) const
{
    const auto field = patchNameField (mordaLine);
    return nameInField (memory.patches[static_cast<std::size_t> (bank)][static_cast<std::size_t> (slot)], field.offset, field.bytes);
}

std::string SimulatedInstrument::multiName (int multiIndex, int slot) const
{
    const auto field = multiNameField (mordaLine);
    return nameInField (memory.multis[static_cast<std::size_t> (multiIndex)][static_cast<std::size_t> (slot)], field.offset, field.bytes);
}

Bytes SimulatedInstrument::makePatch (const std::string& name, int seed, std::size_t extensionExtraBytes) const
{
    // The fixed-size body is filled with a byte pattern that depends on the seed, before the name
    // is written over it.
    Bytes patch (mordaLine ? mordaPatchBytes : tarqaPatchBytes);
    for (std::size_t i = 0; i < patch.size(); ++i)
        patch[i] = static_cast<uint8_t> ((i * 31 + static_cast<std::size_t> (seed) * 7) & 0xFF);
    writeName (patch, patchNameField (mordaLine), reinterpret_cast<const uint8_t*> (name.data()), name.size());

    // A unit's designer and category texts end in a zero too (the bank
    // model relies on it).
    if (mordaLine)
    {
        patch[43] = 0;
        patch[63] = 0;
    }

    // The extension block holds three little-endian words: the block length (extra + 12), the
    // seed's low four bits repeated in every nibble, and a fixed word, followed by the extra
    // bytes. Seed 3 with 100 extra bytes gives length 112, second word 0x33333333 and a 5232-byte
    // patch, which storePatch keeps whole.
    if (mordaLine && extensionExtraBytes > 0)
    {
        const auto blockLength = static_cast<uint32_t> (extensionExtraBytes + extensionHeaderBytes);
        const uint32_t words[] = { blockLength, 0x11111111u * static_cast<uint32_t> (seed & 0xF), 0xCAFEu };
        for (auto word : words)
            for (int b = 0; b < 4; ++b)
                patch.push_back (static_cast<uint8_t> (word >> (8 * b)));
        for (std::size_t i = 0; i < extensionExtraBytes; ++i)
            patch.push_back (static_cast<uint8_t> ((i + static_cast<std::size_t> (seed)) & 0xFF));
    }
    return patch;
}

Bytes SimulatedInstrument::makeMultiRecord (const std::string& name, int seed) const
{
    // Multi records are 256 bytes on the second line and 100 on the first, patterned by the seed
    // and named in the multi name field.
    Bytes record (mordaLine ? 256 : 100);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t> ((i * 13 + static_cast<std::size_t> (seed)) & 0xFF);
    writeName (record, multiNameField (mordaLine), reinterpret_cast<const uint8_t*> (name.data()), name.size());
    return record;
}

void SimulatedInstrument::fillWithTestContent()
{
    static const char* const prefixes[] = { "A", "B", "C", "D", "E", "F", "G", "H",
                                            "U1", "U2", "U3", "U4", "U5", "L1", "L2", "L3", "L4", "L5" };
    // Names are the prefix, a dash and the slot, e.g. "A-0". Seeds are bank * 128 + slot, and on
    // the second line every slot with slot % 16 == 3 gets a 100-byte extension.
    for (int bank = 0; bank < patchBankCount; ++bank)
        for (int slot = 0; slot < slotsPerBank; ++slot)
        {
            const auto name = std::string (prefixes[bank]) + "-" + std::to_string (slot);
            const auto extra = (mordaLine && slot % 16 == 3) ? std::size_t (100) : std::size_t (0);
            memory.patches[static_cast<std::size_t> (bank)][static_cast<std::size_t> (slot)] = makePatch (name, bank * 128 + slot, extra);
        }

    for (int index = 0; index < multiBankCount; ++index)
        for (int slot = 0; slot < slotsPerBank; ++slot)
            memory.multis[static_cast<std::size_t> (index)][static_cast<std::size_t> (slot)]
                = makeMultiRecord ("M" + std::to_string (index + 1) + "-" + std::to_string (slot), index * 128 + slot);

    memory.favourites = { 0x0000, 0x0081, 0x0281, 0x0405 };
    // Tuning i holds 64 + i bytes, each equal to i. The phrase is 300 bytes on the second line and
    // empty on the first.
    for (int i = 0; i < microTuningCount; ++i)
        memory.microTunings[static_cast<std::size_t> (i)] = Bytes (static_cast<std::size_t> (64 + i), static_cast<uint8_t> (i));
    memory.phrase = mordaLine ? Bytes (300, 0x42) : Bytes();

    // Flash starts equal to memory, so the two differ only after an edit; code 20 copies memory
    // into flash again.
    flash = memory;
}
