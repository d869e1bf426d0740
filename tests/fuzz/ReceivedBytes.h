#pragma once

#include "link/protocol/SysExFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The input layout of the receive target, shared with its seeds.
//
// Byte 0: bit 0 the Mordatrone line, bit 1 the serial port (else the MIDI
// ports). Byte 1: the argument byte of the requests waiting for replies. The
// rest: pieces separated by 0xFF, each arriving as one read of the serial
// port or one event of the MIDI input. A piece's first byte says what its
// other bytes are:
//   & 3 == 0  bytes as they come off the wire;
//   & 3 == 1  a payload, sent as a whole frame with its checksum right;
//   & 3 == 2  the same frame, arriving in two pieces (cut in its middle);
//   & 3 == 3  a long run: two bytes of length (little-endian), then bytes
//             repeated to that length ("A" when there are none), so small
//             inputs reach the links' frame caps.
// In a payload FE 00 stands for FE and FE 01 for FF, so a payload can hold
// any byte.
namespace receivedbytes
{
    using Bytes = std::vector<uint8_t>;

    constexpr uint8_t separator = 0xFF;
    constexpr uint8_t escape = 0xFE;

    enum Kind : uint8_t { wire = 0, frame = 1, splitFrame = 2, longRun = 3 };

    struct Input
    {
        bool mordaLine = false;
        bool serial = false;
        uint8_t argument = 0;
        std::vector<Bytes> pieces;   // as they arrive, in order
    };

    inline void addFrame (Input& input, Bytes payload, bool split)
    {
        const auto whole = SysExFrame::build (payload);

        if (! split)
        {
            input.pieces.push_back (whole);
            return;
        }

        const auto half = whole.begin() + (std::ptrdiff_t) (whole.size() / 2);
        input.pieces.emplace_back (whole.begin(), half);
        input.pieces.emplace_back (half, whole.end());
    }

    inline void addPiece (Input& input, const uint8_t* piece, size_t length)
    {
        if (length == 0)
            return;

        const auto kind = piece[0] & 3;
        const auto* bytes = piece + 1;
        auto count = length - 1;

        if (kind == wire)
        {
            if (count > 0)
                input.pieces.emplace_back (bytes, bytes + count);

            return;
        }

        if (kind == longRun)
        {
            const size_t runLength = count >= 2 ? (size_t) (bytes[0] | bytes[1] << 8) : 0;

            if (runLength == 0)
                return;

            // Doubled by copies: a byte loop here cost more than the link's handling of the run.
            Bytes run = count > 2 ? Bytes (bytes + 2, bytes + count) : Bytes { 'A' };
            run.reserve (runLength);

            while (run.size() < runLength)
                run.insert (run.end(), run.begin(), run.begin() + (std::ptrdiff_t) std::min (run.size(), runLength - run.size()));

            run.resize (runLength);
            input.pieces.push_back (std::move (run));
            return;
        }

        Bytes payload;

        for (size_t i = 0; i < count; ++i)
            payload.push_back (bytes[i] == escape && i + 1 < count ? (uint8_t) (escape | (bytes[++i] & 1)) : bytes[i]);

        addFrame (input, std::move (payload), kind == splitFrame);
    }

    inline Input decode (const uint8_t* data, size_t size)
    {
        Input input;

        if (size < 2)
            return input;

        input.mordaLine = (data[0] & 1) != 0;
        input.serial = (data[0] & 2) != 0;
        input.argument = data[1];

        for (size_t start = 2; start < size;)
        {
            const auto end = (size_t) (std::find (data + start, data + size, separator) - data);
            addPiece (input, data + start, end - start);
            start = end + 1;
        }

        return input;
    }

    /** Encoding, for the seeds: the two leading bytes, then pieces. */
    inline Bytes begin (bool mordaLine, bool serial, uint8_t argument)
    {
        return { (uint8_t) ((mordaLine ? 1 : 0) | (serial ? 2 : 0)), argument };
    }

    /** Appends a piece; the bytes of a wire piece or a long run must not hold 0xFF. */
    inline void append (Bytes& input, uint8_t kind, const Bytes& bytes)
    {
        if (input.size() > 2)
            input.push_back (separator);

        input.push_back (kind);
        const bool payload = (kind & 3) == frame || (kind & 3) == splitFrame;

        for (const auto b : bytes)
        {
            if (payload && b >= escape)
                input.push_back (escape);

            input.push_back (payload && b >= escape ? (uint8_t) (b & 1) : b);
        }
    }
}
