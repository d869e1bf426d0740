/*
 * Gives the base request its default behaviour: the code alone as payload for the requests without
 * arguments, the plain acknowledgement replies finishing it, and the rule by which a reply answers
 * a request, comparing the argument bytes both carry for as many bytes as the reply's code
 * requires.
 */
#include "link/protocol/CommMessage.h"

#include "link/protocol/SysExCodes.h"
#include "link/protocol/SysExPayload.h"

#include <cstring>

bool ComnReqMessage::buildPayload (SysExPayload& payload) const
{
    // The payload is replaced before the code is checked, so a false result still leaves it
    // holding the code; callers must check the result before sending.
    payload = SysExPayload (code);

    switch (code)
    {
        case REQ_GET_BANK_LIST:
        case REQ_KEEP_SLIENCE:
        case REQ_LEAVE_SLIENCE:
        case REQ_GET_FAV:
        case REQ_GET_HARDWARE_VER:
        case REQ_CODE_42:
        case REQ_GET_ARP_PHRASE:
            return true;

        default:
            return false;
    }
}

bool ComnReqMessage::applyReply (CommRespMessage& reply, ReplyTargets&)
{
    // The leave and version replies always come with a callback; a reply
    // nobody handles keeps its request, and the dispatcher ends the sequence.
    switch (reply.code)
    {
        case RESP_GET_BANK_LIST:
        case RESP_GET_PATCH_LIST:
        case RESP_GET_PATCH_CONTENT:
        case RESP_SET_PATCH_CONTENT:
        case RESP_SET_PATCH_NAME:
        case RESP_SET_PATCH_CATEGORY:
        case RESP_SET_PATCH_COLOR:
        case RESP_SET_PATCH_AUTHOR:
        case RESP_COVER_PATCH:
        case RESP_INSERT_PATCH:
        case RESP_SWAP_PATCH:
        case RESP_GET_FAV:
        case RESP_GET_MULTI_PATCH:
        case RESP_SET_MULTI_PATCH:
        case RESP_GET_MICRO_TUNING:
        case RESP_GET_ARP_PHRASE:
        case RESP_SET_MICRO_TUNING:
        case RESP_SET_PATCH_CONTENT_TMP:
        case RESP_SELECT_PATCH:
        case RESP_BURN_PATCH:
        case RESP_KEEP_SLIENCE:
        case RESP_SET_FAV:
        case RESP_CODE_43:
        case RESP_SET_ARP_PHRASE:
            return true;

        default:
            return false;
    }
}

bool ComnReqMessage::isAnsweredBy (const CommRespMessage& reply) const
{
    // The same rule as the queue's.
    const auto compared = replyArgumentBytesCompared (reply.code);
    // A negative count from replyArgumentBytesCompared never matches, and zero matches any reply
    // of the code.
    if (compared <= 0)
        return compared == 0;

    const auto asked = arguments();
    const auto replied = reply.arguments();
    // When either side holds fewer bytes than the code requires there is no match, so memcmp reads
    // only bytes both sides filled.
    if (replied.count < compared || asked.count < compared)
        return false;

    return std::memcmp (replied.bytes, asked.bytes, static_cast<std::size_t> (compared)) == 0;
}
