#pragma once

#include "platform/CdcPortInfo.h"

#include <memory>
#include <vector>

/** Lists the system's USB serial ports, whatever device they belong to: port
    name, friendly name, VID and PID filled, display name empty. The order is
    the order the instrument's ports are numbered in. */
class CdcPortSource
{
public:
    virtual ~CdcPortSource() = default;
    virtual std::vector<CdcPortInfo> listUsbSerialPorts() const = 0;
};

/** Product ids of the instrument's serial ports: mode 1 is update mode, every
    other mode normal operation. The vendor id is 0a67 in both. */
std::vector<std::string> instrumentProductIds (int mode);

/** Keeps the instrument's ports among the given ones, in their order: vendor
    0a67 and a product id of the mode, both compared without regard to case.
    Each gets the display name "MORDATRONE MRD27-" and its number among the
    matches, from 1. */
std::vector<CdcPortInfo> selectInstrumentPorts (const std::vector<CdcPortInfo>& ports, int mode);

/** The instrument's serial ports present now (mode as for instrumentProductIds).
    Safe on any thread. */
std::vector<CdcPortInfo> enumerateCdcPorts (int mode);

/** Replaces where enumerateCdcPorts looks (tests hand in a fake); nullptr goes
    back to the system's sysfs. */
void setCdcPortSource (std::shared_ptr<const CdcPortSource> source);
