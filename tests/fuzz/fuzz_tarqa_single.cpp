#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& bank = fuzz::singleBank (0);
    juce::MemoryInputStream in (data, size, false);
    juce::ZipFile zip (in);
    bank.readZipEntries (zip, {});

    // The same archive read as one folder of a backup.
    fuzz::singleBank (1).readZipEntries (zip, "A/");

    juce::ZipFile::Builder builder;
    bank.addZipEntries (builder, {});
    juce::MemoryOutputStream out;

    if (! builder.writeToStream (out, nullptr))
        fuzz::fail ("write");

    auto& again = fuzz::singleBank (1);
    juce::MemoryInputStream back (out.getData(), out.getDataSize(), false);
    juce::ZipFile written (back);
    again.readZipEntries (written, {});

    for (int s = 0; s < 128; ++s)
        if (! fuzz::sameSlot (bank.tarqaSlots[s], again.tarqaSlots[s]))
            fuzz::fail ("slot");

    return 0;
}
