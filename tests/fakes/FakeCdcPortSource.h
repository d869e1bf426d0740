#pragma once

#include "platform/CdcPortSource.h"

#include <mutex>

/** USB serial ports a test says are there, e.g. a pseudo-terminal's path
    claimed as 0a67:5023. Install it with setCdcPortSource. */
class FakeCdcPortSource final : public CdcPortSource
{
public:
    void setPorts (std::vector<CdcPortInfo> newPorts)
    {
        const std::lock_guard<std::mutex> l (lock);
        ports = std::move (newPorts);
    }

    std::vector<CdcPortInfo> listUsbSerialPorts() const override
    {
        const std::lock_guard<std::mutex> l (lock);
        return ports;
    }

    static CdcPortInfo port (std::string portName, std::string vid = "0a67", std::string pid = "5023")
    {
        return { portName, "MORDATRONE (" + portName + ")", std::move (vid), std::move (pid), {} };
    }

private:
    mutable std::mutex lock;
    std::vector<CdcPortInfo> ports;
};
