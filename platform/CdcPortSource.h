#pragma once

#include "platform/CdcPortInfo.h"

#include <memory>
#include <string>
#include <vector>

/** Lists the system's USB serial ports, whatever device they belong to: port
    name, friendly name, VID and PID filled, display name empty. The order is
    the order the caller's ports are numbered in. */
class CdcPortSource
{
public:
    virtual ~CdcPortSource() = default;
    virtual std::vector<CdcPortInfo> listUsbSerialPorts() const = 0;
};

/** The USB ids a caller looks for: one vendor id and its product ids, as hex
    digits (compared without regard to case). */
struct UsbPortIds
{
    std::string vendorId;
    std::vector<std::string> productIds;
};

/** Keeps the ports whose vendor and product ids are among ids, in their order. */
std::vector<CdcPortInfo> selectUsbSerialPorts (const std::vector<CdcPortInfo>& ports, const UsbPortIds& ids);

/** The USB serial ports with those ids present now. Safe on any thread. */
std::vector<CdcPortInfo> enumerateUsbSerialPorts (const UsbPortIds& ids);

/** Replaces where enumerateUsbSerialPorts looks (tests hand in a fake);
    nullptr goes back to the system's sysfs. */
void setCdcPortSource (std::shared_ptr<const CdcPortSource> source);
