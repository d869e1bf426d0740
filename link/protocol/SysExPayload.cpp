/*
 * Appends raw bytes; null data or zero length appends nothing, and the builder still chains.
 */
#include "link/protocol/SysExPayload.h"

SysExPayload& SysExPayload::appendBytes (const void* data, std::size_t length)
{
    if (data != nullptr && length > 0)
    {
        const auto* first = static_cast<const uint8_t*> (data);
        bytes.insert (bytes.end(), first, first + length);
    }
    return *this;
}
