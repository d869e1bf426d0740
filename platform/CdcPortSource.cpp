/*
 * Finds the USB serial ports with given ids. The source, which is a test's replacement or else a
 * fresh sysfs one, lists every port. selectUsbSerialPorts keeps those whose vendor id and one of
 * whose product ids match, ignoring case. The replacement is handed out as a shared_ptr, so a
 * listing in progress keeps its source alive after setCdcPortSource swaps it.
 */
#include "CdcPortSource.h"

#include "platform/SysfsCdcPortSource.h"

#include <juce_core/juce_core.h>
#include <algorithm>
#include <mutex>

namespace
{
std::mutex sourceLock;
std::shared_ptr<const CdcPortSource> replacedSource;

std::shared_ptr<const CdcPortSource> currentSource()
{
    const std::lock_guard<std::mutex> lock (sourceLock);

    if (replacedSource != nullptr)
        return replacedSource;

    // Made at every call: the environment may have moved the roots since.
    return std::make_shared<SysfsCdcPortSource>();
}

bool sameId (const std::string& a, const std::string& b)
{
    return juce::String (a).equalsIgnoreCase (juce::String (b));
}
}

std::vector<CdcPortInfo> selectUsbSerialPorts (const std::vector<CdcPortInfo>& ports, const UsbPortIds& ids)
{
    std::vector<CdcPortInfo> matches;

    for (const auto& port : ports)
    {
        const auto knownProduct = std::any_of (ids.productIds.begin(), ids.productIds.end(),
                                               [&] (const std::string& id) { return sameId (id, port.pid); });

        // e.g. vendorId "0A67" matches vid "0a67"; an empty productIds list keeps no port.
        if (sameId (ids.vendorId, port.vid) && knownProduct)
            matches.push_back (port);
    }

    return matches;
}

std::vector<CdcPortInfo> enumerateUsbSerialPorts (const UsbPortIds& ids)
{
    return selectUsbSerialPorts (currentSource()->listUsbSerialPorts(), ids);
}

void setCdcPortSource (std::shared_ptr<const CdcPortSource> source)
{
    const std::lock_guard<std::mutex> lock (sourceLock);
    replacedSource = std::move (source);
}
