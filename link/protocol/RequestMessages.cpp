#include "link/protocol/RequestMessages.h"

#include "link/dispatch/ResponseCallbacks.h"
#include "link/protocol/SynthLog.h"
#include "banks/SharedState.h"

#include <cstring>

namespace
{
uint32_t readU32 (const uint8_t* p) noexcept
{
    return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24);
}

// Copies bytes into a fixed area; bytes that do not fit are refused whole
// rather than cut, so no truncated patch reaches the unit.
int copyIntoArea (uint8_t* area, int capacity, const void* bytes, int byteCount, const char* what)
{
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
}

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

ReqDownloadMsg::ReqDownloadMsg (int bankNumber, int slotNumber, const void* bytes, int byteCount, TarqaBank* bankObject)
    : ComnReqMessage (REQ_SET_PATCH_CONTENT), bank (bankNumber), slot (slotNumber), instrumentBank (bankObject)
{
    if (! g_isMordaLine.load())
    {
        length = copyIntoArea (tarqaData, MessageArea::tarqaPatch, bytes, byteCount, "ReqDownloadMsg");
        return;
    }

    PatchExtension block;
    const auto patchLength = splitMordaPatchBytes (static_cast<const uint8_t*> (bytes), byteCount, &block);
    length = copyIntoArea (mordaData, MessageArea::mordaPatch, bytes, patchLength, "ReqDownloadMsg");

    if (block.isPresent())
        extension = std::make_shared<PatchExtension> (std::move (block));
}

ReqSetMultiPatchMsg::ReqSetMultiPatchMsg (int multiIndex, int slotNumber, const void* bytes, int byteCount, MultiTarqaBank* bankObject)
    : ComnReqMessage (REQ_SET_MULTI_PATCH), bank (multiIndex), slot (slotNumber), instrumentBank (bankObject)
{
    if (g_isMordaLine.load())
        length = copyIntoArea (mordaData, MessageArea::mordaPatch, bytes, byteCount, "ReqSetMultiPatchMsg");
    else
        length = copyIntoArea (tarqaData, MessageArea::tarqaPatch, bytes, byteCount, "ReqSetMultiPatchMsg");
}

ReqSetMicroTuning::ReqSetMicroTuning (const void* bytes, int byteCount, int tableIndex)
    : ComnReqMessage (REQ_SET_MICRO_TUNING), index (tableIndex)
{
    length = copyIntoArea (data, MessageArea::microTuning, bytes, byteCount, "ReqSetMicroTuning");
}

ReqLeaveSlienceMsg::ReqLeaveSlienceMsg()
    : ComnReqMessage (REQ_LEAVE_SLIENCE, checkResponse) {}

ReqLeaveSlienceMsg::ReqLeaveSlienceMsg (UnitBackupImage* image)
    : ComnReqMessage (REQ_LEAVE_SLIENCE, writeBackupAfterLeave (image)) {}

ReqLeaveSlienceMsg::ReqLeaveSlienceMsg (BankDatBase* bankToSave)
    : ComnReqMessage (REQ_LEAVE_SLIENCE, saveAfterLeave (bankToSave)) {}

ReqLeaveSlienceMsg::ReqLeaveSlienceMsg (std::nullptr_t)
    : ComnReqMessage (REQ_LEAVE_SLIENCE, saveAfterLeave (nullptr)) {}
