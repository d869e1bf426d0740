#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <vector>

// Shared by the programs that write seed files for the fuzz targets.
namespace seeds
{
    /** length bytes from a random sequence that seed repeats. */
    inline std::vector<uint8_t> randomBytes (int seed, int length)
    {
        juce::Random random (seed);
        std::vector<uint8_t> out ((size_t) length);

        for (auto& b : out)
            b = (uint8_t) random.nextInt (256);

        return out;
    }

    inline void save (const juce::File& folder, const char* name, const void* data, size_t size)
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithData (data, size);
    }

    inline void saveArchive (const juce::File& folder, const char* name, juce::ZipFile::Builder& builder)
    {
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        save (folder, name, out.getData(), out.getDataSize());
    }

    /** The seed folder named by the only argument; false (after printing the
        usage) when there is not exactly one. */
    inline bool rootFromArguments (int argc, char** argv, juce::File& root)
    {
        if (argc != 2)
        {
            std::fprintf (stderr, "usage: %s <seed folder>\n", argv[0]);
            return false;
        }

        root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
        return true;
    }
}
