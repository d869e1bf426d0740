#pragma once

#include "link/protocol/CommMessage.h"
#include "link/protocol/RequestMessages.h"
#include "link/protocol/SysExCodes.h"
#include "banks/state/LinePolicy.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <memory>
#include <vector>

/** Code 1: the unit's bank names. */
class RespGetBankListMsg : public CommRespMessage
{
public:
    RespGetBankListMsg() : CommRespMessage (RESP_GET_BANK_LIST) {}

    juce::StringArray names;
};

/** Code 3: the names of one bank, one per slot record. */
class RespGetPatchListMsg : public CommRespMessage
{
public:
    RespGetPatchListMsg() : CommRespMessage (RESP_GET_PATCH_LIST) {}

    juce::StringArray names;
    int bank = 0;

    ArgumentBytes arguments() const override  { return ArgumentBytes().add (bank); }
};

/** Code 5: one patch read from the unit. First-line bytes stand at the start
    of data, second-line bytes 4096 bytes in (at most 5120); the line is the one
    the line policy names at construction. */
class RespUploadMsg : public CommRespMessage
{
public:
    RespUploadMsg (int bankNumber, int slotNumber, const uint8_t* bytes, int byteCount);

    /** The patch bytes of the line this response was built for. */
    const uint8_t* patchBytes() const noexcept;

    uint8_t data[MessageArea::uploadArea] = {};
    std::shared_ptr<PatchExtension> extension;   // second line: always made, empty when none
    int length = 0;
    int bank = 0;
    int slot = 0;
    const LinePolicy* line = &LinePolicy::current();

    ArgumentBytes arguments() const override  { return ArgumentBytes().add (bank).add (slot); }
};

/** Base of the replies that only repeat bank and slot (codes 7, 9, 15, 17,
    19, 35, 45, 47, 49). */
class RespBankSlotMsg : public CommRespMessage
{
public:
    RespBankSlotMsg (int replyCode, int bankNumber, int slotNumber)
        : CommRespMessage (replyCode), bank (bankNumber), slot (slotNumber) {}

    int bank = 0;
    int slot = 0;

    ArgumentBytes arguments() const override  { return ArgumentBytes().add (bank).add (slot); }
};

/** One class per bank-and-slot reply code. */
template <int replyCode>
class BankSlotResponse : public RespBankSlotMsg
{
public:
    BankSlotResponse (int bankNumber, int slotNumber) : RespBankSlotMsg (replyCode, bankNumber, slotNumber) {}
};

using RespDownloadMsg      = BankSlotResponse<RESP_SET_PATCH_CONTENT>;
using RespRenameMsg        = BankSlotResponse<RESP_SET_PATCH_NAME>;
using RespCoverPatchMsg    = BankSlotResponse<RESP_COVER_PATCH>;
using RespInsertPatchMsg   = BankSlotResponse<RESP_INSERT_PATCH>;
using RespSwapPatchMsg     = BankSlotResponse<RESP_SWAP_PATCH>;
using RespSetMultiPatchMsg = BankSlotResponse<RESP_SET_MULTI_PATCH>;
using RespRecategoryMsg    = BankSlotResponse<RESP_SET_PATCH_CATEGORY>;
using RespRecolorMsg       = BankSlotResponse<RESP_SET_PATCH_COLOR>;
using RespReauthorMsg      = BankSlotResponse<RESP_SET_PATCH_AUTHOR>;

/** One class per reply code that carries no data. */
template <int replyCode>
class EmptyResponse : public CommRespMessage
{
public:
    EmptyResponse() : CommRespMessage (replyCode) {}
};

using RespBurnPatchMsg    = EmptyResponse<RESP_BURN_PATCH>;
using RespKeepSlienceMsg  = EmptyResponse<RESP_KEEP_SLIENCE>;
using RespLeaveSlienceMsg = EmptyResponse<RESP_LEAVE_SLIENCE>;
using RespSetFavMsg       = EmptyResponse<RESP_SET_FAV>;
using RespSetArpPhrase    = EmptyResponse<RESP_SET_ARP_PHRASE>;

/** Code 29: the unit's favourite ids. */
class RespGetFavMsg : public CommRespMessage
{
public:
    RespGetFavMsg() : CommRespMessage (RESP_GET_FAV) {}

    std::vector<uint16_t> ids;
};

/** Code 33: one multi record read from the unit. */
class RespGetMultiPatchMsg : public CommRespMessage
{
public:
    RespGetMultiPatchMsg (int bankNumber, int slotNumber, const uint8_t* bytes, int byteCount);

    uint8_t data[MessageArea::multiRecord] = {};
    int length = 0;
    int bank = 0;
    int slot = 0;

    ArgumentBytes arguments() const override  { return ArgumentBytes().add (bank).add (slot); }
};

/** Code 37: one micro-tuning table read from the unit. */
class RespGetMicroTuning : public CommRespMessage
{
public:
    RespGetMicroTuning (int tableIndex, const uint8_t* bytes, int byteCount);

    uint8_t data[MessageArea::microTuning] = {};
    int length = 0;
    int index = 0;

    ArgumentBytes arguments() const override  { return ArgumentBytes().add (index); }
};

/** Code 39: a micro-tuning table was written. */
class RespSetMicroTuning : public CommRespMessage
{
public:
    explicit RespSetMicroTuning (int tableIndex) : CommRespMessage (RESP_SET_MICRO_TUNING), index (tableIndex) {}

    int index = 0;

    ArgumentBytes arguments() const override  { return ArgumentBytes().add (index); }
};

/** Code 41: the connected model and its versions. */
class RespGetHardwareVer : public CommRespMessage
{
public:
    RespGetHardwareVer() : CommRespMessage (RESP_GET_HARDWARE_VER) {}

    int firmwareVersion = 0;
    int model = 0;                 // 1 to 6
    uint16_t secondVersion = 0;
    uint8_t firmwareVersionPresent = 0;
    uint8_t secondVersionPresent = 0;
};

/** Code 51: the arpeggio phrase. */
class RespGetArpPhrase : public CommRespMessage
{
public:
    RespGetArpPhrase() : CommRespMessage (RESP_GET_ARP_PHRASE) {}

    std::vector<uint8_t> phrase;
};
