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

    /** The favourites list as a backup's reader takes it: the text of the
        favourites entry of the archive (with its cap and UTF-8 check), then
        the list's parse. The text is stored as that entry of an archive in
        memory first. */
    inline bool openFavourites (FavFile& favourites, const void* data, size_t size)
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (data, size, false), 0,
                          BackupFormat::favouritesEntry, juce::Time (2020, 0, 1, 0, 0));
        juce::MemoryOutputStream archive (size + 1024);
        builder.writeToStream (archive, nullptr);

        juce::MemoryInputStream in (archive.getData(), archive.getDataSize(), false);
        juce::ZipFile zip (in);
        const auto text = readZipTextEntry ({}, BackupFormat::favouritesEntry, zip, BackupFormat::maxFavouritesBytes);
        return favourites.loadFromXml (text);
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
        return firmware.loadFromFile (std::make_shared<juce::FileInputStream> (file));
    }

    /** The listing of a user folder that the browser and the start-up checks make. */
    inline juce::StringArray listUserFolder (const juce::File& folder, int kind)
    {
        return getBankFilePatterns (folder.getFullPathName(), true, kind);
    }
}
