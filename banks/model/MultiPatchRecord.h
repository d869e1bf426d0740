#pragma once

#include "banks/model/PatchExtension.h"
#include "banks/model/PatchSlots.h"
#include "banks/state/LinePolicy.h"

/** One multi with both of its part patches, as one value for the clipboard,
    copy jobs, transfers and the multi edits. Only the current line's fields
    are filled. The part buffers are slot-sized so no stored patch can overrun them. */
struct MultiPatchRecord
{
    uint8_t tarqaUpper[SlotSize::tarqaPatch] = {};
    uint8_t tarqaLower[SlotSize::tarqaPatch] = {};
    uint8_t mordaUpper[SlotSize::mordaPatch] = {};
    uint8_t mordaLower[SlotSize::mordaPatch] = {};
    int32_t upperLength = 0;
    int32_t lowerLength = 0;
    PatchExtension upperExtension;
    PatchExtension lowerExtension;
    uint8_t tarqaMulti[SlotSize::tarqaMulti] = {};
    uint8_t mordaMulti[SlotSize::mordaMulti] = {};
    int32_t multiLength = 0;

    /** The line's buffers of the three pieces. */
    uint8_t* upperBytes (const LinePolicy& line)             { return pickOf (line, tarqaUpper, mordaUpper); }
    uint8_t* lowerBytes (const LinePolicy& line)             { return pickOf (line, tarqaLower, mordaLower); }
    uint8_t* multiBytes (const LinePolicy& line)             { return pickOf (line, tarqaMulti, mordaMulti); }
    const uint8_t* upperBytes (const LinePolicy& line) const { return pickOf (line, tarqaUpper, mordaUpper); }
    const uint8_t* lowerBytes (const LinePolicy& line) const { return pickOf (line, tarqaLower, mordaLower); }
    const uint8_t* multiBytes (const LinePolicy& line) const { return pickOf (line, tarqaMulti, mordaMulti); }

private:
    template <class Byte>
    static Byte* pickOf (const LinePolicy& line, Byte* tarqa, Byte* morda)
    {
        Byte* const perLine[2] { tarqa, morda };
        return line.pick (perLine);
    }
};
