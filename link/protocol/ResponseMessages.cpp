/*
 * Builds the data-carrying replies by copying received bytes into each message's fixed array,
 * clamped to its size, with the kept count in length. Upload replies also follow the line policy
 * captured at construction, which decides where the bytes go and whether an extension is attached.
 */
#include "link/protocol/ResponseMessages.h"


#include <algorithm>
#include <cstring>

RespUploadMsg::RespUploadMsg (int bankNumber, int slotNumber, const uint8_t* bytes, int byteCount)
    : CommRespMessage (RESP_GET_PATCH_CONTENT), bank (bankNumber), slot (slotNumber)
{
    // A line whose patches carry an extension always has one, empty when none came.
    const bool withExtension = line->patchesCarryExtensions();

    // Null or empty input leaves length 0 and data zeroed; only the extension is made, when the
    // line needs one.
    if (bytes == nullptr || byteCount <= 0)
    {
        if (withExtension)
            extension = std::make_shared<PatchExtension>();
        return;
    }

    if (! withExtension)
    {
        length = std::min (byteCount, MessageArea::uploadArea);
        std::memcpy (data, bytes, static_cast<std::size_t> (length));
        return;
    }

    extension = std::make_shared<PatchExtension>();
    // The count splitMordaPatchBytes returns is what gets copied, placed at the second-line offset
    // rather than at the start.
    length = splitMordaPatchBytes (bytes, byteCount, extension.get());
    std::memcpy (data + MessageArea::uploadMordaOffset, bytes, static_cast<std::size_t> (length));
}

const uint8_t* RespUploadMsg::patchBytes() const noexcept
{
    constexpr int offsets[2] { 0, MessageArea::uploadMordaOffset };
    // Uses the line captured at construction, so it reads from the offset the constructor wrote
    // to.
    return data + line->pick (offsets);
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
