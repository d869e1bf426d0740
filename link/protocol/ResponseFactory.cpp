/*
 * Turns one received SysEx payload into a response object. The first two bytes give the code, and
 * the rest is parsed by code. A BuiltResponse pairs the response with a flag: malformed data gives
 * a null response flagged true and a log line, while codes with nothing to post give the empty
 * value. Sizes that depend on the line are taken from two-entry tables through
 * LinePolicy::current().pick. Bank and patch names are decoded byte by byte to code points.
 */
#include "link/protocol/ResponseFactory.h"

#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SynthLog.h"
#include "link/protocol/SysExCodes.h"
#include "banks/model/PatchSlots.h"
#include "banks/state/LinePolicy.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Per line, {Tarqatrone's, Mordatrone's}, as the line policy indexes them.
constexpr std::size_t patchListRecordBytes[2] { 18, 21 };
// The largest multi record, per line, that a multi-patch reply may carry after its bank and slot
// bytes.
constexpr std::size_t multiRecordBytes[2] { SlotSize::tarqaMulti, SlotSize::mordaMulti };
// A patch followed by its extension block has no fixed size: RespUploadMsg bounds it.
constexpr std::size_t patchReplyBytes[2] { SlotSize::tarqaPatch, std::numeric_limits<std::size_t>::max() };

// Names from the wire are bytes, not necessarily UTF-8.
juce::String latin1 (const uint8_t* bytes, std::size_t length)
{
    juce::String text;
    // Each byte becomes the code point of the same value (0xE9 becomes U+00E9), and a byte above
    // 0x7F takes two UTF-8 bytes, hence length * 2.
    text.preallocateBytes (length * 2);
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<juce::juce_wchar> (bytes[i]);
    return text;
}

BuiltResponse malformed (int code, std::size_t dataLength)
{
    SynthLog ("reply %d with %d data bytes dropped\n", code, static_cast<int> (dataLength));
    // The true flag marks a dropped reply, unlike the empty value returned for codes that post
    // nothing.
    return { nullptr, true };
}

BuiltResponse post (CommRespMessage* response)
{
    // Hands the new response to a CommRespMessage::Ptr with the flag false.
    return { CommRespMessage::Ptr (response), false };
}

CommRespMessage* bankSlotResponse (int code, int bank, int slot)
{
    switch (code)
    {
        case RESP_SET_PATCH_NAME:     return new RespRenameMsg (bank, slot);
        case RESP_COVER_PATCH:        return new RespCoverPatchMsg (bank, slot);
        case RESP_INSERT_PATCH:       return new RespInsertPatchMsg (bank, slot);
        case RESP_SWAP_PATCH:         return new RespSwapPatchMsg (bank, slot);
        case RESP_SET_MULTI_PATCH:    return new RespSetMultiPatchMsg (bank, slot);
        case RESP_SET_PATCH_CATEGORY: return new RespRecategoryMsg (bank, slot);
        case RESP_SET_PATCH_COLOR:    return new RespRecolorMsg (bank, slot);
        case RESP_SET_PATCH_AUTHOR:   return new RespReauthorMsg (bank, slot);
        default:                      return new RespBankSlotMsg (code, bank, slot);
    }
}

BuiltResponse bankList (const uint8_t* d, std::size_t n)
{
    auto* response = new RespGetBankListMsg();
    // A name ends at each ':' or NUL. "A:B\0" gives "A" and "B", but "A:B" gives only "A" because
    // text after the last separator is not added; "A::" gives "A" and an empty name.
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (d[i] == ':' || d[i] == 0)
        {
            response->names.add (latin1 (d + start, i - start));
            start = i + 1;
        }
    }
    return post (response);
}

BuiltResponse patchList (const uint8_t* d, std::size_t n)
{
    auto* response = new RespGetPatchListMsg();
    // The caller has checked that n is at least 1, so byte 0 is the bank.
    response->bank = d[0];

    // Records of fixed size follow the bank byte. On the first line, with 18-byte records and n =
    // 40, records start at offsets 1, 19 and 37, and the last name comes from the 3 bytes that
    // remain.
    const std::size_t recordBytes = LinePolicy::current().pick (patchListRecordBytes);
    for (std::size_t offset = 1; offset < n; offset += recordBytes)
    {
        // A name ends at its NUL, at the end of its record or at the end of the data.
        const auto available = std::min (recordBytes, n - offset);
        const auto* record = d + offset;
        const auto* end = static_cast<const uint8_t*> (std::memchr (record, 0, available));
        response->names.add (latin1 (record, end != nullptr ? static_cast<std::size_t> (end - record) : available));
    }
    return post (response);
}

BuiltResponse hardwareVersion (const uint8_t* d, std::size_t n)
{
    // Only model numbers 1 to 6 are accepted. A shorter reply or any other model is posted as a
    // CommRespMessage carrying 1 and deviceNotSupportedText.
    const int model = n >= 3 ? d[2] : 0;
    if (n < 3 || model < 1 || model > 6)
        return post (new CommRespMessage (RESP_GET_HARDWARE_VER, 1, deviceNotSupportedText));

    auto* response = new RespGetHardwareVer();
    // Little-endian: bytes 0x10 0x02 give 0x0210.
    response->firmwareVersion = d[0] | (d[1] << 8);
    response->model = model;
    response->firmwareVersionPresent = 1;
    // The second version comes from bytes 4 and 5 and is marked present only when at least 6 data
    // bytes arrived.
    if (n >= 6)
    {
        response->secondVersion = static_cast<uint16_t> (d[4] | (d[5] << 8));
        response->secondVersionPresent = 1;
    }
    return post (response);
}
}

BuiltResponse buildResponse (const uint8_t* payload, std::size_t length)
{
    // With fewer than 2 bytes there is no code, so the reply is dropped.
    if (payload == nullptr || length < 2)
        return { nullptr, true };

    // Little-endian code: 0x02 0x00 is code 2.
    const int code = payload[0] | (payload[1] << 8);
    const uint8_t* d = payload + 2;
    const std::size_t n = length - 2;
    const auto& line = LinePolicy::current();

    switch (code)
    {
        case RESP_GET_BANK_LIST:
            return bankList (d, n);

        case RESP_GET_PATCH_LIST:
            if (n < 1)
                return malformed (code, n);
            return patchList (d, n);

        case RESP_GET_PATCH_CONTENT:
        {
            // Testing n < 2 first keeps n - 2 from wrapping around. The second line's capacity is
            // the largest size_t, so any length passes here.
            if (n < 2 || n - 2 > line.pick (patchReplyBytes))
                return malformed (code, n);
            return post (new RespUploadMsg (d[0], d[1], d + 2, static_cast<int> (n - 2)));
        }

        case RESP_SET_PATCH_CONTENT:
            // Any length but the exact one reads as bank 0, slot 0 (the queue
            // does not let such a reply retire the request).
            return post (n == 2 ? new RespDownloadMsg (d[0], d[1]) : new RespDownloadMsg (0, 0));

        case RESP_SET_PATCH_NAME:
        case RESP_COVER_PATCH:
        case RESP_INSERT_PATCH:
        case RESP_SWAP_PATCH:
        case RESP_SET_MULTI_PATCH:
        case RESP_SET_PATCH_CATEGORY:
        case RESP_SET_PATCH_COLOR:
        case RESP_SET_PATCH_AUTHOR:
            if (n < 2)
                return malformed (code, n);
            return post (bankSlotResponse (code, d[0], d[1]));

        case RESP_SET_PATCH_CONTENT_TMP:
            // This reply only logs when its first byte is 0xFF; it never posts a response.
            if (n >= 1 && d[0] == 0xFF)
                SynthLog ("%s malloc fail\n", "SysExMessageQueue::recv_set_patch_content_tmp");
            return {};

        // These replies are posted without reading any data bytes.
        case RESP_BURN_PATCH:     return post (new RespBurnPatchMsg());
        case RESP_KEEP_SLIENCE:   return post (new RespKeepSlienceMsg());
        case RESP_LEAVE_SLIENCE:  return post (new RespLeaveSlienceMsg());
        case RESP_SET_FAV:        return post (new RespSetFavMsg());
        case RESP_SET_ARP_PHRASE: return post (new RespSetArpPhrase());

        case RESP_GET_FAV:
        {
            auto* response = new RespGetFavMsg();
            // Ids are little-endian byte pairs; an odd last byte is ignored, so n = 5 gives two
            // ids.
            for (std::size_t i = 0; i + 1 < n; i += 2)
                response->ids.push_back (static_cast<uint16_t> (d[i] | (d[i + 1] << 8)));
            return post (response);
        }

        case RESP_GET_MULTI_PATCH:
        {
            const auto capacity = line.pick (multiRecordBytes);
            if (n < 2 || n - 2 > capacity)
                return malformed (code, n);
            return post (new RespGetMultiPatchMsg (d[0], d[1], d + 2, static_cast<int> (n - 2)));
        }

        case RESP_GET_MICRO_TUNING:
            // The index byte is checked first so n - 1 cannot wrap; the table after it may hold up
            // to 1024 bytes.
            if (n < 1 || n - 1 > static_cast<std::size_t> (MessageArea::microTuning))
                return malformed (code, n);
            return post (new RespGetMicroTuning (d[0], d + 1, static_cast<int> (n - 1)));

        case RESP_SET_MICRO_TUNING:
            if (n < 1)
                return malformed (code, n);
            // Only the index byte is read; any further bytes are ignored.
            return post (new RespSetMicroTuning (d[0]));

        case RESP_GET_HARDWARE_VER:
            return hardwareVersion (d, n);

        case RESP_GET_ARP_PHRASE:
        {
            auto* response = new RespGetArpPhrase();
            // All data bytes are copied into the phrase, with no length limit.
            response->phrase.assign (d, d + n);
            return post (response);
        }

        default:
            // 13, 43 and codes above 53 post nothing.
            return {};
    }
}
