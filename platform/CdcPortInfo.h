#pragma once

#include <string>

/** One USB serial port as the enumeration found it. Copied by value: the
    link keeps a copy of the record it opened. */
struct CdcPortInfo
{
    std::string portName;       // device path, e.g. /dev/ttyACM0
    std::string friendlyName;   // the device's product name and the port, e.g. "Arduino Uno (ttyACM5)"
    std::string vid;            // four lower-case hex digits, e.g. 0a67
    std::string pid;
    std::string displayName;    // the name the caller shows it by; empty as listed

    /** The same port of the same device: port name, PID and VID equal; the
        friendly and display names do not count. */
    bool sameDevice (const CdcPortInfo& other) const;
};
