#pragma once

#include "banks/files/FavFile.h"
#include "banks/files/SettingsStore.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/UserFolders.h"
#include "banks/files/ZipHelpers.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"
#include "firmware/DatFileMorda.h"
#include "firmware/DatFileTarqa.h"
#include "firmware/FirmwareContainer.h"
#include "platform/RegularFileInputStream.h"
#include "tests/support/LineScope.h"

#include <memory>

// The calls through which the program opens each kind of outside file: the
// fuzz targets and the tests of their seeds go through these and nothing
// else, so both reach the readers with the program's own caps and checks.
namespace openpaths
{
    /** A bank pane's open of a single bank file of one line. */
    inline int openSingleBank (TarqaDat& bank, const juce::File& file, bool morda)
    {
        selectLine (morda);
        return bank.load (file.getFullPathName());
    }

    /** A bank pane's open of a multi bank file of one line. */
    inline int openMultiBank (MultiTarqaDat& bank, const juce::File& file, bool morda)
    {
        selectLine (morda);
        return bank.load (file.getFullPathName());
    }

    /** Restore's read of a backup file of one line. */
    inline bool openBackup (UnitBackupImage& image, const juce::File& file, bool morda)
    {
        selectLine (morda);
        return image.load (file.getFullPathName());
    }

    /** A Tarqatrone backup file that holds one entry, the favourites list
        of this text, stored as the program stores its entries: a favourites
        list reaches the program only inside a backup, through openBackup. */
    inline void writeFavouritesBackup (juce::OutputStream& out, const void* text, size_t size)
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (text, size, false), 0,
                          BackupFormat::favouritesEntry, juce::Time (2020, 0, 1, 0, 0));
        builder.writeToStream (out, nullptr);
    }

    /** The settings file read at start-up; the caller has written it at getSettingsFile(). */
    inline void openSettings()
    {
        resetSettings();
        loadSettings();
    }

    /** The updater's read of a firmware file (a package of the Tarqatrone line
        or a container of the Mordatrone line). */
    inline int openFirmware (DatFile& firmware, const juce::File& file)
    {
        return firmware.loadFromFile (std::make_shared<RegularFileInputStream> (file));
    }

    /** The serial update's second look at a loaded container, just before it
        sends the file: reopened and checked again. */
    inline bool recheckContainer (const juce::File& file)
    {
        auto stream = std::make_shared<RegularFileInputStream> (file);
        return ! stream->failedToOpen() && readFirmwareContainer (stream).has_value();
    }

    /** The listing of a user folder that the browser and the start-up checks make. */
    inline juce::StringArray listUserFolder (const juce::File& folder, int kind)
    {
        return getBankFilePatterns (folder.getFullPathName(), true, kind);
    }
}
