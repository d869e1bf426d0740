#pragma once

#include "tests/support/HostileFiles.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

// Shapes of files that broke the program's open paths, built in memory for
// the fuzz seeds and the tests that check those seeds (never kept as files).
namespace shapes
{
    /** A favourites list whose closing tag hides a run of opening tags behind
        a quote: <list><p></p " + <a> x levels + "></list>. A closing tag ends
        at its first '>', so the parser nests every <a>. */
    inline juce::String quotedClosingTagList (int levels)
    {
        return "<list><p></p \"" + juce::String ("<a>").repeatedString ("<a>", levels) + "\"></list>";
    }

    /** A file name that starts with an overlong UTF-8 form of NUL (C0 80),
        then 200 'A' and the ending: bytes no UTF-8 decoder may accept. */
    inline std::string overlongUtf8FileName (const char* ending = ".tarqa")
    {
        return std::string ("\xc0\x80") + std::string (200, 'A') + ending;
    }

    /** A Mordatrone bank whose every slot's index entry points at one record
        carrying an extension block of blockBytes (1,000,000 by default). */
    inline std::vector<uint8_t> sharedExtensionMordaBank (bool multi, int32_t blockBytes = 1000000)
    {
        return hostile::amplifiedMordaBank (multi, 128, blockBytes);
    }
}
