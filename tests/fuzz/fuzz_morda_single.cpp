/*
 * A Mordatrone single bank file is read and round-tripped, and each of the 128 slots and its
 * extension must match.
 */
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::singleBank (0);
    auto& again = fuzz::singleBank (1);

    if (! fuzz::mordaRoundTrip (data, size, bank, again))
        return 0;

    for (int s = 0; s < 128; ++s)
        if (! fuzz::sameSlot (bank.mordaSlots[s], again.mordaSlots[s])
             || ! fuzz::sameExtension (bank.extensions[s], again.extensions[s]))
            fuzz::fail ("slot");

    return 0;
}
