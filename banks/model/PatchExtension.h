#pragma once

#include <cstdint>
#include <memory>

/** The extension block a Mordatrone patch may carry beyond its 5120 bytes of
    patch data: a 12-byte header (block length and two opaque words) and opaque
    bytes, kept and copied unchanged. Present when `extra` is set. */
struct PatchExtension
{
    uint32_t blockLength = 0;   // whole block including its 12-byte header
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    std::unique_ptr<uint8_t[]> extra;
    uint32_t extraLength = 0;   // blockLength - 12 when present

    PatchExtension() = default;
    PatchExtension (const PatchExtension& other) { *this = other; }
    PatchExtension& operator= (const PatchExtension& other);
    PatchExtension (PatchExtension&&) noexcept = default;
    PatchExtension& operator= (PatchExtension&&) noexcept = default;

    bool isPresent() const noexcept { return extra != nullptr; }

    /** Frees the extra bytes; the header words stay as they were. */
    void freeExtra() noexcept { extra.reset(); extraLength = 0; }

    /** Deep copy of another block (header words and extra bytes). */
    void copyFrom (const PatchExtension& other);
};
