#include "CdcPortSource.h"

#include "platform/SysfsCdcPortSource.h"

#include <juce_core/juce_core.h>
#include <mutex>

namespace
{
const juce::String instrumentVendorId ("0a67");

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
}

std::vector<std::string> instrumentProductIds (int mode)
{
    if (mode == 1)
        return { "8f62" };

    return { "5023", "5123" };
}

std::vector<CdcPortInfo> selectInstrumentPorts (const std::vector<CdcPortInfo>& ports, int mode)
{
    const auto productIds = instrumentProductIds (mode);
    std::vector<CdcPortInfo> matches;

    for (const auto& port : ports)
    {
        if (! instrumentVendorId.equalsIgnoreCase (juce::String (port.vid)))
            continue;

        const auto knownProduct = std::any_of (productIds.begin(), productIds.end(), [&] (const std::string& id)
        {
            return juce::String (id).equalsIgnoreCase (juce::String (port.pid));
        });

        if (! knownProduct)
            continue;

        auto match = port;
        match.displayName = "MORDATRONE MRD27-" + std::to_string (matches.size() + 1);
        matches.push_back (std::move (match));
    }

    return matches;
}

std::vector<CdcPortInfo> enumerateCdcPorts (int mode)
{
    return selectInstrumentPorts (currentSource()->listUsbSerialPorts(), mode);
}

void setCdcPortSource (std::shared_ptr<const CdcPortSource> source)
{
    const std::lock_guard<std::mutex> lock (sourceLock);
    replacedSource = std::move (source);
}
