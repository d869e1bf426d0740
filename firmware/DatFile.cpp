/*
 * Shared load entry for firmware files. It records the source file's path and turns an unopened or
 * missing stream into result 1 with a user message. Any other stream goes to the subclass's load.
 */
#include "DatFile.h"

#include "platform/RegularFileInputStream.h"

void DatFile::clear()
{
    loaded = false;
}

int DatFile::loadFromFile (std::shared_ptr<juce::InputStream> stream)
{
    // Both fields are cleared first, so a stream that is not a file stream leaves path empty.
    path = {};
    errorText = {};

    if (stream == nullptr)
    {
        clear();
        errorText = "The file could not be opened.";
        return 1;
    }

    if (auto* fileStream = dynamic_cast<juce::FileInputStream*> (stream.get()))
    {
        // The path is taken before the open check, so a failed open still records which file it
        // was.
        path = fileStream->getFile().getFullPathName();

        if (fileStream->failedToOpen())
        {
            clear();
            errorText = "The file could not be opened.";
            return 1;
        }
    }
    else if (auto* regularFile = dynamic_cast<RegularFileInputStream*> (stream.get()))
    {
        path = regularFile->getFile().getFullPathName();

        if (regularFile->failedToOpen())
        {
            clear();
            errorText = regularFile->isNotRegularFile() ? "The file is not a regular file (it may be a pipe or a device)."
                                                        : "The file could not be opened.";
            return 1;
        }
    }

    // Both the result and errorText now come from the subclass's load.
    return load (std::move (stream));
}
