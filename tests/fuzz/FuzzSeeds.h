#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

// The seed files of the fuzz targets, made by our own writers and the test
// builders (never kept as files): valid files of every kind, and the shapes
// that broke the open paths before, marked hostile.
namespace fuzzseeds
{
    struct Seed
    {
        std::string name;
        juce::MemoryBlock bytes;
        bool hostile = false;
    };

    /** Every target that takes files, in the order the fuzz script runs them. */
    const std::vector<std::string>& fileTargets();

    /** The target that takes bytes from the instrument (ReceivedBytes.h). */
    inline const std::string receiveTarget = "recv_frame";

    /** The seeds of one target; empty for a target that has none. */
    std::vector<Seed> seedsFor (const std::string& target);

    /** The input ending each bank and backup target writes its file with. */
    juce::String fileEndingFor (const std::string& target);

    /** The ids of the long favourites lists among the seeds: 12,000 of them. */
    std::vector<uint16_t> longFavouritesIds();

    /** Writes every target's seeds into root/seeds/<target>/<name>, the
        hostile ones into root/regressions/<target>/<name>. */
    void writeAll (const juce::File& root);
}
