#pragma once

#include <cstdint>

/** The connected unit as its hardware-version reply describes it: what
    setConnectedDevice records and the version panel shows. Model -1 with
    both versions 0 and no presence flags means nothing is connected. */
struct HardwareVersionRecord
{
    uint16_t firmwareVersion = 0;
    int model = -1;                  // 1 to 6; -1 none
    uint16_t secondVersion = 0;
    bool firmwareVersionPresent = false;
    bool secondVersionPresent = false;
};
