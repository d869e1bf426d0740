#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

/** Slot capacities and the largest patch sizes that files carry. */
namespace SlotSize
{
    constexpr int tarqaPatch = 2808;       // slot capacity of a Tarqatrone single patch
    constexpr int mordaPatch = 5140;       // slot capacity of a Mordatrone single patch
    constexpr int tarqaMulti = 128;        // Tarqatrone multi record
    constexpr int mordaMulti = 256;        // Mordatrone multi record
    constexpr int tarqaFilePatch = 2786;   // largest Tarqatrone patch a file or part buffer carries
    constexpr int mordaFilePatch = 5120;   // Mordatrone patch data without its extension
    constexpr int slotsPerBank = 128;
}

/** One slot of a bank; bytes past `length` and the bytes of an unused slot mean nothing. */
template <int capacity>
struct PatchSlot
{
    static constexpr int capacityBytes = capacity;
    uint8_t data[capacity] = {};
    int32_t length = 0;
    int32_t used = 0;
};

/** Empties the slot. Every writer sets length and used with the bytes, so a
    slot with both at 0 has not been written since it was last emptied and is
    left alone: a bank holds both lines' slots and most of a cleared bank
    stays empty, so clearing a large image touches only what was filled
    since, not megabytes of zeros. */
template <int capacity>
void clearSlot (PatchSlot<capacity>& slot) noexcept
{
    if (slot.length != 0 || slot.used != 0)
        slot = PatchSlot<capacity>();
}

template <class Slot, size_t count>
void clearSlots (Slot (&slots)[count]) noexcept
{
    for (auto& slot : slots)
        clearSlot (slot);
}

/** One slot of either line's set, whatever its capacity. */
struct SlotView
{
    uint8_t* data;
    int32_t* length;
    int32_t* used;

    bool isUsed() const noexcept { return *used != 0; }
};

template <int capacity>
SlotView viewOf (PatchSlot<capacity>& slot) noexcept
{
    return { slot.data, &slot.length, &slot.used };
}

using TarqaPatchSlot = PatchSlot<SlotSize::tarqaPatch>;
using MordaPatchSlot = PatchSlot<SlotSize::mordaPatch>;
using TarqaMultiSlot = PatchSlot<SlotSize::tarqaMulti>;
using MordaMultiSlot = PatchSlot<SlotSize::mordaMulti>;

/** The store rule of every slot: a length above the capacity is refused and
    changes nothing (false); null data or a length of 0 or less empties the
    slot and keeps its old length; else the bytes are copied and the slot used. */
template <int capacity>
bool storeInSlot (PatchSlot<capacity>& slot, const void* data, int length)
{
    if (length > capacity)
        return false;

    if (data == nullptr || length <= 0)
    {
        slot.used = 0;
        return true;
    }

    std::memmove (slot.data, data, (size_t) length);
    slot.length = length;
    slot.used = 1;
    return true;
}

/** Copies a used slot's bytes into out (when not null; it must hold the
    slot's capacity) and returns their number; 0 for an empty slot. */
template <int capacity>
int readFromSlot (const PatchSlot<capacity>& slot, void* out)
{
    if (slot.used == 0)
        return 0;

    // The arrays are public, so a length written from outside is kept within the slot.
    const auto length = std::clamp<int> (slot.length, 0, capacity);

    if (out != nullptr && length > 0)
        std::memmove (out, slot.data, (size_t) length);

    return length;
}
