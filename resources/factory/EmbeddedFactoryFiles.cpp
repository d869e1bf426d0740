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
