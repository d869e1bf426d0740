/*
 * Feeds each input to the shared backup fuzz target with its flag false, and uses the zip mutator.
 */
#include "BackupFuzzTarget.h"
#include "ZipMutator.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return backupfuzz::runInput (data, size, false);
}

ORVEK_ZIP_MUTATOR
