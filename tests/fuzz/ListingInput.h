#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The input layout of the folder-listing target, shared with its seeds: byte
// 0 picks the kind of bank file listed (and, with bit 4, puts every second
// name into a sub-folder); the rest are file names as raw bytes, each ended
// by a zero byte.
namespace listinginput
{
    constexpr int maxNameBytes = 255;   // longest name a Linux file system takes
    constexpr int maxNames = 16;   // each name is a file made and removed per input

    struct Listing
    {
        int kind = 0;
        bool useSubFolder = false;
        std::vector<std::string> names;
    };

    /** The names are made into names a file system takes: '/' becomes '_',
        "." and ".." and empty names are dropped, long ones are cut. */
    inline Listing decode (const uint8_t* data, size_t size)
    {
        Listing listing;

        if (size == 0)
            return listing;

        listing.kind = data[0] & 0x0f;
        listing.useSubFolder = (data[0] & 0x10) != 0;
        std::string name;

        const auto finish = [&listing, &name]
        {
            if (! name.empty() && name != "." && name != ".." && (int) listing.names.size() < maxNames)
                listing.names.push_back (name.substr (0, (size_t) maxNameBytes));

            name.clear();
        };

        for (size_t i = 1; i < size; ++i)
        {
            if (data[i] == 0)
                finish();
            else
                name.push_back (data[i] == '/' ? '_' : (char) data[i]);
        }

        finish();
        return listing;
    }

    inline std::vector<uint8_t> encode (int kind, bool useSubFolder, const std::vector<std::string>& names)
    {
        std::vector<uint8_t> out { (uint8_t) ((kind & 0x0f) | (useSubFolder ? 0x10 : 0)) };

        for (const auto& name : names)
        {
            out.insert (out.end(), name.begin(), name.end());
            out.push_back (0);
        }

        return out;
    }
}
