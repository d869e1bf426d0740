#pragma once

#include "platform/CdcPortSource.h"
#include "platform/UsbBulkDevice.h"

#include <vector>

/** The instrument's USB serial ports: the ids its ports carry and the names
    the program shows them by. Mode 1 is update mode, every other mode normal
    operation. */

/** Vendor 0a67; product 8f62 in update mode, 5023 or 5123 otherwise. */
UsbPortIds instrumentPortIds (int mode);

/** The Tarqatrone in firmware-update mode, a vendor USB device with bulk
    pipes: vendor 0a67, product 8e00. */
UsbDeviceIds instrumentUpdateDeviceIds();

/** Keeps the instrument's ports among the given ones, in their order. Each
    gets the display name "MORDATRONE MRD27-" and its number among the
    matches, from 1. */
std::vector<CdcPortInfo> selectInstrumentPorts (const std::vector<CdcPortInfo>& ports, int mode);

/** The instrument's serial ports present now. Safe on any thread. */
std::vector<CdcPortInfo> enumerateCdcPorts (int mode);
