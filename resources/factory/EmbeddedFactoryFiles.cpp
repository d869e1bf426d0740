#include "banks/model/ConstantTables.h"

#include <OrvekFactoryData.h>

// Called while the factory tables are built during static initialisation; the
// resource lists it reads are constant data, ready before any code runs.
const void* findEmbeddedFactoryFile (const juce::String& fileName, int& size)
{
    for (int i = 0; i < OrvekFactoryData::namedResourceListSize; ++i)
        if (fileName == OrvekFactoryData::originalFilenames[i])
            return OrvekFactoryData::getNamedResource (OrvekFactoryData::namedResourceList[i], size);

    size = 0;
    return nullptr;
}

const char* findEmbeddedFactoryDigest (const juce::String& fileName)
{
    struct Digest { const char* fileName; const char* md5; };

    // Written by the generator from the bytes embedded above.
    static constexpr Digest digests[] {
#include "FactoryDigests.inc"
    };

    for (const auto& digest : digests)
        if (fileName == digest.fileName)
            return digest.md5;

    return nullptr;
}
