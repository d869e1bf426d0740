// The backup image and the backup files of both lines. Tarqatrone backups
// hold each bank as a folder of bank-file entries ("A/", "M1/"), Mordatrone
// backups each bank as one whole bank file ("A", "M1"); both share the
// favourites, micro-tuning and timestamp entries.

#include "banks/files/UnitBackupImage.h"

#include "banks/files/BankFileCheck.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/CheckedZip.h"
#include "banks/state/LinePolicy.h"
#include "banks/files/ZipHelpers.h"
#include "platform/RegularFileInputStream.h"

#include <array>

namespace
{
    juce::String bankName (int bank)     { return juce::String::charToString ((juce::juce_wchar) ('A' + bank)); }
    juce::String multiName (int multi)   { return "M" + juce::String (multi + 1); }
    juce::String microTuningName (int table)
    {
        return BackupFormat::microTuningFolder + juce::String::formatted ("%02x", table);
    }

    /** The table whose name microTuningName gives (the folder, then two
        lowercase hex digits of a table number), or -1. Parsed, as every entry
        of an archive is asked. */
    int microTuningTable (const char* name)
    {
        const auto folderBytes = std::strlen (BackupFormat::microTuningFolder);

        if (std::strncmp (name, BackupFormat::microTuningFolder, folderBytes) != 0)
            return -1;

        const auto* digits = name + folderBytes;
        const auto digitValue = [] (char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        const auto high = digitValue (digits[0]);
        const auto low = high >= 0 ? digitValue (digits[1]) : -1;
        const auto table = high * 16 + low;

        return low >= 0 && digits[2] == 0 && table < UnitBackupImage::numMicroTunings ? table : -1;
    }

    /** What an entry of a backup archive is to the current line's reader. */
    enum class EntryKind
    {
        skipped,    // read by no one: left out
        shared,     // favourites, micro-tuning tables, timestamp: both lines' backups have them
        current,    // a bank (or the phrase) of this line's backup layout
        otherLine,  // a bank of the other line's layout
        bankFile    // an entry of a bank file (a patch, multi piece or "list.xml" at the top)
    };

    /** Which part of a backup an entry name belongs to. Works on the name's
        bytes: names in an archive need not be valid UTF-8. */
    EntryKind kindOfEntry (const juce::String& entryName, const LinePolicy& line)
    {
        using namespace BackupFormat;
        const auto* name = entryName.toRawUTF8();

        if (std::strcmp (name, favouritesEntry) == 0 || std::strcmp (name, timestampEntry) == 0
             || microTuningTable (name) >= 0)
            return EntryKind::shared;

        if (std::strcmp (name, arpPhraseEntry) == 0)
            return line.backupsHoldArpPhrase() ? EntryKind::current : EntryKind::skipped;

        static const auto bankNames = []
        {
            juce::StringArray names;

            for (int bank = 0; bank < UnitBackupImage::numBanks; ++bank)
                names.add (bankName (bank));

            for (int multi = 0; multi < UnitBackupImage::numMultis; ++multi)
                names.add (multiName (multi));

            return names;
        }();

        // Record-file banks are whole files named by the bank, zip banks folders.
        const bool wholeFiles = line.bankFileForm() == LinePolicy::BankFileForm::recordFile;

        for (const auto& bank : bankNames)
        {
            const auto* bankText = bank.toRawUTF8();
            const auto bankBytes = std::strlen (bankText);

            if (std::strncmp (name, bankText, bankBytes) != 0)
                continue;

            if (name[bankBytes] == 0)
                return wholeFiles ? EntryKind::current : EntryKind::otherLine;

            if (name[bankBytes] == '/')
                return wholeFiles ? EntryKind::otherLine : EntryKind::current;
        }

        for (const auto* kind : { "", "U_", "L_", "M_" })
            if (slotFromEntryName (entryName, {}, kind) >= 0)
                return EntryKind::bankFile;

        return std::strcmp (name, "list.xml") == 0 ? EntryKind::bankFile : EntryKind::skipped;
    }

    /** Why an archive is no backup of the line, or empty when it can be read
        as one: only an archive with no entry of a backup of this line but
        entries of another kind, or nothing of a backup at all, is refused. */
    juce::String kindProblem (juce::ZipFile& zip, const LinePolicy& line)
    {
        int counts[5] = {};

        for (int i = 0; i < zip.getNumEntries(); ++i)
            ++counts[static_cast<int> (kindOfEntry (zip.getEntry (i)->filename, line))];

        const auto count = [&counts] (EntryKind kind) { return counts[static_cast<int> (kind)]; };

        if (count (EntryKind::current) > 0)
            return {};

        if (count (EntryKind::otherLine) > 0)
        {
            const auto other = line.line() == LinePolicy::Line::tarqatrone ? LinePolicy::Line::mordatrone
                                                                             : LinePolicy::Line::tarqatrone;
            return "holds a " + LinePolicy::of (other).displayName() + " backup, not a " + line.displayName() + " backup";
        }

        if (count (EntryKind::shared) > 0)
            return {};

        return count (EntryKind::bankFile) > 0 ? "holds a bank, not a unit backup" : "holds nothing of a unit backup";
    }

    /** "bank A", "multi bank M1": a bank of the image as a sentence names it. */
    juce::String shownBankName (const juce::String& name)
    {
        return (name.startsWithChar ('M') ? "multi bank " : "bank ") + name;
    }

    /** An encoded Mordatrone bank as one entry: 0, or writeMordaBank's
        failure (mordaBankTooLarge for a bank the reader would not take back). */
    template <class Bank>
    int addMordaBankEntry (juce::ZipFile::Builder& builder, const juce::String& name, Bank& bank)
    {
        juce::MemoryOutputStream out;
        const auto written = bank.writeMordaBank (out);

        if (written == 0)
            addZipEntry ({}, name, (int) out.getDataSize(), builder, out.getData());

        return written;
    }

    /** Reads the first entry of that name as a Mordatrone bank; a bank whose
        entry is missing stays as it was. An entry that is not read whole as
        a bank file of its kind would be (larger than any, cut short, of the
        other kind) gives what is wrong with it, as words that follow the
        backup's name: a restore would leave that bank of the unit as it was
        without a word. scratch holds the largest bank file: the entries are
        read one after another into it. */
    template <class Bank>
    juce::String readMordaBankEntry (juce::ZipFile& zip, const juce::String& name, Bank& bank, bool isMulti,
                                     juce::HeapBlock<uint8_t>& scratch, CheckedZip* checked)
    {
        using namespace MordaBankFormat;
        const auto index = findZipEntry (zip, name);
        const auto maxBytes = isMulti ? maxMultiBankBytes : maxSingleBankBytes;
        const auto holds = "holds " + shownBankName (name) + ", which ";
        size_t length = 0;

        if (index < 0)
            return {};

        if (zip.getEntry (index)->uncompressedSize > maxBytes)
            return holds + BankFileCheck::tooLargeProblem (maxBytes);

        // A damaged entry refuses the whole archive once the banks are read.
        if (! readZipEntryInto (zip, index, (int) maxBytes, scratch.get(), length, checked))
            return {};

        const auto problem = BankFileCheck::mordaBankProblem (scratch.get(), length, isMulti);

        if (problem.isNotEmpty())
            return holds + problem;

        juce::MemoryInputStream in (scratch.get(), length, false);
        return bank.readMordaBank (in) == 0 ? juce::String() : holds + BankFileCheck::cutShortProblem();
    }

    /** "The backup file x.tarqabackup holds a bank, not a unit backup." */
    juce::String backupProblemText (const juce::String& path, const juce::String& problem)
    {
        return "The backup file " + shownFileName (path) + " " + problem + ".";
    }
}

//==============================================================================
void UnitBackupImage::reset()
{
    for (auto& bank : banks)
    {
        bank.clearSlots();
        bank.factoryFlag = 0;
    }

    for (auto& multi : multis)
    {
        multi.clear();
        multi.factoryFlag = 0;
    }

    favourites.ids.clear();

    for (auto& table : microTunings)
        table = MicroTuningRecord();

    arpPhrase.clear();
}

bool UnitBackupImage::load (const juce::String& path)
{
    reset();
    filePath = path;
    damageText = {};

    if (path.isEmpty())
        return false;

    const auto file = bankFileAt (path);

    RegularFileInputStream in (file);

    if (in.isNotRegularFile())
        damageText = notRegularFileText (path);

    if (in.failedToOpen())
        return false;

    // The archive is read once into memory: JUCE's reader and the checks then
    // take their bytes from there, not with a read call for every buffer fill.
    juce::MemoryBlock bytes;

    if (in.getTotalLength() > BackupFormat::maxBackupFileBytes
         || ! readStreamLimited (in, bytes, BackupFormat::maxBackupFileBytes, in.getTotalLength()))
    {
        damageText = backupProblemText (path, "is larger than any backup file");
        return false;
    }

    // The readers take at most what a backup of the line can hold, each entry
    // checked as it is read.
    const bool wholeFiles = LinePolicy::current().bankFileForm() == LinePolicy::BankFileForm::recordFile;
    CheckedZip archive (bytes.getData(), bytes.getSize(),
                        wholeFiles ? BackupFormat::maxMordaBackupBytes : BackupFormat::maxTarqaBackupBytes);

    // Without an end record the archive has no entries: JUCE's reader would
    // find that only after a search that costs far more than reading the file.
    if (archive.getZip() == nullptr)
    {
        const bool zipMark = bytes.getSize() >= 2 && static_cast<const char*> (bytes.getData())[0] == 'P'
                                                  && static_cast<const char*> (bytes.getData())[1] == 'K';
        damageText = backupProblemText (path, zipMark ? "is cut short or damaged" : "is not a backup file (it is not a zip archive)");
        return false;
    }

    // A damaged entry refuses the whole backup: nothing of it may reach a unit.
    if (archive.isDamaged() || ! readArchive (*archive.getZip(), &archive))
    {
        damageText = archive.isDamaged() ? archive.damageText (path) : backupProblemText (path, refusal);
        return false;
    }

    return true;
}

bool UnitBackupImage::refuse (const juce::String& why)
{
    reset();
    refusal = why;
    return false;
}

bool UnitBackupImage::readArchive (juce::ZipFile& zip, CheckedZip* checked)
{
    const auto& line = LinePolicy::current();
    refusal = {};

    // A file made for the other instrument, or no backup at all: none of its
    // favourites or tables may reach this one.
    const auto problem = kindProblem (zip, line);

    if (problem.isNotEmpty())
        return refuse (problem);

    // A restore sends the favourites list whole, so one that cannot be read
    // refuses the file rather than wiping the instrument's list.
    const auto favourites = findZipEntry (zip, BackupFormat::favouritesEntry);

    if (favourites >= 0)
    {
        const auto tooLong = "holds a favourites list of more than " + juce::String (FavFile::maxIds) + " patches";

        if (zip.getEntry (favourites)->uncompressedSize > BackupFormat::maxFavouritesBytes)
            return refuse (tooLong);

        const auto text = readZipTextEntry ({}, BackupFormat::favouritesEntry, zip, BackupFormat::maxFavouritesBytes, checked);
        const auto read = this->favourites.readXml (text);

        if (read != FavFile::XmlRead::read)
            return refuse (read == FavFile::XmlRead::tooLong ? tooLong : juce::String ("holds a favourites list that cannot be read"));
    }

    // Indexed by LinePolicy::BankFileForm {zipArchive, recordFile}.
    constexpr juce::String (UnitBackupImage::*readBanksByForm[2]) (juce::ZipFile&, CheckedZip*) {
        &UnitBackupImage::readTarqaBanks, &UnitBackupImage::readMordaBanks
    };
    const auto bankProblem = (this->*readBanksByForm[static_cast<int> (line.bankFileForm())]) (zip, checked);

    if (bankProblem.isNotEmpty())
        return refuse (bankProblem);

    // Of each table's entries the last that fits is read (it would replace
    // any before it), all found in one pass: an archive may list many entries.
    std::array<int, numMicroTunings> tableEntries;
    tableEntries.fill (-1);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto table = microTuningTable (entry->filename.toRawUTF8());

        if (table >= 0 && entry->uncompressedSize >= 0 && entry->uncompressedSize <= MicroTuningRecord::capacityBytes)
            tableEntries[(size_t) table] = i;
    }

    for (int table = 0; table < numMicroTunings; ++table)
        if (tableEntries[(size_t) table] >= 0)
            readZipEntryToBuffer (zip, tableEntries[(size_t) table], &microTunings[table].length,
                                  microTunings[table].data, MicroTuningRecord::capacityBytes, checked);

    if (line.backupsHoldArpPhrase())
        readArpPhraseEntry ({}, BackupFormat::arpPhraseEntry, zip, arpPhrase, BackupFormat::maxArpPhraseBytes, checked);

    if (checked != nullptr && checked->isDamaged())
        return refuse ("is damaged");

    return true;
}

juce::String UnitBackupImage::readTarqaBanks (juce::ZipFile& zip, CheckedZip* checked)
{
    // Each bank looks at its own folder's entries only.
    const auto folders = entriesByFolder (zip);
    const std::vector<int> none;

    const auto entriesOf = [&folders, &none] (const juce::String& folder)
    {
        const auto found = folders.find (folder.toStdString());
        return found != folders.end() ? &found->second : &none;
    };

    for (int bank = 0; bank < numBanks; ++bank)
        banks[bank].readZipEntries (zip, bankName (bank) + "/", checked, entriesOf (bankName (bank)));

    for (int multi = 0; multi < numMultis; ++multi)
        multis[multi].readZipEntries (zip, multiName (multi) + "/", checked, entriesOf (multiName (multi)));

    return {};
}

juce::String UnitBackupImage::readMordaBanks (juce::ZipFile& zip, CheckedZip* checked)
{
    // One block for every bank's bytes: its pages are touched once, not once per bank.
    juce::HeapBlock<uint8_t> scratch ((size_t) juce::jmax (MordaBankFormat::maxSingleBankBytes, MordaBankFormat::maxMultiBankBytes));

    for (int bank = 0; bank < numBanks; ++bank)
    {
        const auto problem = readMordaBankEntry (zip, bankName (bank), banks[bank], false, scratch, checked);

        if (problem.isNotEmpty())
            return problem;
    }

    for (int multi = 0; multi < numMultis; ++multi)
    {
        const auto problem = readMordaBankEntry (zip, multiName (multi), multis[multi], true, scratch, checked);

        if (problem.isNotEmpty())
            return problem;
    }

    return {};
}

bool UnitBackupImage::addArchiveEntries (juce::ZipFile::Builder& builder, juce::Time now)
{
    using namespace BackupFormat;
    const auto& line = LinePolicy::current();
    const bool wholeFiles = line.bankFileForm() == LinePolicy::BankFileForm::recordFile;
    writeProblem = {};

    // A bank no bank file can hold is not left out or cut: no backup is written.
    const auto refuseBank = [this] (int written, const juce::String& name, bool isMulti)
    {
        if (written == mordaBankTooLarge)
            writeProblem = "The backup file could not be written: " + shownBankName (name) + " of the unit is larger than any bank file (more than "
                         + byteCountText (isMulti ? MordaBankFormat::maxMultiBankBytes : MordaBankFormat::maxSingleBankBytes)
                         + "), so no backup could hold it whole.";

        return false;
    };

    // Banks that are not full cannot be restored, so they are not written.
    for (int bank = 0; bank < numBanks; ++bank)
    {
        if (! banks[bank].isFull())
            continue;

        if (! wholeFiles)
            banks[bank].addZipEntries (builder, bankName (bank) + "/");
        else if (const auto written = addMordaBankEntry (builder, bankName (bank), banks[bank]); written != 0)
            return refuseBank (written, bankName (bank), false);
    }

    for (int multi = 0; multi < numMultis; ++multi)
    {
        if (! wholeFiles)
            multis[multi].addZipEntries (builder, multiName (multi) + "/");
        else if (const auto written = addMordaBankEntry (builder, multiName (multi), multis[multi]); written != 0)
            return refuseBank (written, multiName (multi), true);
    }

    // Whatever is written must read back: nothing beyond the reader's limits.
    if ((int) favourites.ids.size() > FavFile::maxIds)
        return false;

    addZipTextEntry (builder, {}, favouritesEntry, FavFile::toXml (favourites.ids));

    for (int table = 0; table < numMicroTunings; ++table)
    {
        const auto& record = microTunings[table];

        if (record.length > (uint32_t) MicroTuningRecord::capacityBytes)
            return false;

        if (record.length > 0)
            addZipEntry ({}, microTuningName (table), (int) record.length, builder, record.data);
    }

    if (line.backupsHoldArpPhrase() && ! arpPhrase.empty())
    {
        if (arpPhrase.size() > (size_t) maxArpPhraseBytes)
            return false;

        addZipEntry ({}, arpPhraseEntry, (int) arpPhrase.size(), builder, arpPhrase.data());
    }

    addZipTextEntry (builder, {}, timestampEntry, backupTimestampText (now));
    return true;
}

//==============================================================================
namespace
{
std::unique_ptr<UnitBackupImage>& heldBackupImage()
{
    static std::unique_ptr<UnitBackupImage> image;
    return image;
}
}

UnitBackupImage& theBackupImage()
{
    auto& image = heldBackupImage();

    if (image == nullptr)
        image = std::make_unique<UnitBackupImage>();

    return *image;
}

void releaseBackupImage()
{
    heldBackupImage() = nullptr;
}

bool backupImageIsHeld()
{
    return heldBackupImage() != nullptr;
}

void resetBackupImage()
{
    theBackupImage().reset();
}

bool loadBackupFile (juce::String path)
{
    return theBackupImage().load (path);
}

bool readBackupArchive (juce::ZipFile& zip)
{
    return theBackupImage().readArchive (zip);
}

bool writeBackupArchive (UnitBackupImage& image, juce::String path)
{
    juce::ZipFile::Builder builder;
    return image.addArchiveEntries (builder, juce::Time::getCurrentTime()) && writeZipFile (path, builder);
}

void readArpPhraseEntry (juce::String prefix, juce::String name, juce::ZipFile& zip,
                         std::vector<uint8_t>& out, int maxBytes, CheckedZip* checked)
{
    const auto index = findZipEntry (zip, prefix + name);
    juce::MemoryBlock bytes;

    if (index < 0 || ! readZipEntryLimited (zip, index, maxBytes, bytes, checked))
        return;

    const auto* data = static_cast<const uint8_t*> (bytes.getData());
    out.assign (data, data + bytes.getSize());
}

juce::String backupTimestampText (juce::Time time)
{
    // The offset is the local wall-clock time read as UTC, less the instant.
    const juce::Time wallClockAsUtc (time.getYear(), time.getMonth(), time.getDayOfMonth(), time.getHours(),
                                     time.getMinutes(), time.getSeconds(), time.getMilliseconds(), false);
    const auto offsetMinutes = (int) std::llround ((double) (wallClockAsUtc.toMilliseconds() - time.toMilliseconds()) / 60000.0);
    const auto absMinutes = std::abs (offsetMinutes);

    return juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                                    time.getYear(), time.getMonth() + 1, time.getDayOfMonth(),
                                    time.getHours(), time.getMinutes(), time.getSeconds(), time.getMilliseconds(),
                                    offsetMinutes < 0 ? '-' : '+', absMinutes / 60, absMinutes % 60);
}
