// A firmware container of the Mordatrone line, read as the updater reads it.
#include "FuzzSupport.h"
#include "OpenPaths.h"
#include "firmware/FirmwareContainer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    void check (const uint8_t* data, size_t size)
    {
        DatFileMorda container;
        const auto file = fuzz::writeInput ("input.firmware", data, size);

        if (openpaths::openFirmware (container, file) != 0)
            return;

        if (! container.acceptsUnit (DatFileMorda::anyUnitName) || container.unitNames.size() < 2)
        {
            std::fprintf (stderr, "accepted a container that names no unit\n");
            std::abort();
        }

        // The serial update checks the unchanged file again before it sends it.
        if (! openpaths::recheckContainer (file))
        {
            std::fprintf (stderr, "accepted a container that the update then refused\n");
            std::abort();
        }
    }
}

// Each input is read as it is, and again with its length and byte sum set
// right, so the fuzzer also reaches the index and entry checks behind them.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    check (data, size);

    if (size < (size_t) containerHeaderBytes)
        return 0;

    std::vector<uint8_t> fixed (data, data + size);
    uint32_t sum = 0;

    for (size_t i = containerHeaderBytes; i < size; ++i)
        sum += fixed[i];

    const uint64_t dataLength = size - containerHeaderBytes;

    for (int i = 0; i < 4; ++i)
        fixed[60 + (size_t) i] = (uint8_t) (sum >> (8 * i));

    for (int i = 0; i < 8; ++i)
        fixed[64 + (size_t) i] = (uint8_t) (dataLength >> (8 * i));

    check (fixed.data(), fixed.size());
    return 0;
}
