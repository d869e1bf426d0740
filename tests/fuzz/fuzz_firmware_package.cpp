// A firmware package of the Tarqatrone line, read as the updater reads it.
#include "FuzzSupport.h"
#include "OpenPaths.h"
#include "firmware/FirmwarePartTable.h"

#include <cstdio>
#include <cstdlib>

// A package may be refused with any of its codes; what is accepted must hold
// only known parts within their limits, together no larger than the input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    DatFileTarqa file;

    if (openpaths::openFirmware (file, fuzz::writeInput ("input.dat", data, size)) != 0)
        return 0;

    size_t total = 91;

    for (const auto& part : file.parts)
    {
        const auto row = findFirmwarePart (part->nameText());

        if (row < 0 || part->size == 0 || part->size > firmwarePartTable[row].maxSize
            || part->data.getSize() != part->size)
        {
            std::fprintf (stderr, "accepted a part it should have refused\n");
            std::abort();
        }

        total += FirmwarePart::headerBytes + part->size;
    }

    if (total > size || file.model < 0 || file.model > 6)
        std::abort();

    return 0;
}
