#pragma once

#include <string>

/** Where the platform layer looks for devices. The environment can move both
    roots, so the program can be pointed at a simulated unit: ORVEK_SYSFS_ROOT
    replaces /sys (the tree the serial ports and device changes are read from)
    and ORVEK_DEV_ROOT replaces /dev (where the ports' nodes are opened). An
    unset or empty variable leaves the system's root. Read at every call. */
namespace SystemRoots
{
std::string sysfsRoot();
std::string deviceRoot();

/** True when ORVEK_SYSFS_ROOT moves the sysfs root away from the system's:
    the system's own device notices then say nothing about that tree. */
bool isSysfsRootMoved();
}
