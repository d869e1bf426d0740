/*
 * Implements the concrete requests. Those that carry data copy it into fixed areas when built.
 * Each writes its wire payload as the code, then bank and slot bytes, then data, and names the
 * argument bytes its reply must repeat. On a matching reply each hands the result on, looking up
 * instrument-side banks through ReplyTargets so that a bank freed meanwhile is skipped. forgetBank
 * clears any held pointer to a bank being destroyed. The current LinePolicy picks, per line, the
 * data area and the store method.
 */
#include "link/protocol/RequestMessages.h"

#include "link/protocol/ResponseCallbacks.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SynthLog.h"
#include "link/protocol/UnitBankTarget.h"
#include "banks/files/FavFile.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/state/LinePolicy.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UnitBackupImage.h"

#include <algorithm>
#include <cstring>

namespace
{
// Least significant byte first: 01 02 00 00 reads as 513.
uint32_t readU32 (const uint8_t* p) noexcept
{
    return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24);
}

// Copies bytes into a fixed area; bytes that do not fit are refused whole
// rather than cut, so no truncated patch reaches the unit.
int copyIntoArea (uint8_t* area, int capacity, const void* bytes, int byteCount, const char* what)
{
    // Null or empty input copies nothing and returns 0, a length that ReqDownloadMsg and
    // ReqSetMultiPatchMsg then refuse to send.
    if (bytes == nullptr || byteCount <= 0)
        return 0;

    if (byteCount > capacity)
    {
        SynthLog ("%s: %d bytes do not fit %d, refused\n", what, byteCount, capacity);
        return 0;
    }

    std::memcpy (area, bytes, static_cast<std::size_t> (byteCount));
    return byteCount;
}

// Each range runs from its start up to but not including its end, so a range of 3 to 6 appends the
// bytes 3, 4 and 5.
void appendSlots (SysExPayload& payload, const juce::SparseSet<int>& slots)
{
    for (int r = 0; r < slots.getNumRanges(); ++r)
    {
        const auto range = slots.getRange (r);
        for (int slot = range.getStart(); slot < range.getEnd(); ++slot)
            payload.appendByte (slot);
    }
}

// Bank first, then slot, the same order the payloads write them.
ArgumentBytes bankAndSlot (int bank, int slot)
{
    return ArgumentBytes().add (bank).add (slot);
}
}

// Returns how many leading bytes are the patch itself: all of them up to mordaPatch, otherwise
// mordaPatch. A longer buffer with room for the extension header is read as patch plus extension
// only when the header's first word equals the length past the patch. Only then are its next two
// words and the bytes after the header copied into extension. Otherwise extension is left
// untouched and the bytes past the patch are not returned.
int splitMordaPatchBytes (const uint8_t* bytes, int length, PatchExtension* extension)
{
    using namespace MessageArea;

    if (bytes == nullptr || length <= 0)
        return 0;

    if (length <= mordaPatch)
        return length;

    if (length > mordaPatch + extensionHeader && extension != nullptr)
    {
        const auto* header = bytes + mordaPatch;
        const auto blockLength = readU32 (header);

        // blockLength counts the header and the extra bytes together. The sum is taken in 64 bits,
        // so a very large word cannot wrap into a false match.
        if (static_cast<uint64_t> (length) == static_cast<uint64_t> (mordaPatch) + blockLength)
        {
            extension->blockLength = blockLength;
            extension->word1 = readU32 (header + 4);
            extension->word2 = readU32 (header + 8);
            extension->extraLength = static_cast<uint32_t> (length - mordaPatch - extensionHeader);
            extension->extra = std::make_unique<uint8_t[]> (extension->extraLength);
            std::memcpy (extension->extra.get(), header + extensionHeader, extension->extraLength);
        }
    }

    return mordaPatch;
}

namespace
{
// The request's bytes of the line: its tarqaData or mordaData.
template <class Request>
const uint8_t* lineBytes (const Request& request, const LinePolicy& line)
{
    const uint8_t* const perLine[2] { request.tarqaData, request.mordaData };
    return line.pick (perLine);
}

using StorePatch = void (UnitBankTarget::*) (int, int, const void*, int);
using StoreMulti = void (UnitBankTarget::*) (int, const void*, int);

// {Tarqatrone's, Mordatrone's}, as the line policy indexes them.
constexpr StorePatch storePatchData[2] { &UnitBankTarget::storeTarqaPatchData, &UnitBankTarget::storeMordaPatchData };
constexpr StoreMulti storeMultiData[2] { &UnitBankTarget::storeTarqaMultiData, &UnitBankTarget::storeMordaMultiData };
}

ReqDownloadMsg::ReqDownloadMsg (int bankNumber, int slotNumber, const void* bytes, int byteCount, TarqaBank* bankObject)
    : ComnReqMessage (REQ_SET_PATCH_CONTENT), bank (bankNumber), slot (slotNumber), instrumentBank (bankObject)
{
    // Patches with an extension arrive as patch bytes and block, which travel apart.
    if (! LinePolicy::current().patchesCarryExtensions())
    {
        length = copyIntoArea (tarqaData, MessageArea::tarqaPatch, bytes, byteCount, "ReqDownloadMsg");
        return;
    }

    PatchExtension block;
    // Only the first patchLength bytes go into mordaData. Bytes past mordaPatch that do not form a
    // valid extension are not sent.
    const auto patchLength = splitMordaPatchBytes (static_cast<const uint8_t*> (bytes), byteCount, &block);
    length = copyIntoArea (mordaData, MessageArea::mordaPatch, bytes, patchLength, "ReqDownloadMsg");

    // Without a present block the pointer stays null and buildPayload appends no extension.
    if (block.isPresent())
        extension = std::make_shared<PatchExtension> (std::move (block));
}

ReqSetMultiPatchMsg::ReqSetMultiPatchMsg (int multiIndex, int slotNumber, const void* bytes, int byteCount, MultiTarqaBank* bankObject)
    : ComnReqMessage (REQ_SET_MULTI_PATCH), bank (multiIndex), slot (slotNumber), instrumentBank (bankObject)
{
    // One index picks both the area and its capacity. A tarqa multi fills tarqaData up to
    // tarqaPatch bytes, and a morda multi fills mordaData up to mordaPatch bytes.
    uint8_t* const areas[2] { tarqaData, mordaData };
    constexpr int areaBytes[2] { MessageArea::tarqaPatch, MessageArea::mordaPatch };
    const auto& line = LinePolicy::current();
    length = copyIntoArea (line.pick (areas), line.pick (areaBytes), bytes, byteCount, "ReqSetMultiPatchMsg");
}

ReqSetMicroTuning::ReqSetMicroTuning (const void* bytes, int byteCount, int tableIndex)
    : ComnReqMessage (REQ_SET_MICRO_TUNING), index (tableIndex)
{
    // A table too large for the area leaves length 0, and buildPayload then sends the index with
    // no table bytes.
    length = copyIntoArea (data, MessageArea::microTuning, bytes, byteCount, "ReqSetMicroTuning");
}

// The constructors differ only in the callback the leave reply runs: checkResponse,
// writeBackupAfterLeave for an image, or saveAfterLeave for a bank or for null.
ReqLeaveSlienceMsg::ReqLeaveSlienceMsg()
    : ComnReqMessage (REQ_LEAVE_SLIENCE, checkResponse) {}

ReqLeaveSlienceMsg::ReqLeaveSlienceMsg (UnitBackupImage* image)
    : ComnReqMessage (REQ_LEAVE_SLIENCE, writeBackupAfterLeave (image)) {}

ReqLeaveSlienceMsg::ReqLeaveSlienceMsg (BankDatBase* bankToSave)
    : ComnReqMessage (REQ_LEAVE_SLIENCE, saveAfterLeave (bankToSave)) {}

ReqLeaveSlienceMsg::ReqLeaveSlienceMsg (std::nullptr_t)
    : ComnReqMessage (REQ_LEAVE_SLIENCE, saveAfterLeave (nullptr)) {}

//==============================================================================
// What each request sends, which argument bytes its reply repeats, and what
// its reply (error 0, matching) does. Bank numbers of multi records carry
// bit 7 on the wire; the instrument-side multi bank takes them without it.

namespace
{
/** The instrument-side bank a request names (its single bank, else its multi
    bank) while that bank exists, with the bank number the bank takes. */
struct NamedBank
{
    UnitBankTarget* bank = nullptr;
    int number = 0;
};

// A single bank wins when both are named, and a multi's wire number 0x83 becomes 3. With neither
// named, or with the named bank gone, bank is null and callers skip the update.
NamedBank namedBank (ReplyTargets& targets, const TarqaBank* single, const MultiTarqaBank* multi, int bank)
{
    if (single != nullptr)
        return { targets.findUnitBank (single), bank };

    if (multi != nullptr)
        return { targets.findUnitBank (multi), bank & 0x7F };

    return {};
}

/** Requests name bank objects by address; a bank's address is that of its
    BankDatBase, whatever kind of bank the field holds. */
template <typename Bank>
void forget (Bank*& pointer, const BankDatBase& gone)
{
    if (static_cast<const void*> (pointer) == static_cast<const void*> (&gone))
        pointer = nullptr;
}
}

bool ReqGetBankListMsg::applyReply (CommRespMessage& reply, ReplyTargets& targets)
{
    auto* r = dynamic_cast<RespGetBankListMsg*> (&reply);
    // Every reply finishes the request. The names are passed on only for a bank-list reply that
    // has names and a deliveryMode of 0 (bank selectors) or 1 (favourites).
    if (r != nullptr && ! r->names.isEmpty() && (deliveryMode == 0 || deliveryMode == 1))
        targets.bankListReceived (deliveryMode, r->names);
    return true;
}

//------------------------------------------------------------------------------
bool ReqGetPatchListMsg::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    payload.appendByte (bank);
    return true;
}

// The reply repeats only the bank byte, the one argument the payload carries.
ArgumentBytes ReqGetPatchListMsg::arguments() const   { return ArgumentBytes().add (bank); }

bool ReqGetPatchListMsg::applyReply (CommRespMessage& reply, ReplyTargets& targets)
{
    auto* r = dynamic_cast<RespGetPatchListMsg*> (&reply);
    if (r == nullptr || r->names.isEmpty())
        return true;

    // Mode 0 fills the named instrument-side bank, and mode 1 fills the favourites target by raw
    // bank number. Any other mode drops the names but still finishes the request.
    if (deliveryMode == 0)
    {
        const auto target = namedBank (targets, singleTarget, multiTarget, bank);
        if (target.bank != nullptr)
            target.bank->setPatchNames (target.number, r->names);
    }
    else if (deliveryMode == 1 && favTarget != nullptr)
    {
        favTarget->setPatchNames (bank, r->names);
    }
    return true;
}

void ReqGetPatchListMsg::forgetBank (const BankDatBase& gone)
{
    forget (singleTarget, gone);
    forget (multiTarget, gone);
}

//------------------------------------------------------------------------------
bool ReqUploadMsg::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    payload.appendByte (bank).appendByte (slot);
    return true;
}

ArgumentBytes ReqUploadMsg::arguments() const   { return bankAndSlot (bank, slot); }

bool ReqUploadMsg::applyReply (CommRespMessage& reply, ReplyTargets&)
{
    auto* r = dynamic_cast<RespUploadMsg*> (&reply);
    // A target cleared by forgetBank drops the patch, and the request still finishes.
    if (r == nullptr || target == nullptr)
        return true;

    // The reply's own line, not the current one, decides how the bytes are stored and whether an
    // extension is set.
    target->setLinePatchData (targetSlot, r->patchBytes(), r->length, *r->line);

    if (r->line->patchesCarryExtensions())
        target->setPatchExtension (targetSlot, r->extension.get());
    return true;
}

void ReqUploadMsg::forgetBank (const BankDatBase& gone)
{
    forget (target, gone);
}

//------------------------------------------------------------------------------
bool ReqDownloadMsg::buildPayload (SysExPayload& payload) const
{
    // No bytes: an empty part (or a refused patch) would erase the unit's slot.
    if (length <= 0)
        return false;

    // LinePolicy::current() is read again here, so the area it picks must be the one the
    // constructor filled.
    const auto& line = LinePolicy::current();
    payload = SysExPayload (code);
    payload.appendByte (bank).appendByte (slot);
    payload.appendBytes (lineBytes (*this, line), static_cast<std::size_t> (length));

    if (line.patchesCarryExtensions() && extension != nullptr && extension->isPresent())
    {
        const auto& block = *extension;
        // The block goes out as blockLength, word1 and word2, each as four bytes least significant
        // first, then the extra bytes: the layout splitMordaPatchBytes reads back. For example,
        // 513 goes out as 01 02 00 00.
        for (auto word : { block.blockLength, block.word1, block.word2 })
            for (int shift = 0; shift < 32; shift += 8)
                payload.appendByte (static_cast<int> ((word >> shift) & 0xFF));
        payload.appendBytes (block.extra.get(), block.extraLength);
    }
    return true;
}

ArgumentBytes ReqDownloadMsg::arguments() const   { return bankAndSlot (bank, slot); }

bool ReqDownloadMsg::applyReply (CommRespMessage&, ReplyTargets& targets)
{
    // The program's copy changes only after the unit confirms, and only while the bank exists. The
    // store method is picked with the same index as the data area.
    if (auto* target = targets.findUnitBank (instrumentBank))
    {
        const auto& line = LinePolicy::current();
        (target->*line.pick (storePatchData)) (bank, slot, lineBytes (*this, line), length);
    }
    return true;
}

void ReqDownloadMsg::forgetBank (const BankDatBase& gone)
{
    forget (instrumentBank, gone);
}

//------------------------------------------------------------------------------
bool ReqRenameMsg::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    payload.appendByte (bank).appendByte (slot);
    // The name goes out as its UTF-8 bytes with no terminator or length byte, so the payload ends
    // where the name ends.
    const auto text = name.toStdString();
    payload.appendBytes (text.data(), text.size());
    return true;
}

ArgumentBytes ReqRenameMsg::arguments() const   { return bankAndSlot (bank, slot); }

bool ReqRenameMsg::applyReply (CommRespMessage&, ReplyTargets& targets)
{
    const auto target = namedBank (targets, singleBank, multiBank, bank);
    if (target.bank != nullptr)
        target.bank->updatePatchName (target.number, slot, name);
    return true;
}

void ReqRenameMsg::forgetBank (const BankDatBase& gone)
{
    forget (singleBank, gone);
    forget (multiBank, gone);
}

//------------------------------------------------------------------------------
bool ReqCoverPatchMsg::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    // The layout is target bank, target slot, source bank, then one byte per copied slot. The
    // reply repeats the target bank and slot.
    payload.appendByte (targetBank).appendByte (targetSlot).appendByte (sourceBank);
    appendSlots (payload, slots);
    return true;
}

ArgumentBytes ReqCoverPatchMsg::arguments() const   { return bankAndSlot (targetBank, targetSlot); }

bool ReqCoverPatchMsg::applyReply (CommRespMessage&, ReplyTargets& targets)
{
    const auto target = namedBank (targets, singleTarget, multiTarget, targetBank);
    if (target.bank != nullptr)
    {
        // A copy inside the unit reads from an instrument-side bank; one that is gone gives no names.
        auto* source = singleTarget != nullptr ? singleSource : multiSource;
        if (targets.findUnitBank (source) == nullptr)
            source = nullptr;

        // Only a copy between multis clears bit 7 of the source number, as namedBank does for the
        // target.
        const auto from = singleTarget != nullptr ? sourceBank : sourceBank & 0x7F;
        target.bank->applyCopiedNames (source, target.number, targetSlot, from, slots);
    }
    return true;
}

void ReqCoverPatchMsg::forgetBank (const BankDatBase& gone)
{
    // Target and source may be the same bank, so each field is checked and every one that points
    // at the gone bank is cleared.
    forget (singleTarget, gone);
    forget (singleSource, gone);
    forget (multiTarget, gone);
    forget (multiSource, gone);
}

//------------------------------------------------------------------------------
bool SlotMoveRequest::buildPayload (SysExPayload& payload) const
{
    // The bank, then the slot, then one byte per listed slot. The reply repeats the bank and slot.
    payload = SysExPayload (code);
    payload.appendByte (bank).appendByte (slot);
    appendSlots (payload, slots);
    return true;
}

ArgumentBytes SlotMoveRequest::arguments() const   { return bankAndSlot (bank, slot); }

void SlotMoveRequest::forgetBank (const BankDatBase& gone)
{
    forget (singleBank, gone);
    forget (multiBank, gone);
}

bool ReqInsertPatchMsg::applyReply (CommRespMessage&, ReplyTargets& targets)
{
    // Names move only in the instrument-side bank the request still names. A forgotten or freed
    // bank skips the update.
    const auto target = namedBank (targets, singleBank, multiBank, bank);
    if (target.bank != nullptr)
        target.bank->applyInsertedNames (target.number, slot, slots);
    return true;
}

bool ReqSwapPatchMsg::applyReply (CommRespMessage&, ReplyTargets& targets)
{
    const auto target = namedBank (targets, singleBank, multiBank, bank);
    if (target.bank != nullptr)
        target.bank->applySwappedNames (target.number, slot, slots);
    return true;
}

//------------------------------------------------------------------------------
bool ReqBurnPatchMsg::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    // Zero or a negative argument sends no argument byte.
    if (argument > 0)
        payload.appendByte (argument);
    return true;
}

//------------------------------------------------------------------------------
bool ReqGetFavMsg::applyReply (CommRespMessage& reply, ReplyTargets&)
{
    auto* r = dynamic_cast<RespGetFavMsg*> (&reply);
    // The ids reach the favourites target unchanged, in the order the reply lists them.
    if (r != nullptr && target != nullptr)
        target->setFavouriteIds (r->ids.data(), static_cast<int> (r->ids.size()));
    return true;
}

bool ReqSetFavMsg::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    // The ids go out through appendU16, in the order the vector holds them.
    for (auto id : ids)
        payload.appendU16 (id);
    return true;
}

//------------------------------------------------------------------------------
bool ReqGetMultiPatchMsg::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    payload.appendByte (bank).appendByte (slot);
    return true;
}

ArgumentBytes ReqGetMultiPatchMsg::arguments() const   { return bankAndSlot (bank, slot); }

bool ReqGetMultiPatchMsg::applyReply (CommRespMessage& reply, ReplyTargets&)
{
    auto* r = dynamic_cast<RespGetMultiPatchMsg*> (&reply);
    if (r != nullptr && target != nullptr)
    {
        // The data is stored at targetSlot in the caller's bank, which need not be the unit's slot
        // that was read.
        target->setLineMultiData (targetSlot, r->data, r->length);
    }
    return true;
}

void ReqGetMultiPatchMsg::forgetBank (const BankDatBase& gone)
{
    forget (target, gone);
}

//------------------------------------------------------------------------------
bool ReqSetMultiPatchMsg::buildPayload (SysExPayload& payload) const
{
    // As for a patch: an empty record would erase the unit's multi.
    if (length <= 0)
        return false;

    payload = SysExPayload (code);
    payload.appendByte (bank).appendByte (slot);
    // The line pick is the same as the constructor's, so the bytes sent come from the area it
    // filled.
    payload.appendBytes (lineBytes (*this, LinePolicy::current()), static_cast<std::size_t> (length));
    return true;
}

ArgumentBytes ReqSetMultiPatchMsg::arguments() const   { return bankAndSlot (bank, slot); }

bool ReqSetMultiPatchMsg::applyReply (CommRespMessage&, ReplyTargets& targets)
{
    // Multis are stored by slot alone; the bank number is not passed to the store method.
    if (auto* target = targets.findUnitBank (instrumentBank))
    {
        const auto& line = LinePolicy::current();
        (target->*line.pick (storeMultiData)) (slot, lineBytes (*this, line), length);
    }
    return true;
}

void ReqSetMultiPatchMsg::forgetBank (const BankDatBase& gone)
{
    forget (instrumentBank, gone);
}

//------------------------------------------------------------------------------
bool ReqGetMicroTuning::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    payload.appendByte (index);
    return true;
}

ArgumentBytes ReqGetMicroTuning::arguments() const   { return ArgumentBytes().add (index); }

bool ReqGetMicroTuning::applyReply (CommRespMessage& reply, ReplyTargets&)
{
    auto* r = dynamic_cast<RespGetMicroTuning*> (&reply);
    // A reply for an index outside the backup image's tables is ignored. Data past capacityBytes
    // is cut off, and a negative length stores 0 bytes.
    if (r != nullptr && records != nullptr && r->index >= 0 && r->index < UnitBackupImage::numMicroTunings)
    {
        auto& record = records[r->index];
        const auto bytes = juce::jlimit (0, MicroTuningRecord::capacityBytes, r->length);
        std::memcpy (record.data, r->data, static_cast<std::size_t> (bytes));
        record.length = static_cast<uint32_t> (bytes);
    }
    return true;
}

bool ReqSetMicroTuning::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    payload.appendByte (index);
    payload.appendBytes (data, static_cast<std::size_t> (std::max (0, length)));
    return true;
}

ArgumentBytes ReqSetMicroTuning::arguments() const   { return ArgumentBytes().add (index); }

//------------------------------------------------------------------------------
bool ReqGetArpPhrase::applyReply (CommRespMessage& reply, ReplyTargets&)
{
    auto* r = dynamic_cast<RespGetArpPhrase*> (&reply);
    // The phrase is copied whole into the caller's object. A null target leaves the reply unused.
    if (r != nullptr && target != nullptr)
        *target = r->phrase;
    return true;
}

bool ReqSetArpPhrase::buildPayload (SysExPayload& payload) const
{
    payload = SysExPayload (code);
    // The phrase bytes follow the code directly, with no index or argument byte before them.
    payload.appendBytes (phrase);
    return true;
}
