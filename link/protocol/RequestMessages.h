#pragma once

#include "link/protocol/CommMessage.h"
#include "link/protocol/SysExPayload.h"
#include "link/protocol/SysExCodes.h"
#include "banks/model/PatchExtension.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <memory>
#include <vector>

// The objects a request names are owned by its sender and must outlive it.
class BankDatBase;
class TarqaDat;
class MultiTarqaDat;
class TarqaBank;
class MultiTarqaBank;
class FavFile;
class UnitBackupImage;
struct MicroTuningRecord;

/** Capacities of the fixed byte areas that requests and responses carry. */
namespace MessageArea
{
    constexpr int tarqaPatch = 4096;       // first-line patch or multi record to send
    constexpr int mordaPatch = 5120;       // second-line patch without extension, or multi record to send
    constexpr int uploadArea = 9216;       // received patch: first line from 0, second line from 4096
    constexpr int uploadMordaOffset = 4096;
    constexpr int multiRecord = 512;       // received multi record
    constexpr int microTuning = 1024;      // one micro-tuning table
    constexpr int extensionHeader = 12;    // three u32 words, the first the block length
}

/** Splits second-line patch bytes as both the write request and the read reply
    do: up to 5120 bytes are all patch; a longer run is 5120 patch bytes and,
    when it is longer than 5132 bytes and its length is 5120 plus the block
    length stored at byte 5120, an extension block. Returns the patch length and
    fills extension (when not null) with the block, or leaves it without extra
    bytes when there is none. */
int splitMordaPatchBytes (const uint8_t* bytes, int length, PatchExtension* extension);

/** Code 0: the unit's bank names. Delivery mode 0 goes to the bank-list
    listeners' first slot, 1 to their favourites slot. */
class ReqGetBankListMsg : public ComnReqMessage
{
public:
    explicit ReqGetBankListMsg (int mode = 0, void* requesterObject = nullptr)
        : ComnReqMessage (REQ_GET_BANK_LIST), deliveryMode (mode), requester (requesterObject) {}

    int deliveryMode = 0;
    void* requester = nullptr;

    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
};

/** Code 2: the names of one bank (bit 7 of bank set: the multi records of
    multi bank bank & 0x7F). Mode 0 delivers to the bank target, 1 to the
    favourites list. */
class ReqGetPatchListMsg : public ComnReqMessage
{
public:
    ReqGetPatchListMsg (int bankNumber, TarqaBank* single, MultiTarqaBank* multi, int mode = 0, FavFile* fav = nullptr)
        : ComnReqMessage (REQ_GET_PATCH_LIST), bank (bankNumber), singleTarget (single),
          multiTarget (multi), deliveryMode (mode), favTarget (fav) {}

    int bank = 0;
    TarqaBank* singleTarget = nullptr;
    MultiTarqaBank* multiTarget = nullptr;
    int deliveryMode = 0;
    FavFile* favTarget = nullptr;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
    void forgetBank (const BankDatBase& gone) override;
};

/** Code 4: reads one patch from the unit into slot targetSlot of target
    ("upload" is named from the unit's side). */
class ReqUploadMsg : public ComnReqMessage
{
public:
    ReqUploadMsg (int bankNumber, int slotNumber, int targetSlotNumber, TarqaDat* targetBank)
        : ComnReqMessage (REQ_GET_PATCH_CONTENT), bank (bankNumber), slot (slotNumber),
          targetSlot (targetSlotNumber), target (targetBank) {}

    int bank = 0;
    int slot = 0;
    int targetSlot = 0;
    TarqaDat* target = nullptr;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
    void forgetBank (const BankDatBase& gone) override;
};

/** Code 6: writes one patch into the unit ("download" from the unit's side).
    The line is the one the line policy names at construction. Bytes that do not
    fit the line's area are refused: the request then carries length 0. */
class ReqDownloadMsg : public ComnReqMessage
{
public:
    ReqDownloadMsg (int bankNumber, int slotNumber, const void* bytes, int byteCount, TarqaBank* bankObject);

    int bank = 0;
    int slot = 0;
    uint8_t tarqaData[MessageArea::tarqaPatch] = {};
    uint8_t mordaData[MessageArea::mordaPatch] = {};
    std::shared_ptr<PatchExtension> extension;   // null when none
    int length = 0;
    TarqaBank* instrumentBank = nullptr;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
    void forgetBank (const BankDatBase& gone) override;
};

/** Code 8: renames one slot (bank | 0x80 renames a multi record). */
class ReqRenameMsg : public ComnReqMessage
{
public:
    ReqRenameMsg (int bankNumber, int slotNumber, juce::String newName, MultiTarqaBank* multi)
        : ComnReqMessage (REQ_SET_PATCH_NAME), bank (bankNumber), slot (slotNumber), name (std::move (newName)), multiBank (multi) {}
    ReqRenameMsg (int bankNumber, int slotNumber, juce::String newName, TarqaBank* single)
        : ComnReqMessage (REQ_SET_PATCH_NAME), bank (bankNumber), slot (slotNumber), name (std::move (newName)), singleBank (single) {}

    int bank = 0;
    int slot = 0;
    juce::String name;
    TarqaBank* singleBank = nullptr;
    MultiTarqaBank* multiBank = nullptr;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
    void forgetBank (const BankDatBase& gone) override;
};

/** Code 14: copies source slots inside the unit to consecutive target slots.
    Filled field by field by the sequence that posts it. */
class ReqCoverPatchMsg : public ComnReqMessage
{
public:
    ReqCoverPatchMsg() : ComnReqMessage (REQ_COVER_PATCH) {}

    int targetBank = 0;
    int targetSlot = 0;
    juce::SparseSet<int> slots;
    int sourceBank = 0;
    TarqaBank* singleTarget = nullptr;
    BankDatBase* singleSource = nullptr;
    MultiTarqaBank* multiTarget = nullptr;
    BankDatBase* multiSource = nullptr;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
    void forgetBank (const BankDatBase& gone) override;
};

/** A move of slots inside one bank of the unit (insert, swap): bank, the
    target slot and the selected slots, and the bank object that shows it. */
class SlotMoveRequest : public ComnReqMessage
{
public:
    explicit SlotMoveRequest (int commandCode) : ComnReqMessage (commandCode) {}
    SlotMoveRequest (int commandCode, int bankNumber, int slotNumber, juce::SparseSet<int> selection,
                     TarqaBank* single, MultiTarqaBank* multi)
        : ComnReqMessage (commandCode), bank (bankNumber), slot (slotNumber), slots (std::move (selection)),
          singleBank (single), multiBank (multi) {}

    int bank = 0;
    int slot = 0;   // the insertion slot, or the first slot a swap exchanges with
    juce::SparseSet<int> slots;
    TarqaBank* singleBank = nullptr;
    MultiTarqaBank* multiBank = nullptr;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    void forgetBank (const BankDatBase& gone) override;
};

/** Code 16: moves the selected slots to stand before the insertion slot. */
class ReqInsertPatchMsg : public SlotMoveRequest
{
public:
    ReqInsertPatchMsg() : SlotMoveRequest (REQ_INSERT_PATCH) {}
    ReqInsertPatchMsg (int bankNumber, int slotNumber, juce::SparseSet<int> selection, TarqaBank* single)
        : SlotMoveRequest (REQ_INSERT_PATCH, bankNumber, slotNumber, std::move (selection), single, nullptr) {}
    ReqInsertPatchMsg (int bankNumber, int slotNumber, juce::SparseSet<int> selection, MultiTarqaBank* multi)
        : SlotMoveRequest (REQ_INSERT_PATCH, bankNumber, slotNumber, std::move (selection), nullptr, multi) {}

    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
};

/** Code 18: exchanges the i-th selected slot with slot + i, in order. */
class ReqSwapPatchMsg : public SlotMoveRequest
{
public:
    ReqSwapPatchMsg() : SlotMoveRequest (REQ_SWAP_PATCH) {}
    ReqSwapPatchMsg (int bankNumber, int slotNumber, juce::SparseSet<int> selection, TarqaBank* single)
        : SlotMoveRequest (REQ_SWAP_PATCH, bankNumber, slotNumber, std::move (selection), single, nullptr) {}
    ReqSwapPatchMsg (int bankNumber, int slotNumber, juce::SparseSet<int> selection, MultiTarqaBank* multi)
        : SlotMoveRequest (REQ_SWAP_PATCH, bankNumber, slotNumber, std::move (selection), nullptr, multi) {}

    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
};

/** Code 20: the unit stores its changes permanently. The sequence that posts
    it gives the optional argument byte (0: none): 1 after a restore to the
    newer models, 2 after sending the favourites. */
class ReqBurnPatchMsg : public ComnReqMessage
{
public:
    explicit ReqBurnPatchMsg (int argumentByte = 0) : ComnReqMessage (REQ_BURN_PATCH), argument (argumentByte) {}

    bool buildPayload (SysExPayload& payload) const override;

    int argument = 0;
};

/** Code 24: opens every sequence that changes or reads the unit's banks. */
class ReqKeepSlienceMsg : public ComnReqMessage
{
public:
    ReqKeepSlienceMsg() : ComnReqMessage (REQ_KEEP_SLIENCE) {}
};

/** Code 26: closes a sequence; always carries the sequence's completion
    callback: checkResponse, saveAfterLeave (bank object or null) or
    writeBackupAfterLeave (backup image). */
class ReqLeaveSlienceMsg : public ComnReqMessage
{
public:
    ReqLeaveSlienceMsg();
    explicit ReqLeaveSlienceMsg (UnitBackupImage* image);
    explicit ReqLeaveSlienceMsg (BankDatBase* bankToSave);
    explicit ReqLeaveSlienceMsg (std::nullptr_t);
};

/** Code 28: the unit's favourite ids, for target. */
class ReqGetFavMsg : public ComnReqMessage
{
public:
    explicit ReqGetFavMsg (FavFile* favourites) : ComnReqMessage (REQ_GET_FAV), target (favourites) {}

    FavFile* target = nullptr;

    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
};

/** Code 30: replaces the unit's favourite ids. */
class ReqSetFavMsg : public ComnReqMessage
{
public:
    explicit ReqSetFavMsg (std::vector<uint16_t> favouriteIds) : ComnReqMessage (REQ_SET_FAV), ids (std::move (favouriteIds)) {}

    std::vector<uint16_t> ids;

    bool buildPayload (SysExPayload& payload) const override;
};

/** Code 32: reads one multi record (bank = multi index 0-4) into target. */
class ReqGetMultiPatchMsg : public ComnReqMessage
{
public:
    ReqGetMultiPatchMsg (int multiIndex, int slotNumber, int targetSlotNumber, MultiTarqaDat* targetBank)
        : ComnReqMessage (REQ_GET_MULTI_PATCH), bank (multiIndex), slot (slotNumber),
          targetSlot (targetSlotNumber), target (targetBank) {}

    int bank = 0;
    int slot = 0;
    int targetSlot = 0;
    MultiTarqaDat* target = nullptr;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
    void forgetBank (const BankDatBase& gone) override;
};

/** Code 34: writes one multi record (bank = multi index 0-4). Bytes that do
    not fit the line's area are refused: the request then carries length 0. */
class ReqSetMultiPatchMsg : public ComnReqMessage
{
public:
    ReqSetMultiPatchMsg (int multiIndex, int slotNumber, const void* bytes, int byteCount, MultiTarqaBank* bankObject);

    int bank = 0;
    int slot = 0;
    uint8_t tarqaData[MessageArea::tarqaPatch] = {};
    uint8_t mordaData[MessageArea::mordaPatch] = {};
    int length = 0;
    MultiTarqaBank* instrumentBank = nullptr;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
    void forgetBank (const BankDatBase& gone) override;
};

/** Code 36: reads micro-tuning table index into records[index]. */
class ReqGetMicroTuning : public ComnReqMessage
{
public:
    ReqGetMicroTuning (int tableIndex, MicroTuningRecord* firstOfRecords)
        : ComnReqMessage (REQ_GET_MICRO_TUNING), index (tableIndex), records (firstOfRecords) {}

    int index = 0;
    MicroTuningRecord* records = nullptr;   // the first of 32

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
};

/** Code 38: writes one micro-tuning table. A table longer than 1024 bytes is
    refused: the request then carries length 0. */
class ReqSetMicroTuning : public ComnReqMessage
{
public:
    ReqSetMicroTuning (const void* bytes, int byteCount, int tableIndex);

    uint8_t data[MessageArea::microTuning] = {};
    int length = 0;
    int index = 0;

    bool buildPayload (SysExPayload& payload) const override;
    ArgumentBytes arguments() const override;
};

/** Code 40: asks which model is connected; always carries a callback. */
class ReqGetHardwareVer : public ComnReqMessage
{
public:
    explicit ReqGetHardwareVer (ResponseCallback callback)
        : ComnReqMessage (REQ_GET_HARDWARE_VER, std::move (callback)) {}
};

/** Code 50: reads the arpeggio phrase into target. */
class ReqGetArpPhrase : public ComnReqMessage
{
public:
    explicit ReqGetArpPhrase (std::vector<uint8_t>* phrase) : ComnReqMessage (REQ_GET_ARP_PHRASE), target (phrase) {}

    std::vector<uint8_t>* target = nullptr;

    bool applyReply (CommRespMessage& reply, ReplyTargets& targets) override;
};

/** Code 52: writes the arpeggio phrase. */
class ReqSetArpPhrase : public ComnReqMessage
{
public:
    explicit ReqSetArpPhrase (std::vector<uint8_t> phraseBytes) : ComnReqMessage (REQ_SET_ARP_PHRASE), phrase (std::move (phraseBytes)) {}

    std::vector<uint8_t> phrase;

    bool buildPayload (SysExPayload& payload) const override;
};
