#pragma once

#include "DatFile.h"
#include "FirmwarePart.h"

#include <memory>
#include <vector>

/** Results of readFirmwarePackage. */
enum PackageResult
{
    packageOk = 0,
    packageUnknownPart = -1,    // a part name that is not in firmwarePartTable
    packageTooLarge = -2,       // a part larger than its table row allows
    packageOutOfMemory = -12,   // also a file beyond maxPackageBytes
    packageMalformed = -22
};

/** A package may hold several large parts, but nothing needs more than this. */
constexpr juce::int64 maxPackageBytes = 256 * 1024 * 1024;

/** A firmware package of the Tarqatrone line ("dat" files): a 91-byte
    header that starts with "K9Pack" and names the unit model, then parts,
    each a 44-byte header and its data, up to the end of the file. */
class DatFileTarqa : public DatFile
{
public:
    void clear() override;
    int load (std::shared_ptr<juce::InputStream> stream) override;

    /** The parts in file order. */
    std::vector<std::unique_ptr<FirmwarePart>> parts;

    /** -1 after clear, else 0 (no model named) or 1..6. */
    int model = -1;
};

/** Reads a package from the stream's current position into parts (appended
    in file order) and, when model is given, stores the model the header
    names. Returns a PackageResult. A part's declared size is checked against
    its table row and against what the stream still holds before anything is
    allocated. On failure the parts read so far stay in parts, and errorText
    (when given) says what was wrong. */
int readFirmwarePackage (std::vector<std::unique_ptr<FirmwarePart>>& parts, juce::InputStream& stream,
                         int* model, juce::String* errorText = nullptr);

/** The model that header bytes 6..8 name, 0 when they name none. */
int modelFromPackageTail (const juce::uint8* tail);

/** The model a package's file name names: "PV" in the name gives 1, else
    "BV" gives 2, else 0. Folder names do not count. */
int modelFromFileName (const juce::String& path);
