// The settings file, read as the program reads it at start-up.
#include "FuzzSupport.h"
#include "OpenPaths.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The settings file lives under HOME: point it at this process's scratch folder.
    ::setenv ("HOME", fuzz::scratchFolder().getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    getSettingsFile().getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto settings = getSettingsFile();
    fuzz::writeFile (settings, data, size);
    openpaths::openSettings();
    return 0;
}
