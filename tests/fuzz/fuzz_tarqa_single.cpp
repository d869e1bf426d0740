#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::singleBank (0);
    juce::MemoryInputStream in (data, size, false);
    juce::ZipFile zip (in);
    bank.readZipEntries (zip, {});

    // The same archive read as one folder of a backup.
    fuzz::singleBank (1).readZipEntries (zip, "A/");

    auto& again = fuzz::singleBank (1);
    fuzz::zipRoundTrip (bank, again);

    for (int s = 0; s < 128; ++s)
        if (! fuzz::sameSlot (bank.tarqaSlots[s], again.tarqaSlots[s]))
            fuzz::fail ("slot");

    return 0;
}
