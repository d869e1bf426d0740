/*
 * Checks that CdcFrameCutter, fed a byte stream one read at a time, hands each complete
 * start-to-end frame to its callback in order and holds only an unfinished one. The table cases
 * cover frames split across reads, bytes outside any frame, frames cut off by a new start and the
 * length limit. A separate test checks that the held bytes stay bounded when a frame never ends.
 */
#include "link/transport/CdcFrameCutter.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<uint8_t>;

// Six header bytes, then textBytes of fill, then 0xF7, so frame (4) is 6 + 4 + 1 = 11 bytes.
Bytes frame (std::size_t textBytes, uint8_t fill = 'A')
{
    const Bytes header { 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F };
    Bytes bytes (header.size() + textBytes + 1, fill);
    std::copy (header.begin(), header.end(), bytes.begin());
    bytes.back() = 0xF7;
    return bytes;
}

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

// Each case lists the reads appended in order, the frames expected from them and the number of
// bytes still held afterwards.
struct CutCase
{
    const char* name;
    std::vector<Bytes> reads;
    std::vector<Bytes> expected;
    std::size_t pendingAfter;
};

std::ostream& operator<< (std::ostream& os, const CutCase& c) { return os << c.name; }

class CdcFrameCutting : public ::testing::TestWithParam<CutCase> {};
}

TEST_P (CdcFrameCutting, DeliversCompleteFramesInOrder)
{
    CdcFrameCutter cutter;
    std::vector<Bytes> frames;

    for (const auto& read : GetParam().reads)
        cutter.append (read.data(), read.size(), [&] (const uint8_t* f, std::size_t n) { frames.emplace_back (f, f + n); });

    EXPECT_EQ (frames, GetParam().expected);
    EXPECT_EQ (cutter.getPendingBytes(), GetParam().pendingAfter);
}

// Frames of 11, 15 and 8 bytes, with fills a, b and c.
const Bytes a = frame (4, 'a'), b = frame (8, 'b'), c = frame (1, 'c');

// In AHeldFrameCutOffByALaterReadsStartLetsThatFrameThrough, the first 7 bytes of a are held and
// the 0x41 extends them. Then b's start drops them and b is delivered, and the first 2 bytes of c
// remain held.
INSTANTIATE_TEST_SUITE_P (Streams, CdcFrameCutting, ::testing::Values (
    CutCase { "TwoFramesInOneReadTheFirstBegunEarlier",
              { Bytes (a.begin(), a.begin() + 3), join ({ Bytes (a.begin() + 3, a.end()), b }) }, { a, b }, 0 },
    CutCase { "BytesBeforeTheFirstStartAreDropped", { join ({ { 0x0D, 0x0A, 0xF7, 0x41 }, c }) }, { c }, 0 },
    CutCase { "AStreamWithoutStartIsDroppedWhole", { { 0x41, 0x42, 0xF7, 0x00 } }, {}, 0 },
    CutCase { "AnUnfinishedFrameIsHeldFromItsStart",
              { join ({ { 0x41 }, Bytes (b.begin(), b.end() - 1) }) }, {}, b.size() - 1 },
    CutCase { "AnUnfinishedFrameIsCompletedByLaterReads",
              { { 0x41, 0xF0 }, Bytes (b.begin() + 1, b.begin() + 5), Bytes (b.begin() + 5, b.end()) }, { b }, 0 },
    CutCase { "ForeignFramesAreCutAlike", { { 0xF0, 0x43, 0x10, 0xF7 } }, { { 0xF0, 0x43, 0x10, 0xF7 } }, 0 },
    CutCase { "AFrameCutOffByAStartLetsTheNextOneThrough",
              { join ({ Bytes (a.begin(), a.begin() + 7), b }) }, { b }, 0 },
    CutCase { "AHeldFrameCutOffByALaterReadsStartLetsThatFrameThrough",
              { Bytes (a.begin(), a.begin() + 7), join ({ { 0x41 }, b, Bytes (c.begin(), c.begin() + 2) }) }, { b }, 2 },
    CutCase { "AHeldFrameEndsInALaterReadThatAlsoHoldsWholeFrames",
              { Bytes (a.begin(), a.begin() + 2), join ({ Bytes (a.begin() + 2, a.end()), b, c }) }, { a, b, c }, 0 },
    CutCase { "TheLongestFrameIsKept", { frame (CdcFrameCutter::maxTextBytes) }, { frame (CdcFrameCutter::maxTextBytes) }, 0 },
    CutCase { "ALongerFrameIsDropped", { frame (CdcFrameCutter::maxTextBytes + 1), c }, { c }, 0 }));

TEST (CdcFrameCutter, AFrameThatNeverEndsStaysBoundedAndTheNextOneArrives)
{
    CdcFrameCutter cutter;
    std::vector<Bytes> frames;
    const auto collect = [&] (const uint8_t* f, std::size_t n) { frames.emplace_back (f, f + n); };

    const Bytes start { 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F };
    cutter.append (start.data(), start.size(), collect);

    // Ten reads of 40960 bytes, 409600 in all, follow a bare start. The held bytes must stay
    // within maxFrameBytes after each read, and b must still arrive whole with nothing left held.
    const Bytes noise (40960, 'x');
    for (int i = 0; i < 10; ++i)
    {
        cutter.append (noise.data(), noise.size(), collect);
        EXPECT_LE (cutter.getPendingBytes(), CdcFrameCutter::maxFrameBytes);
    }

    cutter.append (b.data(), b.size(), collect);
    EXPECT_EQ (frames, std::vector<Bytes> { b });
    EXPECT_EQ (cutter.getPendingBytes(), 0u);
}
