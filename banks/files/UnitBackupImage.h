#pragma once

#include "banks/files/BankFileSupport.h"
#include "banks/files/FavFile.h"
#include "banks/files/MordaBankImage.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <cstdint>
#include <vector>

/** One micro-tuning table of the instrument; its bytes are opaque here. */
struct MicroTuningRecord
{
    static constexpr int capacityBytes = 1024;

    uint8_t data[capacityBytes] = {};
    uint32_t length = 0;   // valid bytes, 0 = no table
};

/** The whole memory of one instrument held for a backup or a restore: eight
    single banks (A-H), five multi banks (M1-M5), the favourite ids, the 32
    micro-tuning tables and, on the Mordatrone line, the arpeggio phrase.

    The backup sequence fills it from the instrument and has it written as a
    backup file; a restore reads a backup file into it and the restore
    sequence sends it. The program has one (theBackupImage()); the banks make
    it about 20 MB, so other instances belong on the heap. No locks: the
    commands and sequences that use it never run at the same time. */
class UnitBackupImage
{
public:
    static constexpr int numBanks = 8;
    static constexpr int numMultis = 5;
    static constexpr int numMicroTunings = 32;

    UnitBackupImage() = default;

    /** Empties every bank, multi bank, favourite id, micro-tuning table and
        the phrase; only filePath stays. */
    void reset();

    /** Resets the image, sets filePath and reads the backup file at path.
        False, with the image left reset, when the file is missing or is not a
        readable backup of the current line; filePath is set either way, which
        is how a backup run names its new file. */
    bool load (const juce::String& path);

    /** Fills the (reset) image from an opened archive of the current line.
        Entries the readers skip (foreign names, the other line's entries
        beside this line's, entries that do not fit their destination) are
        left out. False when the archive is not a readable backup: it holds
        no entry of a backup of this line but entries of another kind (the
        other line's banks, a bank file) or nothing of a backup at all, its
        favourites cannot be read (a restore would wipe the instrument's
        list), an entry that is read is damaged, or a bank entry of the
        Mordatrone line is not one a bank file of its kind could be (larger
        than any, cut short): a restore would leave that bank of the unit as
        it was without a word. The image is reset again
        on false, so nothing half-read is ever used.
        checked: the archive whose entries are checked as they are read, if
        any (see readZipEntryLimited). */
    bool readArchive (juce::ZipFile& zip, CheckedZip* checked = nullptr);

    /** Adds the entries of the current line's backup file, stamped with the
        given local time; false when a bank could not be encoded. */
    bool addArchiveEntries (juce::ZipFile::Builder& builder, juce::Time now);

    /** Set by addArchiveEntries when a bank is larger than any bank file of
        its kind, so no backup can hold it whole: the sentence that says no
        backup file was written and why. Empty otherwise. */
    juce::String writeProblem;

    TarqaDat banks[numBanks];
    MultiTarqaDat multis[numMultis];
    FavFile favourites;                            // only the ids are used
    MicroTuningRecord microTunings[numMicroTunings];
    std::vector<uint8_t> arpPhrase;                // Mordatrone line only
    juce::String filePath;

    /** Set by load when an existing file is refused: the sentence that names
        it and what is wrong ("The backup file x.tarqabackup holds a
        Mordatrone backup, not a Tarqatrone backup."), shown instead of
        restoring; empty otherwise. */
    juce::String damageText;

private:
    /** Why readArchive last refused an archive, as words that follow the file's name. */
    juce::String refusal;

    bool refuse (const juce::String& why);
    juce::String readTarqaBanks (juce::ZipFile& zip, CheckedZip* checked);
    juce::String readMordaBanks (juce::ZipFile& zip, CheckedZip* checked);

    JUCE_DECLARE_NON_COPYABLE (UnitBackupImage)
};

/** Entry names and size limits of the backup files. */
namespace BackupFormat
{
    constexpr const char* favouritesEntry = "tarqatrone.tarqafav";
    constexpr const char* microTuningFolder = "microtuning/";
    constexpr const char* arpPhraseEntry = "arpPhrase";
    constexpr const char* timestampEntry = "timestamp";

    /** The instrument's phrase is a few kilobytes; a larger entry is skipped
        and never written. */
    constexpr int maxArpPhraseBytes = 1024 * 1024;

    /** The favourites text that is read and written: the list's own limit
        (FavFile::maxIds ids, FavFile::maxXmlBytes of text). */
    constexpr int maxFavouritesBytes = FavFile::maxXmlBytes;

    /** The most the readers take from a backup of each line, so that any
        backup is read within bounded time and memory: its eight single and
        five multi banks (the most a bank file of the line can hold; the
        Tarqatrone reader takes multi banks from both of its forms), the
        favourites, 32 micro-tuning tables and, on the Mordatrone line, the
        phrase: about 6.7 and 23 MB, where whole backups without extension
        blocks take about 6.7 and 12 MB. */
    constexpr juce::int64 maxTarqaBackupBytes
        = UnitBackupImage::numBanks * BankFileLimits::tarqaSingleBankBytes + UnitBackupImage::numMultis * BankFileLimits::tarqaMultiBankBytes
        + maxFavouritesBytes + UnitBackupImage::numMicroTunings * MicroTuningRecord::capacityBytes;
    constexpr juce::int64 maxMordaBackupBytes
        = UnitBackupImage::numBanks * MordaBankFormat::maxSingleBankBytes + UnitBackupImage::numMultis * MordaBankFormat::maxMultiBankBytes
        + maxFavouritesBytes + UnitBackupImage::numMicroTunings * MicroTuningRecord::capacityBytes + maxArpPhraseBytes;

    /** A backup file is read whole before it is opened; a larger one is
        refused. Far above what its readers take, as it may carry entries
        they skip. */
    constexpr juce::int64 maxBackupFileBytes = 256 * 1024 * 1024;
}

/** The program's one backup image, built on first use. */
UnitBackupImage& theBackupImage();

/** Frees the program's backup image (the size of the unit's memory) until it
    is next used; only when nothing of a transfer refers to it any more. */
void releaseBackupImage();

/** True while the program's backup image is built. */
bool backupImageIsHeld();

/** Resets the program's backup image (see UnitBackupImage::reset). */
void resetBackupImage();

/** Reads a backup file into the program's backup image (see
    UnitBackupImage::load); false when it is not a readable backup. */
bool loadBackupFile (juce::String path);

/** Fills the program's backup image from an opened archive. */
bool readBackupArchive (juce::ZipFile& zip);

/** Writes the image as the current line's backup file at path. The file is
    built whole and replaces the target only when it is complete; true when
    it was written, false (any earlier file untouched) when not. */
bool writeBackupArchive (UnitBackupImage& image, juce::String path);

/** When an entry prefix + name exists, replaces out with all its bytes;
    otherwise, or when the entry is longer than maxBytes or cannot be read,
    out stays as it was. checked as for readZipEntryLimited. */
void readArpPhraseEntry (juce::String prefix, juce::String name, juce::ZipFile& zip,
                         std::vector<uint8_t>& out, int maxBytes = BackupFormat::maxArpPhraseBytes,
                         CheckedZip* checked = nullptr);

/** The local time as ISO 8601 text with separators, milliseconds and the
    UTC offset as sign, hours and minutes ("2025-01-01T12:00:00.000+08:00"). */
juce::String backupTimestampText (juce::Time time);
