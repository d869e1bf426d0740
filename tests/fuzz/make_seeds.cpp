// Writes the seed files of the fuzz targets: one folder per target under the
// folder given as the only argument.
#include "FuzzSeeds.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }

    fuzzseeds::writeAll (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    return 0;
}
