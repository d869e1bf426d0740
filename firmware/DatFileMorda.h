#pragma once

#include "DatFile.h"

#include <set>
#include <string>

/** A firmware container of the Mordatrone line ("firmware" and "system"
    files). It is checked, never unpacked: the update sends the whole file
    to the unit, which unpacks it. */
class DatFileMorda : public DatFile
{
public:
    /** The name every loaded container accepts, whatever units it names. */
    static constexpr const char* anyUnitName = "MordaTrone";

    void clear() override;

    /** 0 when the container passed its checks and names at least one unit, 1 otherwise. */
    int load (std::shared_ptr<juce::InputStream> stream) override;

    /** True when a unit reporting this name may take the container; names
        are compared byte for byte. */
    bool acceptsUnit (const std::string& name) const     { return unitNames.count (name) > 0; }

    /** The unit names this container is accepted for. */
    std::set<std::string> unitNames;

    /** Kept only when the container came from a stream that is not a file
        (path is then empty); otherwise the update reopens the file. */
    std::shared_ptr<juce::InputStream> stream;
};
