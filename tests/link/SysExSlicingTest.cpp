/*
 * Checks the two halves of slicing. SysExSlicing cuts a payload into slice sizes and builds slice
 * payloads, each headed 22, 0, index, count, and builds nothing when more than 255 slices would be
 * needed. SliceReassembly.accept joins incoming slices into one buffer and answers stored,
 * complete or dropped. It checks index, count and length against the slice size and its
 * capacityBytes. A dropped slice leaves the payload in progress as it was.
 */
#include "link/protocol/SysExSlicing.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Outcome = SliceReassembly::Outcome;
}

// The sizes must add up to the payload length. Only the last slice may be short, so an empty
// payload yields no slices.
struct SliceCase { std::size_t payload; int sliceSize; std::vector<std::size_t> expected; };

class SliceSizes : public ::testing::TestWithParam<SliceCase> {};

TEST_P (SliceSizes, CoverPayloadExactly)
{
    EXPECT_EQ (SysExSlicing::sliceSizes (GetParam().payload, GetParam().sliceSize), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Boundaries, SliceSizes, ::testing::Values (
    SliceCase { 0, 128, {} },
    SliceCase { 128, 128, { 128 } },
    SliceCase { 129, 128, { 128, 1 } },
    SliceCase { 256, 128, { 128, 128 } },
    SliceCase { 257, 128, { 128, 128, 1 } },
    SliceCase { 8192, 8192, { 8192 } },
    SliceCase { 8193, 8192, { 8192, 1 } },
    SliceCase { 5232, 8192, { 5232 } }));

TEST (SysExSlicing, SlicesCarryIndexCountAndTheWholePayload)
{
    Bytes payload (257);
    std::iota (payload.begin(), payload.end(), uint8_t (0));
    payload[0] = 6;
    payload[1] = 0;

    const auto slices = SysExSlicing::makeSlicePayloads (payload.data(), payload.size(), 128);
    ASSERT_EQ (slices.size(), 3u);

    Bytes joined;
    for (std::size_t i = 0; i < slices.size(); ++i)
    {
        // The 4-byte headers number the slices 0, 1, 2 of 3. The bytes after the headers rejoin
        // into the whole payload, including its own code and zero bytes.
        EXPECT_EQ (Bytes (slices[i].begin(), slices[i].begin() + 4), Bytes ({ 22, 0, uint8_t (i), 3 }));
        joined.insert (joined.end(), slices[i].begin() + 4, slices[i].end());
    }
    EXPECT_EQ (joined, payload);
}

TEST (SysExSlicing, RefusesAPayloadWhoseCountWouldWrap)
{
    // 255 × 128 = 32640 bytes fills exactly 255 slices. One more byte would need a 256th slice, so
    // the function returns no slices at all.
    const Bytes fits (255 * 128, 1);
    const Bytes tooLong (255 * 128 + 1, 1);
    EXPECT_EQ (SysExSlicing::makeSlicePayloads (fits.data(), fits.size(), 128).size(), 255u);
    EXPECT_TRUE (SysExSlicing::makeSlicePayloads (tooLong.data(), tooLong.size(), 128).empty());
}

class Reassembly : public ::testing::Test
{
protected:
    // fill marks each slice's bytes, so tests can see where each slice landed in the joined data.
    // The slice size is 128 throughout.
    Outcome feed (int index, int count, std::size_t length, uint8_t fill = 0x33)
    {
        const Bytes bytes (length, fill);
        return reassembly.accept (index, count, bytes.data(), bytes.size(), 128);
    }

    SliceReassembly reassembly;
};

TEST_F (Reassembly, JoinsSlicesInOrder)
{
    EXPECT_EQ (feed (0, 3, 128, 1), Outcome::stored);
    EXPECT_EQ (feed (1, 3, 128, 2), Outcome::stored);
    EXPECT_EQ (feed (2, 3, 5, 3), Outcome::complete);
    // 128 + 128 + 5 = 261 bytes. Offset 128 is the first byte of the second slice, and offset 260
    // is the last.
    ASSERT_EQ (reassembly.size(), 261u);
    EXPECT_EQ (reassembly.data()[0], 1);
    EXPECT_EQ (reassembly.data()[128], 2);
    EXPECT_EQ (reassembly.data()[260], 3);
}

TEST_F (Reassembly, DropsASliceWhoseEarlierSliceIsMissingAndRestartsAtZero)
{
    EXPECT_EQ (feed (0, 3, 128), Outcome::stored);
    // Slice 2 without slice 1 is dropped. A later slice 0 starts a new payload, 128 + 1 = 129
    // bytes.
    EXPECT_EQ (feed (2, 3, 10), Outcome::dropped);
    EXPECT_EQ (feed (0, 2, 128, 7), Outcome::stored);   // a new payload
    EXPECT_EQ (feed (1, 2, 1, 8), Outcome::complete);
    EXPECT_EQ (reassembly.size(), 129u);
}

// The queue gives the buffer back when the link goes idle; a payload still
// being joined (the unit sends on its own) must come through whole.
TEST_F (Reassembly, ReleasingTheBufferKeepsAHalfJoinedPayloadAndFreesAWholeOne)
{
    EXPECT_EQ (feed (0, 2, 128, 1), Outcome::stored);
    // Released mid-payload, the 128 bytes already joined stay. Slice 1 then completes 131 bytes.
    reassembly.releaseBuffer();
    EXPECT_EQ (feed (1, 2, 3, 2), Outcome::complete);
    ASSERT_EQ (reassembly.size(), 131u);
    EXPECT_EQ (reassembly.data()[0], 1);
    EXPECT_EQ (reassembly.data()[130], 2);

    reassembly.releaseBuffer();
    EXPECT_EQ (reassembly.size(), 0u);
    EXPECT_EQ (feed (0, 1, 7, 9), Outcome::complete);
    EXPECT_EQ (reassembly.data()[6], 9);
}

// Every value in a slice comes from the peer.
struct HostileSlice { const char* name; int index; int count; std::size_t length; };

class HostileSlices : public Reassembly, public ::testing::WithParamInterface<HostileSlice> {};

// Each bad slice is dropped, the 128 bytes of slice 0 stay, and slice 1 is still taken afterwards.
TEST_P (HostileSlices, AreDroppedWithoutTouchingTheBuffer)
{
    ASSERT_EQ (feed (0, 4, 128), Outcome::stored);
    const auto& slice = GetParam();
    EXPECT_EQ (feed (slice.index, slice.count, slice.length), Outcome::dropped) << slice.name;
    EXPECT_EQ (reassembly.size(), 128u);
    EXPECT_EQ (feed (1, 4, 128), Outcome::stored) << "the payload in progress goes on";
}

// The count is fixed by slice 0. Only the last slice may be shorter than 128 bytes, and none may
// be longer.
INSTANTIATE_TEST_SUITE_P (Hardening, HostileSlices, ::testing::Values (
    HostileSlice { "count 0", 1, 0, 128 },
    HostileSlice { "index equal to count", 4, 4, 10 },
    HostileSlice { "index above count", 9, 4, 10 },
    HostileSlice { "longer than a slice", 1, 4, 129 },
    HostileSlice { "short slice before the last", 1, 4, 100 },
    HostileSlice { "count changed mid-payload", 1, 5, 128 },
    HostileSlice { "negative index", -1, 4, 128 }));

TEST (SliceReassemblyLimits, EndPastTheBufferIsDropped)
{
    SliceReassembly reassembly;
    const Bytes slice (16384, 1);
    // 255 slices of 16384 bytes would end far past 2 MB.
    EXPECT_EQ (reassembly.accept (0, 255, slice.data(), slice.size(), 16384), Outcome::stored);
    for (int i = 1; i < 255; ++i)
    {
        const auto outcome = reassembly.accept (i, 255, slice.data(), slice.size(), 16384);
        // The loop expects a drop at the first slice whose end, (i + 1) × 16384, would pass
        // capacityBytes, and stops there.
        if (static_cast<std::size_t> (i + 1) * 16384 > SliceReassembly::capacityBytes)
        {
            EXPECT_EQ (outcome, Outcome::dropped) << i;
            break;
        }
        EXPECT_EQ (outcome, Outcome::stored) << i;
    }
    EXPECT_LE (reassembly.size(), SliceReassembly::capacityBytes);
}

TEST (SliceReassemblyLimits, AWholePayloadTakesNoFurtherSlicesUntilSliceZero)
{
    SliceReassembly reassembly;
    const Bytes slice (128, 1);
    ASSERT_EQ (reassembly.accept (0, 2, slice.data(), 128, 128), Outcome::stored);
    ASSERT_EQ (reassembly.accept (1, 2, slice.data(), 10, 128), Outcome::complete);
    // Once a payload is complete, a repeated slice 1 is dropped, and the size stays at 128 + 10 =
    // 138.
    EXPECT_EQ (reassembly.accept (1, 2, slice.data(), 10, 128), Outcome::dropped);
    EXPECT_EQ (reassembly.size(), 138u);
}
