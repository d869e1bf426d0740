#pragma once

#include "link/protocol/CommMessage.h"

#include <cstddef>
#include <cstdint>

/** What a received reply turns into. */
struct BuiltResponse
{
    CommRespMessage::Ptr response;   // null: the code posts nothing
    bool isMalformed = false;        // shorter than its fixed fields, or more data than the
                                     // line's slot holds: the reply is dropped whole, as a bad frame
};

/** Builds the response message of a received reply payload (code included),
    on the receiving thread. The line (record and slot sizes) is the one
    the line policy names now. Nothing here trusts a length from the wire. */
BuiltResponse buildResponse (const uint8_t* payload, std::size_t length);

/** The error text of a version reply that is too short or names no known model. */
inline const char* const deviceNotSupportedText = "The device is not supported.";
