#pragma once

#include "platform/CdcPortSource.h"
#include "platform/SystemRoots.h"

#include <string>

/** Finds USB serial ports in sysfs: every tty whose device sits below a USB
    device (one with idVendor and idProduct). Ports are listed in natural
    order of their names, so ttyACM2 comes before ttyACM10.

    Both roots are parameters so tests can hand in a tree in a temporary folder. */
class SysfsCdcPortSource final : public CdcPortSource
{
public:
    /** By default the roots of SystemRoots (/sys and /dev unless the environment moves them). */
    explicit SysfsCdcPortSource (std::string sysfsRoot = SystemRoots::sysfsRoot(),
                                 std::string deviceRoot = SystemRoots::deviceRoot());

    std::vector<CdcPortInfo> listUsbSerialPorts() const override;

private:
    std::string sysfsRoot, deviceRoot;
};
