#include "link/protocol/ResponseMessages.h"

#include "banks/state/SharedState.h"

#include <algorithm>
#include <cstring>

RespUploadMsg::RespUploadMsg (int bankNumber, int slotNumber, const uint8_t* bytes, int byteCount)
    : CommRespMessage (RESP_GET_PATCH_CONTENT), bank (bankNumber), slot (slotNumber), isMordaLine (g_isMordaLine.load())
{
    if (bytes == nullptr || byteCount <= 0)
    {
        if (isMordaLine)
            extension = std::make_shared<PatchExtension>();
        return;
    }

    if (! isMordaLine)
    {
        length = std::min (byteCount, MessageArea::uploadArea);
        std::memcpy (data, bytes, static_cast<std::size_t> (length));
        return;
    }

    extension = std::make_shared<PatchExtension>();
    length = splitMordaPatchBytes (bytes, byteCount, extension.get());
    std::memcpy (data + MessageArea::uploadMordaOffset, bytes, static_cast<std::size_t> (length));
}

RespGetMultiPatchMsg::RespGetMultiPatchMsg (int bankNumber, int slotNumber, const uint8_t* bytes, int byteCount)
    : CommRespMessage (RESP_GET_MULTI_PATCH), bank (bankNumber), slot (slotNumber)
{
    if (bytes != nullptr && byteCount > 0)
    {
        length = std::min (byteCount, MessageArea::multiRecord);
        std::memcpy (data, bytes, static_cast<std::size_t> (length));
    }
}

RespGetMicroTuning::RespGetMicroTuning (int tableIndex, const uint8_t* bytes, int byteCount)
    : CommRespMessage (RESP_GET_MICRO_TUNING), index (tableIndex)
{
    if (bytes != nullptr && byteCount > 0)
    {
        length = std::min (byteCount, MessageArea::microTuning);
        std::memcpy (data, bytes, static_cast<std::size_t> (length));
    }
}
