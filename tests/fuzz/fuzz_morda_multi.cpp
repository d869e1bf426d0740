// A Mordatrone multi bank file, opened as a bank pane opens it.
#include "AllocationMeter.h"
#include "FuzzSupport.h"
#include "OpenPaths.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::multiBank (0);
    const auto file = fuzz::writeInput ("input.Mordatronemulti", data, size);

    // The reader runs inside allocationmeter::checked, with an allowance from
    // fuzz::allowedBytesFor on the input size; any nonzero result, such as a refused file, ends
    // this input before any comparison.
    if (allocationmeter::checked (fuzz::allowedBytesFor ((long long) size), "the multi bank reader",
                                  [&] { return openpaths::openMultiBank (bank, file, true); }) != 0)
        return 0;

    // Inputs for which fuzz::checksRoundTrip does not hold stop here, so only the rest go on to
    // the round trip.
    if (! fuzz::checksRoundTrip (data, size))
        return 0;

    auto& again = fuzz::multiBank (1);
    fuzz::mordaRoundTrip (bank, again);

    // Complete multis come back whole; incomplete ones are not stored.
    for (int s = 0; s < 128; ++s)
    {
        // For example, a slot whose multi record and upper part are used but whose lower part is
        // empty is incomplete, so all three of its slots in again must be unused.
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
