#pragma once

#include "platform/CdcPortSource.h"

#include <string>

/** Finds USB serial ports in sysfs: every tty whose device sits below a USB
    device (one with idVendor and idProduct). Ports are listed in natural
    order of their names, so ttyACM2 comes before ttyACM10.

    Both roots are parameters so tests can hand in a tree in a temporary folder. */
class SysfsCdcPortSource final : public CdcPortSource
{
public:
    explicit SysfsCdcPortSource (std::string sysfsRoot = "/sys", std::string deviceRoot = "/dev");

    std::vector<CdcPortInfo> listUsbSerialPorts() const override;

private:
    std::string sysfsRoot, deviceRoot;
};
