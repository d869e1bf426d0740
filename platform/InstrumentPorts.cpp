/*
 * Fixes the instrument's USB ids for each mode and numbers the matched serial ports for display,
 * around the generic selection and enumeration.
 */
#include "platform/InstrumentPorts.h"

#include <string>

namespace
{
std::vector<CdcPortInfo> withDisplayNames (std::vector<CdcPortInfo> ports)
{
    for (size_t i = 0; i < ports.size(); ++i)
        ports[i].displayName = "MORDATRONE MRD27-" + std::to_string (i + 1);

    return ports;
}
}

UsbPortIds instrumentPortIds (int mode)
{
    if (mode == 1)
        return { "0a67", { "8f62" } };

    return { "0a67", { "5023", "5123" } };
}

UsbDeviceIds instrumentUpdateDeviceIds()
{
    return { 0x0a67, 0x8e00 };
}

std::vector<CdcPortInfo> selectInstrumentPorts (const std::vector<CdcPortInfo>& ports, int mode)
{
    return withDisplayNames (selectUsbSerialPorts (ports, instrumentPortIds (mode)));
}

std::vector<CdcPortInfo> enumerateCdcPorts (int mode)
{
    return withDisplayNames (enumerateUsbSerialPorts (instrumentPortIds (mode)));
}
