#pragma once

#include <string>

/** One of the instrument's USB serial ports as the enumeration found it.
    Copied by value: the link keeps a copy of the record it opened. */
struct CdcPortInfo
{
    std::string portName;       // device path, e.g. /dev/ttyACM0
    std::string friendlyName;   // e.g. "MORDATRONE (ttyACM0)"
    std::string vid;            // four lower-case hex digits, e.g. 0a67
    std::string pid;
    std::string displayName;    // "MORDATRONE MRD27-" and the port's number in the list

    /** The same port of the same device: port name, PID and VID equal; the
        friendly and display names do not count. */
    bool sameDevice (const CdcPortInfo& other) const;
};
