/*
 * Finds the two roots from the environment at every call, falling back to the system's roots;
 * trailing slashes are stripped so joined paths get no double slash.
 */
#include "SystemRoots.h"

#include <cstdlib>

namespace
{
std::string rootFromEnvironment (const char* variable, const char* systemRoot)
{
    const char* value = std::getenv (variable);

    if (value == nullptr || *value == '\0')
        return systemRoot;

    std::string root (value);

    // "/tmp/sim//" becomes "/tmp/sim"; a lone "/" is kept.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();

    return root;
}
}

namespace SystemRoots
{
std::string sysfsRoot()   { return rootFromEnvironment ("ORVEK_SYSFS_ROOT", "/sys"); }
std::string deviceRoot()  { return rootFromEnvironment ("ORVEK_DEV_ROOT", "/dev"); }

bool isSysfsRootMoved()
{
    return sysfsRoot() != "/sys";
}
}
