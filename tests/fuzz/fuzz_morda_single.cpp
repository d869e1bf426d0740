#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::singleBank (0);
    juce::MemoryInputStream in (data, size, false);

    if (bank.readMordaBank (in) != 0)
        return 0;

    juce::MemoryOutputStream out;

    if (bank.writeMordaBank (out) != 0)
        fuzz::fail ("write");

    auto& again = fuzz::singleBank (1);
    juce::MemoryInputStream back (out.getData(), out.getDataSize(), false);

    if (again.readMordaBank (back) != 0 || again.factoryFlag != bank.factoryFlag)
        fuzz::fail ("header");

    for (int s = 0; s < 128; ++s)
        if (! fuzz::sameSlot (bank.mordaSlots[s], again.mordaSlots[s])
             || ! fuzz::sameExtension (bank.extensions[s], again.extensions[s]))
            fuzz::fail ("slot");

    return 0;
}
