/*
 * Compares two port records by port name, PID and VID only.
 */
#include "CdcPortInfo.h"

bool CdcPortInfo::sameDevice (const CdcPortInfo& other) const
{
    return portName == other.portName && pid == other.pid && vid == other.vid;
}
