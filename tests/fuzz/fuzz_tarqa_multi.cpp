// A Tarqatrone multi bank file, opened as a bank pane opens it.
#include "AllocationMeter.h"
#include "FuzzSupport.h"
#include "OpenPaths.h"
#include "ZipMutator.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::multiBank (0);
    const auto file = fuzz::writeInput ("input.tarqamulti", data, size);

    // A nonzero result from the reader, run under the byte allowance for this input size, ends the
    // input before any round trip.
    if (allocationmeter::checked (fuzz::allowedBytesFor ((long long) size), "the multi bank reader",
                                  [&] { return openpaths::openMultiBank (bank, file, false); }) != 0)
        return 0;

    if (! fuzz::checksRoundTrip (data, size))
        return 0;

    auto& again = fuzz::multiBank (1);
    fuzz::zipRoundTrip (bank, again);

    // Every one of the 128 slots is compared, used or not: the multi record and both part slots
    // must match in again.
    for (int s = 0; s < 128; ++s)
        if (! fuzz::sameSlot (bank.tarqaMultiSlots[s], again.tarqaMultiSlots[s])
             || ! fuzz::sameSlot (bank.upperPart.tarqaSlots[s], again.upperPart.tarqaSlots[s])
             || ! fuzz::sameSlot (bank.lowerPart.tarqaSlots[s], again.lowerPart.tarqaSlots[s]))
            fuzz::fail ("multi");

    return 0;
}

ORVEK_ZIP_MUTATOR
