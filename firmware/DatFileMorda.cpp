/*
 * Loads a firmware container and keeps the names of units that have item pairs, plus anyUnitName.
 * The stream is kept only when no file path is known.
 */
#include "DatFileMorda.h"

#include "FirmwareContainer.h"

void DatFileMorda::clear()
{
    DatFile::clear();
    unitNames.clear();
    stream.reset();
}

int DatFileMorda::load (std::shared_ptr<juce::InputStream> source)
{
    clear();

    const auto entries = readFirmwareContainer (source, &errorText);

    if (! entries)
        return 1;

    for (const auto& entry : *entries)
        if (! entry.itemPairs.empty())
            unitNames.insert (entry.unitName);

    if (unitNames.empty())
    {
        errorText = "The firmware file names no unit.";
        return 1;
    }

    // This name is added only after the empty check, so on its own it never makes a file valid.
    unitNames.insert (anyUnitName);

    // An empty path means the data did not come from a file stream, so the source is kept.
    if (path.isEmpty())
        stream = std::move (source);

    errorText = {};
    loaded = true;
    return 0;
}
