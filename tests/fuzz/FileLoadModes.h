#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

// The input layout of fuzz_load_files, shared with the program that writes
// its seeds: byte 0 picks the path, byte 1 the stretch, the rest is the file.
namespace fileload
{
    enum class Mode : uint8_t { tarqaSingle, tarqaMulti, mordaSingle, mordaMulti, backupTarqa, backupMorda, settings };
    constexpr int modeCount = 7;

    /** Stretch bytes 0xf0-0xff add 5 to 80 MiB of zeros (past every size cap); others none. */
    inline juce::int64 stretchBytes (uint8_t stretch)
    {
        return stretch >= 0xf0 ? (juce::int64) (stretch - 0xef) * 5 * 1024 * 1024 : 0;
    }
}
