#pragma once

/** Command codes of the instrument protocol. Even codes are requests, the
    reply to code c is c + 1. Codes marked "not sent" are never built by the
    program, but their replies are recognised. */
enum SysExCode : int
{
    REQ_GET_BANK_LIST = 0,
    RESP_GET_BANK_LIST = 1,
    REQ_GET_PATCH_LIST = 2,
    RESP_GET_PATCH_LIST = 3,
    REQ_GET_PATCH_CONTENT = 4,
    RESP_GET_PATCH_CONTENT = 5,
    REQ_SET_PATCH_CONTENT = 6,
    RESP_SET_PATCH_CONTENT = 7,
    REQ_SET_PATCH_NAME = 8,
    RESP_SET_PATCH_NAME = 9,
    REQ_SET_PATCH_CONTENT_TMP = 10,   // not sent
    RESP_SET_PATCH_CONTENT_TMP = 11,
    REQ_SELECT_PATCH = 12,            // not sent
    RESP_SELECT_PATCH = 13,
    REQ_COVER_PATCH = 14,
    RESP_COVER_PATCH = 15,
    REQ_INSERT_PATCH = 16,
    RESP_INSERT_PATCH = 17,
    REQ_SWAP_PATCH = 18,
    RESP_SWAP_PATCH = 19,
    REQ_BURN_PATCH = 20,
    RESP_BURN_PATCH = 21,
    REQ_DATA_SLICE = 22,
    RESP_DATA_SLICE = 23,
    REQ_KEEP_SLIENCE = 24,
    RESP_KEEP_SLIENCE = 25,
    REQ_LEAVE_SLIENCE = 26,
    RESP_LEAVE_SLIENCE = 27,
    REQ_GET_FAV = 28,
    RESP_GET_FAV = 29,
    REQ_SET_FAV = 30,
    RESP_SET_FAV = 31,
    REQ_GET_MULTI_PATCH = 32,
    RESP_GET_MULTI_PATCH = 33,
    REQ_SET_MULTI_PATCH = 34,
    RESP_SET_MULTI_PATCH = 35,
    REQ_GET_MICRO_TUNING = 36,
    RESP_GET_MICRO_TUNING = 37,
    REQ_SET_MICRO_TUNING = 38,
    RESP_SET_MICRO_TUNING = 39,
    REQ_GET_HARDWARE_VER = 40,
    RESP_GET_HARDWARE_VER = 41,
    REQ_CODE_42 = 42,                 // not sent
    RESP_CODE_43 = 43,
    REQ_SET_PATCH_CATEGORY = 44,      // not sent
    RESP_SET_PATCH_CATEGORY = 45,
    REQ_SET_PATCH_COLOR = 46,         // not sent
    RESP_SET_PATCH_COLOR = 47,
    REQ_SET_PATCH_AUTHOR = 48,        // not sent
    RESP_SET_PATCH_AUTHOR = 49,
    REQ_GET_ARP_PHRASE = 50,
    RESP_GET_ARP_PHRASE = 51,
    REQ_SET_ARP_PHRASE = 52,
    RESP_SET_ARP_PHRASE = 53
};

/** Bank byte values used in arguments. */
namespace SysExBank
{
    constexpr int singleBankCount = 8;            // 0-7: banks A to H
    constexpr int multiBankCount = 5;
    constexpr int firstUpperPartBank = 8;         // 8 + multi index: upper parts
    constexpr int firstLowerPartBank = 13;        // 13 + multi index: lower parts
    constexpr int partBankCount = 18;             // singles and both part banks
    constexpr int multiRecordFlag = 0x80;         // OR multi index: multi records

    constexpr int upperPartBank (int multiIndex) noexcept  { return firstUpperPartBank + multiIndex; }
    constexpr int lowerPartBank (int multiIndex) noexcept  { return firstLowerPartBank + multiIndex; }
    constexpr int multiRecordBank (int multiIndex) noexcept { return multiRecordFlag | multiIndex; }
}

/** How many argument bytes after the code a reply must repeat from the request
    at the head of the queue before it retires it: 0, 1 or 2; -1 for a code that
    answers no request. */
int replyArgumentBytesCompared (int replyCode) noexcept;
