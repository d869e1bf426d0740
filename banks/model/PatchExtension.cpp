/*
 * Deep-copies an extension block: the header words are copied as values and the extra bytes into a
 * fresh buffer, so two blocks never share bytes.
 */
#include "banks/model/PatchExtension.h"

#include <algorithm>
#include <cstring>

PatchExtension& PatchExtension::operator= (const PatchExtension& other)
{
    if (this != &other)
        copyFrom (other);

    return *this;
}

void PatchExtension::copyFrom (const PatchExtension& other)
{
    if (this == &other)
        return;

    blockLength = other.blockLength;
    word1 = other.word1;
    word2 = other.word2;

    // A source without extra bytes frees ours too; its header words have already been taken over.
    if (other.extra == nullptr)
    {
        freeExtra();
        return;
    }

    // At least one byte, so an empty block still counts as present.
    extra.reset (new uint8_t[std::max<uint32_t> (other.extraLength, 1)]);
    std::memcpy (extra.get(), other.extra.get(), other.extraLength);
    extraLength = other.extraLength;
}
