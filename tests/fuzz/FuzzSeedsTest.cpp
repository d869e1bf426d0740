// The fuzz targets' seeds must reach the readers they are for: a valid seed
// opens through the target's own open path as the kind it is (one that reads
// as an empty archive or bank would leave the target fuzzing the first
// checks only), and a hostile seed holds the shape it is named for and is
// refused (or its harm left out) by that same path.
#include "FuzzSeeds.h"
#include "ListingInput.h"
#include "OpenPaths.h"
#include "ReceivePath.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/MordaBankImage.h"
#include "tests/support/LineScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <limits>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using fuzzseeds::Seed;

class FuzzSeeds : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        selectLine (false);
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("seeds", {});
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        selectLine (false);
        resetSettings();
        getSettingsFile().deleteFile();
        folder.deleteRecursively();
    }

    juce::File fileFor (const Seed& seed) const
    {
        const auto file = folder.getChildFile (juce::String (seed.name) + fuzzseeds::fileEndingFor (GetParam()));
        EXPECT_TRUE (file.replaceWithData (seed.bytes.getData(), seed.bytes.getSize()));
        return file;
    }

    juce::File folder;
};

int countPatches (TarqaDat& bank)  { return bank.countPatches(); }

/** Lists a folder-listing seed's names, made with the system's calls as the
    target makes them, and removes them the same way: juce::File cannot hold
    a name that is not UTF-8, so its own removal would misread one. */
juce::StringArray listSeed (const Seed& seed, const juce::File& file)
{
    const auto listing = listinginput::decode (static_cast<const uint8_t*> (seed.bytes.getData()), seed.bytes.getSize());
    const auto listed = file.getSiblingFile ("listing_" + juce::String (seed.name));
    const auto base = listed.getFullPathName().toStdString();
    ::mkdir (base.c_str(), 0755);

    if (listing.useSubFolder)
        ::mkdir ((base + "/Sub").c_str(), 0755);

    std::vector<std::string> made;

    for (size_t i = 0; i < listing.names.size(); ++i)
    {
        made.push_back (base + (listing.useSubFolder && i % 2 == 1 ? "/Sub/" : "/") + listing.names[i]);
        const int fd = ::open (made.back().c_str(), O_WRONLY | O_CREAT, 0644);
        EXPECT_GE (fd, 0) << made.back();
        ::close (fd);
    }

    const auto found = openpaths::listUserFolder (listed, listing.kind);

    for (const auto& path : made)
        ::unlink (path.c_str());

    return found;
}

int holdings (UnitBackupImage& image)
{
    int count = (int) image.favourites.ids.size();

    for (auto& bank : image.banks)
        count += bank.countPatches();

    for (auto& multi : image.multis)
        count += multi.countComplete();

    return count;
}

/** A favourites seed as the favourites target reads it: its text as the
    favourites entry of a backup file (next to the seed's own file). */
bool openFavourites (UnitBackupImage& image, const Seed& seed, const juce::File& file)
{
    juce::MemoryOutputStream archive;
    openpaths::writeFavouritesBackup (archive, seed.bytes.getData(), seed.bytes.getSize());
    const auto backup = file.withFileExtension ("tarqabackup");
    EXPECT_TRUE (backup.replaceWithData (archive.getData(), archive.getDataSize()));
    return openpaths::openBackup (image, backup, false);
}

/** Opens a valid seed through the target's path; what it holds, counted (0 when refused). */
int readValidSeed (const std::string& target, const Seed& seed, const juce::File& file)
{
    const bool morda = target.rfind ("morda", 0) == 0 || target == "backup_morda";

    if (target == "tarqa_single" || target == "morda_single")
    {
        auto bank = std::make_unique<TarqaDat>();
        return openpaths::openSingleBank (*bank, file, morda) == 0 ? countPatches (*bank) : 0;
    }

    if (target == "tarqa_multi" || target == "morda_multi")
    {
        auto bank = std::make_unique<MultiTarqaDat>();
        return openpaths::openMultiBank (*bank, file, morda) == 0 ? bank->countComplete() : 0;
    }

    if (target == "backup_tarqa" || target == "backup_morda")
    {
        auto image = std::make_unique<UnitBackupImage>();
        return openpaths::openBackup (*image, file, morda) ? holdings (*image) : 0;
    }

    if (target == "favourites")
    {
        auto image = std::make_unique<UnitBackupImage>();
        return openFavourites (*image, seed, file) ? (int) image->favourites.ids.size() : 0;
    }

    if (target == "settings")
    {
        getSettingsFile().getParentDirectory().createDirectory();
        getSettingsFile().replaceWithData (seed.bytes.getData(), seed.bytes.getSize());
        openpaths::openSettings();
        return getSettingsSnapshot().lastSizeFactor == 80 ? 1 : 0;
    }

    if (target == "firmware_package")
    {
        DatFileTarqa package;
        return openpaths::openFirmware (package, file) == 0 ? (int) package.parts.size() : 0;
    }

    if (target == "firmware_container")
    {
        DatFileMorda container;
        return openpaths::openFirmware (container, file) == 0 ? (int) container.unitNames.size() : 0;
    }

    if (target == "folder_listing")
        return listSeed (seed, file).size();

    ADD_FAILURE() << "no open path for " << target;
    return 0;
}

/** Files of at most a megabyte whose entries claim a hundred times more, or thousands of entries. */
bool isBomb (const std::string& name)
{
    return name == "many_entries" || name == "padded_bank" || name == "padded_file" || name.rfind ("zeros_entr", 0) == 0;
}

/** The most a bomb may give once read: entries of zeros and padded entries
    nothing (each is longer than its reader takes); a padded bank file only
    the few records in front of its padding; tiny entries whatever they hold. */
int mostReadFromBomb (const std::string& name)
{
    if (name == "many_entries")
        return std::numeric_limits<int>::max();

    return name == "padded_file" ? 3 : 0;
}

/** Opens a hostile seed through the target's path: it must be refused with
    nothing of it kept, or read with its harm left out. */
void expectHostileSeedHandled (const std::string& target, const Seed& seed, const juce::File& file)
{
    const bool morda = target.rfind ("morda", 0) == 0 || target == "backup_morda";
    const auto extensionBytesBefore = MordaBankImage::extensionBytesRead.load();

    if (isBomb (seed.name))
    {
        // Read or refused, a bomb is settled, and nothing of its padding is read.
        EXPECT_LE (readValidSeed (target, seed, file), mostReadFromBomb (seed.name));
    }
    else if (seed.name == "long_list" || seed.name == "long_favourites")
    {
        // More ids than a unit holds: refused whole, so that nothing read
        // could be written back longer than the reader takes.
        auto image = std::make_unique<UnitBackupImage>();
        const bool read = target == "favourites" ? openFavourites (*image, seed, file) : openpaths::openBackup (*image, file, morda);
        EXPECT_FALSE (read);
        EXPECT_TRUE (image->favourites.ids.empty());
    }
    else if (target == "tarqa_single" || target == "morda_single")
    {
        auto bank = std::make_unique<TarqaDat>();
        EXPECT_EQ (openpaths::openSingleBank (*bank, file, morda), -1);
        EXPECT_EQ (countPatches (*bank), 0);

        // A damaged file says what is wrong, one whose patches share their extension blocks too.
        EXPECT_FALSE (bank->getDamageText().isEmpty());
    }
    else if (target == "morda_multi")
    {
        auto bank = std::make_unique<MultiTarqaDat>();
        EXPECT_EQ (openpaths::openMultiBank (*bank, file, morda), -1);
        EXPECT_EQ (bank->countComplete(), 0);
    }
    else if (target == "backup_tarqa" || target == "backup_morda")
    {
        auto image = std::make_unique<UnitBackupImage>();
        const bool read = openpaths::openBackup (*image, file, morda);

        // Unreadable favourites refuse the backup, and so does a bank whose
        // patches share their blocks: a restore would leave it as it was.
        EXPECT_FALSE (read);
        EXPECT_EQ (holdings (*image), 0);

        if (seed.name == "shared_extension")
        {
            EXPECT_TRUE (image->damageText.contains ("share their extension blocks")) << image->damageText;
        }
    }
    else if (target == "favourites")
    {
        auto image = std::make_unique<UnitBackupImage>();
        EXPECT_FALSE (openFavourites (*image, seed, file));
        EXPECT_TRUE (image->favourites.ids.empty());
    }
    else if (target == "settings")
    {
        resetSettings();
        const auto defaults = getSettingsSnapshot().lastSizeFactor;
        getSettingsFile().getParentDirectory().createDirectory();
        getSettingsFile().replaceWithData (seed.bytes.getData(), seed.bytes.getSize());
        openpaths::openSettings();
        EXPECT_EQ (getSettingsSnapshot().lastSizeFactor, defaults);
    }
    else if (target == "folder_listing")
    {
        // The name that is not text is left out; the other one is listed where its ending matches.
        for (const auto& path : listSeed (seed, file))
        {
            EXPECT_TRUE (path.endsWith ("/Bank 1.tarqa")) << path;
            EXPECT_FALSE (path.contains (juce::String::repeatedString ("A", 200)));
        }
    }
    else
    {
        ADD_FAILURE() << "no open path for " << target;
    }

    // No reader keeps more extension bytes than the file holds.
    EXPECT_LE (MordaBankImage::extensionBytesRead.load() - extensionBytesBefore, (juce::int64) seed.bytes.getSize());
}

/** Read by hand from the layout (29-byte header, then the index), so the
    check does not depend on the reader it feeds. */
bool isMordaBankOf128SharedEntries (const void* data, size_t size, bool multi)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    const int entryBytes = multi ? 28 : 12;
    const auto* tag = multi ? "MORDAMULTIBANK" : "MORDASINGLEBANK";

    if (size < 29 || std::memcmp (bytes, tag, std::strlen (tag) + 1) != 0 || readInt32LE (bytes + 21) != 128
         || (size_t) readInt32LE (bytes + 25) != 29u + 128u * (size_t) entryBytes)
        return false;

    const auto dataBytes = (juce::int64) size - readInt32LE (bytes + 25);

    for (int i = 0; i < 128; ++i)
    {
        const auto* entry = bytes + 29 + i * entryBytes;
        const int lengthField = multi ? 4 : 2;

        if (readInt32LE (entry) != i || readInt32LE (entry + 4 * (lengthField - 1)) != 0
             || readInt32LE (entry + 4 * lengthField) != dataBytes || dataBytes < 1000000)
            return false;
    }

    return true;
}

bool isQuotedClosingTagList (const juce::String& text)
{
    return text.startsWith ("<list><p></p \"<a><a>") && text.endsWith ("<a>\"></list>")
        && text.getNumBytesAsUTF8() <= (size_t) BackupFormat::maxFavouritesBytes
        && isWellFormedUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** A hostile seed holds the shape its name promises, where the target's input layers put it. */
void expectHostileShape (const std::string& target, const Seed& seed)
{
    const auto* bytes = static_cast<const uint8_t*> (seed.bytes.getData());
    const auto size = seed.bytes.getSize();

    if (seed.name == "shared_extension" && target.find ("backup") == std::string::npos)
    {
        EXPECT_TRUE (isMordaBankOf128SharedEntries (bytes, size, target == "morda_multi"));
    }
    else if (seed.name == "shared_extension")
    {
        juce::MemoryInputStream in (bytes, size, false);
        juce::ZipFile zip (in);
        ASSERT_EQ (zip.getNumEntries(), UnitBackupImage::numBanks + UnitBackupImage::numMultis);

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
            ASSERT_NE (stream, nullptr);
            juce::MemoryBlock entry;
            stream->readIntoMemoryBlock (entry);
            EXPECT_TRUE (isMordaBankOf128SharedEntries (entry.getData(), entry.getSize(), i >= UnitBackupImage::numBanks));
        }
    }
    else if (seed.name == "quoted_favourites")
    {
        juce::MemoryInputStream in (bytes, size, false);
        juce::ZipFile zip (in);
        EXPECT_TRUE (isQuotedClosingTagList (readZipTextEntry ({}, BackupFormat::favouritesEntry, zip,
                                                               BackupFormat::maxFavouritesBytes)));
    }
    else if (seed.name == "quoted_closing_tag")
    {
        EXPECT_TRUE (isQuotedClosingTagList (juce::String::fromUTF8 ((const char*) bytes, (int) size)));
    }
    else if (seed.name.rfind ("overlong_name", 0) == 0)
    {
        const auto listing = listinginput::decode (bytes, size);
        ASSERT_EQ (listing.names.size(), 2u);
        EXPECT_EQ (listing.names[1].substr (0, 2), "\xc0\x80");
        EXPECT_EQ (listing.names[1].size(), 2u + 200u + seed.name.size() - std::string ("overlong_name").size());
    }
    else if (seed.name == "padded_file")
    {
        EXPECT_EQ (size, 1000000u);
        EXPECT_EQ (std::memcmp (bytes, "MORDA", 5), 0);
        EXPECT_EQ (bytes[size - 1], 0);
    }
    else if (isBomb (seed.name))
    {
        juce::MemoryInputStream in (bytes, size, false);
        juce::ZipFile zip (in);
        juce::int64 claimed = 0;

        for (int i = 0; i < zip.getNumEntries(); ++i)
            claimed += zip.getEntry (i)->uncompressedSize;

        EXPECT_LE (size, 1000000u);

        if (seed.name == "many_entries")
            EXPECT_EQ (zip.getNumEntries(), 8000);
        else
            EXPECT_GE (claimed, 127 * 1024 * 1024);
    }
    else if (seed.name == "long_list" || seed.name == "long_favourites")
    {
        juce::String text = juce::String::fromUTF8 ((const char*) bytes, (int) size);

        if (seed.name == "long_favourites")
        {
            juce::MemoryInputStream in (bytes, size, false);
            juce::ZipFile zip (in);
            text = readZipTextEntry ({}, BackupFormat::favouritesEntry, zip, BackupFormat::maxFavouritesBytes);
        }

        // Within the reader's limit of bytes, with far more ids than a unit holds.
        EXPECT_LE (text.getNumBytesAsUTF8(), (size_t) BackupFormat::maxFavouritesBytes);
        const auto bytesOfText = text.toStdString();
        int elements = 0;

        for (auto at = bytesOfText.find ("<patch "); at != std::string::npos; at = bytesOfText.find ("<patch ", at + 1))
            ++elements;

        EXPECT_EQ (elements, 12000);
    }
    else if (seed.name == "cut" || seed.name == "pk_only")
    {
        EXPECT_GE (size, 2u);
        EXPECT_EQ (bytes[0], target == "morda_single" && seed.name == "cut" ? 'M' : 'P');
    }
    else
    {
        ADD_FAILURE() << "unknown hostile seed " << seed.name;
    }
}

TEST_P (FuzzSeeds, ValidSeedsOpenAsTheirKindAndHostileOnesAreHandled)
{
    const auto seeds = fuzzseeds::seedsFor (GetParam());
    int valid = 0;

    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.name);
        ASSERT_GT (seed.bytes.getSize(), 0u);

        if (seed.hostile)
        {
            expectHostileShape (GetParam(), seed);
            expectHostileSeedHandled (GetParam(), seed, fileFor (seed));
            continue;
        }

        ++valid;
        EXPECT_GT (readValidSeed (GetParam(), seed, fileFor (seed)), 0);
    }

    EXPECT_GT (valid, 0);
}

INSTANTIATE_TEST_SUITE_P (EveryFileTarget, FuzzSeeds, ::testing::ValuesIn (fuzzseeds::fileTargets()),
                          [] (const auto& info) { return info.param; });
}

namespace
{
/** The receive target's seeds, fed through the link's receive paths as the
    target feeds them: replies reach the queue and retire the requests they
    answer; what the link drops (a frame past its cap, bytes that are no
    frame of ours) posts nothing and leaves the requests waiting. */
TEST (ReceiveSeeds, ReachTheQueueThroughTheLinksReceivePaths)
{
    struct Expected { std::string name; int responses, stillWaiting; };
    constexpr int waiting = (int) std::size (receivepath::ReceivePath::waitingRequests);
    const std::vector<Expected> table {
        { "midi_replies", waiting, 0 },
        { "serial_replies", waiting, 0 },
        { "midi_slices", 1, waiting - 1 },
        { "serial_slices", 1, waiting - 1 },
        { "midi_overlong_frame", 0, waiting },
        { "midi_noise", 0, waiting },
        { "serial_unended_frame", 0, waiting },
    };

    std::atomic<int> responses { 0 };
    receivepath::ReceivePath path ([&responses] (CommRespMessage::Ptr) { ++responses; });
    const auto seeds = fuzzseeds::seedsFor (fuzzseeds::receiveTarget);
    EXPECT_EQ (seeds.size(), table.size());

    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.name);
        const auto expected = std::find_if (table.begin(), table.end(), [&seed] (const Expected& e) { return e.name == seed.name; });
        ASSERT_NE (expected, table.end());

        responses = 0;
        path.receive (receivedbytes::decode (static_cast<const uint8_t*> (seed.bytes.getData()), seed.bytes.getSize()));

        EXPECT_EQ (responses.load(), expected->responses);
        EXPECT_EQ (path.getQueue().getQueuedCount(), expected->stillWaiting);
    }

    selectLine (false);
}
}
