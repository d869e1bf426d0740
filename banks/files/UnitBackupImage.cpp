// The backup image and the backup files of both lines. Tarqatrone backups
// hold each bank as a folder of bank-file entries ("A/", "M1/"), Mordatrone
// backups each bank as one whole bank file ("A", "M1"); both share the
// favourites, micro-tuning and timestamp entries.

#include "banks/files/UnitBackupImage.h"

#include "banks/files/BankFileSupport.h"
#include "banks/state/LinePolicy.h"
#include "banks/files/ZipHelpers.h"
#include "banks/files/ZipIntegrity.h"
#include "platform/RegularFileInputStream.h"

namespace
{
    juce::String bankName (int bank)     { return juce::String::charToString ((juce::juce_wchar) ('A' + bank)); }
    juce::String multiName (int multi)   { return "M" + juce::String (multi + 1); }
    juce::String microTuningName (int table)
    {
        return BackupFormat::microTuningFolder + juce::String::formatted ("%02x", table);
    }

    bool startsWith (const char* name, const char* prefix)
    {
        return std::strncmp (name, prefix, std::strlen (prefix)) == 0;
    }

    bool isMicroTuningName (const char* name)
    {
        for (int table = 0; table < UnitBackupImage::numMicroTunings; ++table)
            if (std::strcmp (name, microTuningName (table).toRawUTF8()) == 0)
                return true;

        return false;
    }

    enum class EntryLine { none, current, other };

    /** Which line's backup layout an entry name belongs to. Works on the
        name's bytes: names in an archive need not be valid UTF-8. */
    EntryLine lineOfEntry (const juce::String& entryName, const LinePolicy& line)
    {
        using namespace BackupFormat;
        const auto* name = entryName.toRawUTF8();

        if (std::strcmp (name, favouritesEntry) == 0 || std::strcmp (name, timestampEntry) == 0
             || (startsWith (name, microTuningFolder) && isMicroTuningName (name)))
            return EntryLine::current;

        if (std::strcmp (name, arpPhraseEntry) == 0)
            return line.backupsHoldArpPhrase() ? EntryLine::current : EntryLine::other;

        static const auto bankNames = []
        {
            juce::StringArray names;

            for (int bank = 0; bank < UnitBackupImage::numBanks; ++bank)
                names.add (bankName (bank));

            for (int multi = 0; multi < UnitBackupImage::numMultis; ++multi)
                names.add (multiName (multi));

            return names;
        }();

        for (const auto& bank : bankNames)
        {
            const auto* bankText = bank.toRawUTF8();
            const auto bankBytes = std::strlen (bankText);

            if (std::strncmp (name, bankText, bankBytes) != 0)
                continue;

            // Record-file banks are whole files named by the bank, zip banks folders.
            const bool wholeFiles = line.bankFileForm() == LinePolicy::BankFileForm::recordFile;

            if (name[bankBytes] == 0)
                return wholeFiles ? EntryLine::current : EntryLine::other;

            if (name[bankBytes] == '/')
                return wholeFiles ? EntryLine::other : EntryLine::current;
        }

        return EntryLine::none;
    }

    /** An encoded Mordatrone bank as one entry; false when it could not be
        encoded or is larger than the reader takes back. */
    template <class Bank>
    bool addMordaBankEntry (juce::ZipFile::Builder& builder, const juce::String& name, Bank& bank)
    {
        juce::MemoryOutputStream out;

        if (bank.writeMordaBank (out) != 0 || (juce::int64) out.getDataSize() > BankFileLimits::maxBankFileBytes)
            return false;

        addZipEntry ({}, name, (int) out.getDataSize(), builder, out.getData());
        return true;
    }

    /** Reads the first entry of that name as a Mordatrone bank; a bank whose
        entry is missing stays as it was, one whose entry does not parse stays
        empty (as a bank file that fails to load). */
    template <class Bank, class Clear>
    void readMordaBankEntry (juce::ZipFile& zip, const juce::String& name, Bank& bank, Clear clear,
                             const std::vector<juce::MemoryBlock>* checked)
    {
        const auto index = findZipEntry (zip, name);

        if (index < 0)
            return;

        // A checked entry is read where it is kept: a bank is megabytes.
        const auto* kept = checkedZipEntry (zip, index, checked);
        juce::MemoryBlock bytes;

        if (kept != nullptr && (juce::int64) kept->getSize() > BankFileLimits::maxBankFileBytes)
            return;

        if (kept == nullptr && ! readZipEntryLimited (zip, index, (int) BankFileLimits::maxBankFileBytes, bytes))
            return;

        juce::MemoryInputStream in (kept != nullptr ? *kept : bytes, false);

        if (bank.readMordaBank (in) != 0)
            clear();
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
        damageText = ZipIntegrity::damagedFileText (path, {});
        return false;
    }

    // Without a directory record the archive has no entries, so it holds no
    // backup: JUCE's reader would find that only after a search that costs
    // far more than reading the file.
    const auto zip = ZipIntegrity::openInMemory (bytes.getData(), bytes.getSize());

    if (zip == nullptr)
        return false;

    // A damaged entry refuses the whole backup: nothing of it may reach a unit.
    juce::MemoryInputStream archive (bytes, false);
    juce::String damagedEntry;
    std::vector<juce::MemoryBlock> entries;

    if (! ZipIntegrity::checkEntries (archive, *zip, damagedEntry, &entries))
    {
        damageText = ZipIntegrity::damagedFileText (path, damagedEntry);
        return false;
    }

    // Each entry was inflated once, for its checksum; the readers take those bytes.
    return readArchive (*zip, &entries);
}

bool UnitBackupImage::readArchive (juce::ZipFile& zip, const std::vector<juce::MemoryBlock>* checked)
{
    const auto& line = LinePolicy::current();
    bool holdsBackup = false;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto entryLine = lineOfEntry (zip.getEntry (i)->filename, line);

        // The other line's banks mean the file was made for the other
        // instrument: its favourites and tables must not reach this one.
        if (entryLine == EntryLine::other)
        {
            reset();
            return false;
        }

        holdsBackup = holdsBackup || entryLine == EntryLine::current;
    }

    if (! holdsBackup)
        return false;

    // A restore sends the favourites list whole, so one that cannot be read
    // refuses the file rather than wiping the instrument's list.
    if (findZipEntry (zip, BackupFormat::favouritesEntry) >= 0)
    {
        const auto text = readZipTextEntry ({}, BackupFormat::favouritesEntry, zip, BackupFormat::maxFavouritesBytes, checked);

        if (! favourites.loadFromXml (text))
        {
            reset();
            return false;
        }
    }

    // Indexed by LinePolicy::BankFileForm {zipArchive, recordFile}.
    constexpr void (UnitBackupImage::*readBanksByForm[2]) (juce::ZipFile&, const std::vector<juce::MemoryBlock>*) {
        &UnitBackupImage::readTarqaBanks, &UnitBackupImage::readMordaBanks
    };
    (this->*readBanksByForm[static_cast<int> (line.bankFileForm())]) (zip, checked);

    for (int table = 0; table < numMicroTunings; ++table)
        readZipEntryToBuffer ({}, microTuningName (table), &microTunings[table].length, zip,
                              microTunings[table].data, MicroTuningRecord::capacityBytes, checked);

    if (line.backupsHoldArpPhrase())
        readArpPhraseEntry ({}, BackupFormat::arpPhraseEntry, zip, arpPhrase, BackupFormat::maxArpPhraseBytes, checked);

    return true;
}

void UnitBackupImage::readTarqaBanks (juce::ZipFile& zip, const std::vector<juce::MemoryBlock>* checked)
{
    for (int bank = 0; bank < numBanks; ++bank)
        banks[bank].readZipEntries (zip, bankName (bank) + "/", checked);

    for (int multi = 0; multi < numMultis; ++multi)
        multis[multi].readZipEntries (zip, multiName (multi) + "/", checked);
}

void UnitBackupImage::readMordaBanks (juce::ZipFile& zip, const std::vector<juce::MemoryBlock>* checked)
{
    for (int bank = 0; bank < numBanks; ++bank)
        readMordaBankEntry (zip, bankName (bank), banks[bank], [this, bank] { banks[bank].clearSlots(); }, checked);

    for (int multi = 0; multi < numMultis; ++multi)
        readMordaBankEntry (zip, multiName (multi), multis[multi], [this, multi] { multis[multi].clear(); }, checked);
}

bool UnitBackupImage::addArchiveEntries (juce::ZipFile::Builder& builder, juce::Time now)
{
    using namespace BackupFormat;
    const auto& line = LinePolicy::current();
    const bool wholeFiles = line.bankFileForm() == LinePolicy::BankFileForm::recordFile;

    // Banks that are not full cannot be restored, so they are not written.
    for (int bank = 0; bank < numBanks; ++bank)
    {
        if (! banks[bank].isFull())
            continue;

        if (! wholeFiles)
            banks[bank].addZipEntries (builder, bankName (bank) + "/");
        else if (! addMordaBankEntry (builder, bankName (bank), banks[bank]))
            return false;
    }

    for (int multi = 0; multi < numMultis; ++multi)
    {
        if (! wholeFiles)
            multis[multi].addZipEntries (builder, multiName (multi) + "/");
        else if (! addMordaBankEntry (builder, multiName (multi), multis[multi]))
            return false;
    }

    // Whatever is written must read back: nothing beyond the reader's limits.
    const auto favouritesText = FavFile::toXml (favourites.ids);

    if ((juce::int64) favouritesText.getNumBytesAsUTF8() > maxFavouritesBytes)
        return false;

    addZipTextEntry (builder, {}, favouritesEntry, favouritesText);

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
                         std::vector<uint8_t>& out, int maxBytes, const std::vector<juce::MemoryBlock>* checked)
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
