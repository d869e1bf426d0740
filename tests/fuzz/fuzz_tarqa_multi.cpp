#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::multiBank (0);
    juce::MemoryInputStream in (data, size, false);
    juce::ZipFile zip (in);
    bank.readZipEntries (zip, {});

    auto& again = fuzz::multiBank (1);
    fuzz::zipRoundTrip (bank, again);

    for (int s = 0; s < 128; ++s)
        if (! fuzz::sameSlot (bank.tarqaMultiSlots[s], again.tarqaMultiSlots[s])
             || ! fuzz::sameSlot (bank.upperPart.tarqaSlots[s], again.upperPart.tarqaSlots[s])
             || ! fuzz::sameSlot (bank.lowerPart.tarqaSlots[s], again.lowerPart.tarqaSlots[s]))
            fuzz::fail ("multi");

    return 0;
}
