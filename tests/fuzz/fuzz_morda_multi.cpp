#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::multiBank (0);
    auto& again = fuzz::multiBank (1);

    if (! fuzz::mordaRoundTrip (data, size, bank, again))
        return 0;

    // Complete multis come back whole; incomplete ones are not stored.
    for (int s = 0; s < 128; ++s)
    {
        const bool complete = bank.mordaMultiSlots[s].used != 0
                           && bank.upperPart.mordaSlots[s].used != 0
                           && bank.lowerPart.mordaSlots[s].used != 0;

        if (complete)
        {
            if (! fuzz::sameSlot (bank.mordaMultiSlots[s], again.mordaMultiSlots[s])
                 || ! fuzz::sameSlot (bank.upperPart.mordaSlots[s], again.upperPart.mordaSlots[s])
                 || ! fuzz::sameSlot (bank.lowerPart.mordaSlots[s], again.lowerPart.mordaSlots[s])
                 || ! fuzz::sameExtension (bank.upperPart.extensions[s], again.upperPart.extensions[s])
                 || ! fuzz::sameExtension (bank.lowerPart.extensions[s], again.lowerPart.extensions[s]))
                fuzz::fail ("multi");
        }
        else if (again.mordaMultiSlots[s].used != 0 || again.upperPart.mordaSlots[s].used != 0
                  || again.lowerPart.mordaSlots[s].used != 0)
        {
            fuzz::fail ("incomplete multi stored");
        }
    }

    return 0;
}
