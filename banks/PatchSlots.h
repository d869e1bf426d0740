#pragma once

#include <cstdint>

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

using TarqaPatchSlot = PatchSlot<SlotSize::tarqaPatch>;
using MordaPatchSlot = PatchSlot<SlotSize::mordaPatch>;
using TarqaMultiSlot = PatchSlot<SlotSize::tarqaMulti>;
using MordaMultiSlot = PatchSlot<SlotSize::mordaMulti>;
