// A Tarqatrone single bank file, opened as a bank pane opens it.
#include "AllocationMeter.h"
#include "FuzzSupport.h"
#include "OpenPaths.h"
#include "ZipMutator.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::singleBank (0);
    const auto file = fuzz::writeInput ("input.tarqa", data, size);

    // Refused or failing reads, meaning any nonzero result under the allowance for this size, end
    // the input here.
    if (allocationmeter::checked (fuzz::allowedBytesFor ((long long) size), "the bank reader",
                                  [&] { return openpaths::openSingleBank (bank, file, false); }) != 0)
        return 0;

    if (! fuzz::checksRoundTrip (data, size))
        return 0;

    auto& again = fuzz::singleBank (1);
    fuzz::zipRoundTrip (bank, again);

    // After fuzz::zipRoundTrip fills again, all 128 slots, empty ones included, must match the
    // bank that was read.
    for (int s = 0; s < 128; ++s)
        if (! fuzz::sameSlot (bank.tarqaSlots[s], again.tarqaSlots[s]))
            fuzz::fail ("slot");

    return 0;
}

ORVEK_ZIP_MUTATOR
