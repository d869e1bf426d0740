// Hostile bank and backup files of at most 1 MB, opened the way a pane or
// Restore opens them: the processor time and memory each takes to be
// settled (read or refused).
//
// The files are made here, for every kind the program opens (single and
// multi bank files of both lines, and the three backup forms): deflated
// zeros (one huge entry, one that inflates past what the directory says,
// many entries), many small entries, overlapping entries (many directory
// entries pointing at one local entry), padded banks (Mordatrone banks with
// large unreferenced padding or large extension blocks, Tarqatrone banks with
// over-long entries), and for reference one full real bank or backup of each
// kind.
//
// Each file is opened in a fresh child process (this program run again with
// --open), so one file's memory cannot hide in another's: the child measures
// the processor time of the open itself (CLOCK_PROCESS_CPUTIME_ID) and, at
// its end, its peak resident memory (VmHWM of /proc/self/status: the whole
// process, the runtime and the bank or backup image included; wait4's
// ru_maxrss would also count the parent's pages the child had before its
// exec). A child that allocates the bank or image and opens nothing gives
// the baseline.
//
//   orvek_bomb_bench [--runs N] [--only TEXT]     (default 3 runs, the slowest kept)
//   orvek_bomb_bench --write FOLDER [--only TEXT]   (writes the files there and opens none)

#include "banks/BankBench.h"
#include "banks/files/MordaBankImage.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"
#include "banks/state/SharedState.h"
#include "support/HostileShapes.h"
#include "support/LineScope.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
using hostile::appendInt32LE;
using shapes::maxHostileFileBytes;
constexpr double cpuBudgetMs = 250.0;
constexpr double memoryBudgetMb = 100.0;

using Bytes = std::vector<uint8_t>;

enum class Kind { tarqaSingle, tarqaMulti, mordaSingle, mordaMulti, tarqaBackup, zentarBackup, mordaBackup };

const Kind allKinds[] = { Kind::tarqaSingle, Kind::tarqaMulti, Kind::mordaSingle, Kind::mordaMulti,
                          Kind::tarqaBackup, Kind::zentarBackup, Kind::mordaBackup };

bool isMorda (Kind kind)   { return kind == Kind::mordaSingle || kind == Kind::mordaMulti || kind == Kind::mordaBackup; }
bool isBackup (Kind kind)  { return kind == Kind::tarqaBackup || kind == Kind::zentarBackup || kind == Kind::mordaBackup; }
bool isMulti (Kind kind)   { return kind == Kind::tarqaMulti || kind == Kind::mordaMulti; }

const char* extensionOf (Kind kind)
{
    switch (kind)
    {
        case Kind::tarqaSingle:  return ".tarqa";
        case Kind::tarqaMulti:   return ".tarqamulti";
        case Kind::mordaSingle:  return ".Mordatrone";
        case Kind::mordaMulti:   return ".Mordatronemulti";
        case Kind::tarqaBackup:  return ".tarqabackup";
        case Kind::zentarBackup: return ".tarqaztrbackup";
        case Kind::mordaBackup:  return ".Mordatronebackup";
    }

    return "";
}

//==============================================================================
void putUInt16 (Bytes& out, uint32_t value)
{
    out.push_back ((uint8_t) value);
    out.push_back ((uint8_t) (value >> 8));
}

void putUInt32 (Bytes& out, uint32_t value)
{
    putUInt16 (out, value & 0xffff);
    putUInt16 (out, value >> 16);
}

/** An entry's data as it lies in an archive. */
struct Payload
{
    Bytes data;                 // stored bytes, or a raw deflate stream
    uint16_t method = 0;        // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint64_t size = 0;          // bytes it inflates to
};

Payload stored (const Bytes& bytes)
{
    Payload p;
    p.data = bytes;
    p.crc = (uint32_t) crc32 (0, bytes.data(), (uInt) bytes.size());
    p.size = bytes.size();
    return p;
}

/** Raw deflate of prefix then zeros zero bytes, made once per shape. */
Payload deflated (const Bytes& prefix, uint64_t zeros)
{
    static std::map<std::pair<Bytes, uint64_t>, Payload> made;
    const auto key = std::make_pair (prefix, zeros);

    if (const auto found = made.find (key); found != made.end())
        return found->second;

    z_stream z {};
    deflateInit2 (&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    Payload p;
    p.method = 8;
    p.size = prefix.size() + zeros;
    p.crc = (uint32_t) crc32 (0, prefix.data(), (uInt) prefix.size());

    static const Bytes zeroBlock (1 << 20, 0);
    Bytes out (1 << 20);

    const auto pump = [&] (const uint8_t* in, size_t size, int flush)
    {
        z.next_in = const_cast<Bytef*> (in);
        z.avail_in = (uInt) size;

        do
        {
            z.next_out = out.data();
            z.avail_out = (uInt) out.size();
            deflate (&z, flush);
            p.data.insert (p.data.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    };

    pump (prefix.data(), prefix.size(), Z_NO_FLUSH);

    for (uint64_t left = zeros; left > 0;)
    {
        const auto step = (size_t) std::min<uint64_t> (left, zeroBlock.size());
        pump (zeroBlock.data(), step, Z_NO_FLUSH);
        p.crc = (uint32_t) crc32 (p.crc, zeroBlock.data(), (uInt) step);
        left -= step;
    }

    pump (nullptr, 0, Z_FINISH);
    deflateEnd (&z);
    made[key] = p;
    return p;
}

/** A zip archive written field by field, so its directory may say what it likes. */
class Zip
{
public:
    /** Adds a local entry; returns its offset. */
    uint32_t addLocal (const std::string& name, const Payload& payload)
    {
        const auto offset = (uint32_t) bytes.size();
        putUInt32 (bytes, 0x04034b50);
        putUInt16 (bytes, 20);
        putUInt16 (bytes, 0);
        putUInt16 (bytes, payload.method);
        putUInt32 (bytes, 0);   // time and date
        putUInt32 (bytes, payload.crc);
        putUInt32 (bytes, (uint32_t) payload.data.size());
        putUInt32 (bytes, (uint32_t) payload.size);
        putUInt16 (bytes, (uint32_t) name.size());
        putUInt16 (bytes, 0);
        bytes.insert (bytes.end(), name.begin(), name.end());
        bytes.insert (bytes.end(), payload.data.begin(), payload.data.end());
        return offset;
    }

    /** A directory entry for a local entry; claimedSize is what it says the entry inflates to. */
    void addDirectoryEntry (const std::string& name, uint32_t offset, const Payload& payload, uint64_t claimedSize, uint32_t crc)
    {
        putUInt32 (directory, 0x02014b50);
        putUInt16 (directory, 20);
        putUInt16 (directory, 20);
        putUInt16 (directory, 0);
        putUInt16 (directory, payload.method);
        putUInt32 (directory, 0);
        putUInt32 (directory, crc);
        putUInt32 (directory, (uint32_t) payload.data.size());
        putUInt32 (directory, (uint32_t) claimedSize);
        putUInt16 (directory, (uint32_t) name.size());
        putUInt32 (directory, 0);   // extra and comment lengths
        putUInt32 (directory, 0);   // disk and internal attributes
        putUInt32 (directory, 0);   // external attributes
        putUInt32 (directory, offset);
        directory.insert (directory.end(), name.begin(), name.end());
        ++count;
    }

    void add (const std::string& name, const Payload& payload)
    {
        addDirectoryEntry (name, addLocal (name, payload), payload, payload.size, payload.crc);
    }

    size_t size() const { return bytes.size() + directory.size() + 22; }
    int entries() const { return count; }

    Bytes finish() const
    {
        auto out = bytes;
        out.insert (out.end(), directory.begin(), directory.end());
        putUInt32 (out, 0x06054b50);
        putUInt32 (out, 0);
        putUInt16 (out, (uint32_t) count);
        putUInt16 (out, (uint32_t) count);
        putUInt32 (out, (uint32_t) directory.size());
        putUInt32 (out, (uint32_t) bytes.size());
        putUInt16 (out, 0);
        return out;
    }

private:
    Bytes bytes, directory;
    int count = 0;
};

//==============================================================================
/** The names a reader of the kind takes, one after another (repeating). */
std::string readableName (Kind kind, int i)
{
    static const char* const multiPieces[] = { "U_", "L_", "M_" };
    const int slot = i % 128, bank = (i / 128) % 13;

    switch (kind)
    {
        case Kind::tarqaSingle:
            return shapes::patchEntryName ("", slot);
        case Kind::tarqaMulti:
            return shapes::patchEntryName (multiPieces[(i / 128) % 3], slot);
        case Kind::tarqaBackup:
            return shapes::patchEntryName (shapes::backupBankName ((i / 128) % 8) + std::string ("/"), slot);
        case Kind::zentarBackup:
            return shapes::patchEntryName (shapes::backupBankName (bank) + std::string ("/")
                                               + (bank < 8 ? "" : multiPieces[(i / 1664) % 3]), slot);
        case Kind::mordaBackup:
            return shapes::backupBankName (i % 13);
        case Kind::mordaSingle:
        case Kind::mordaMulti:
            break;
    }

    return {};
}

/** Entries of a backup that are not banks; the favourites list is read first. */
void addBackupExtras (Zip& zip, bool morda)
{
    juce::String favourites = "<list>";

    for (int id = 0; id < 100; ++id)
        favourites += "<patch id=\"" + juce::String::formatted ("0x%04x", id) + "\"/>";

    favourites += "</list>";
    const auto* text = favourites.toRawUTF8();
    zip.add ("tarqatrone.tarqafav", stored (Bytes (text, text + std::strlen (text))));

    if (morda)
        zip.add ("arpPhrase", stored (Bytes (100, 7)));

    zip.add ("timestamp", stored (Bytes (29, '0')));
}

/** A Mordatrone bank file: count entries from slot 0, each a 5120-byte patch
    with an extension block of blockBytes (none when 0); multis get a
    256-byte record and two such parts. padding zeros follow the data. */
Bytes mordaBank (bool multi, int count, int32_t blockBytes, size_t padding = 0)
{
    const auto record = hostile::largeMordaRecord (blockBytes);
    auto out = hostile::mordaBankHeader (multi, count);

    const auto recordBytes = (int32_t) record.size();
    const int32_t perEntry = multi ? 256 + 2 * recordBytes : recordBytes;

    for (int i = 0; i < count; ++i)
    {
        const int32_t at = i * perEntry;
        appendInt32LE (out, i % 128);

        if (multi)
        {
            for (auto field : { at, 256, at + 256, recordBytes, at + 256 + recordBytes, recordBytes })
                appendInt32LE (out, field);
        }
        else
        {
            appendInt32LE (out, at);
            appendInt32LE (out, recordBytes);
        }
    }

    for (int i = 0; i < count; ++i)
    {
        if (multi)
            out.insert (out.end(), 256, 0x33);

        for (int part = 0; part < (multi ? 2 : 1); ++part)
            out.insert (out.end(), record.begin(), record.end());
    }

    out.resize (out.size() + padding, 0);
    return out;
}

struct Bomb
{
    std::string name;
    Bytes bytes;
};

/** As many entries as fit in the file, each made by add (i). */
Bytes fill (Zip& zip, size_t perEntry, const std::function<void (Zip&, int)>& add, int maxEntries = 65535)
{
    for (int i = 0; i < maxEntries && zip.size() + perEntry + 200 < maxHostileFileBytes; ++i)
        add (zip, i);

    return zip.finish();
}

/** The largest entry a reader of the kind takes, for entries that claim to be at that limit. */
uint64_t readerLimit (Kind kind, int i)
{
    switch (kind)
    {
        case Kind::tarqaSingle:
        case Kind::tarqaBackup:
            return 2786;
        case Kind::tarqaMulti:
        case Kind::zentarBackup:
            return readableName (kind, i).find ("M_") != std::string::npos ? 128 : 2786;
        case Kind::mordaBackup:
            return (uint64_t) (i % 13 < 8 ? MordaBankFormat::maxSingleBankBytes : MordaBankFormat::maxMultiBankBytes);
        case Kind::mordaSingle:
        case Kind::mordaMulti:
            break;
    }

    return 0;
}

/** The eight single banks of a Mordatrone backup as one local entry, the five multi banks as another. */
void addMordaBanks (Zip& zip, const Payload& single, const Payload& multi)
{
    const auto singleAt = zip.addLocal ("A", single);
    const auto multiAt = zip.addLocal ("M1", multi);

    for (int b = 0; b < 13; ++b)
    {
        const auto& payload = b < 8 ? single : multi;
        zip.addDirectoryEntry (readableName (Kind::mordaBackup, b), b < 8 ? singleAt : multiAt, payload, payload.size, payload.crc);
    }
}

std::vector<Bomb> zipBombs (Kind kind)
{
    std::vector<Bomb> bombs;
    const bool backup = isBackup (kind);
    const auto finishBackup = [&] (Zip& zip) { if (backup) addBackupExtras (zip, isMorda (kind)); };

    // One readable entry of 900 MiB of zeros, as its directory says.
    {
        Zip zip;
        finishBackup (zip);
        zip.add (readableName (kind, 0), deflated ({}, 900ull << 20));
        bombs.push_back ({ "zeros_one_entry", zip.finish() });
    }

    // One readable entry of 127 MiB, and two of 63 MiB, of zeros: less than any total a zip check might allow.
    {
        Zip zip;
        finishBackup (zip);
        zip.add (readableName (kind, 0), deflated ({}, 127ull << 20));
        bombs.push_back ({ "zeros_127MB_entry", zip.finish() });
    }

    {
        Zip zip;
        finishBackup (zip);
        zip.add (readableName (kind, 0), deflated ({}, 63ull << 20));
        zip.add (readableName (kind, kind == Kind::mordaBackup ? 1 : 128 * 3), deflated ({}, 63ull << 20));
        bombs.push_back ({ "zeros_two_63MB_entries", zip.finish() });
    }

    // The same data under a directory that says it is as long as the reader takes.
    {
        Zip zip;
        finishBackup (zip);
        const auto payload = deflated ({}, 900ull << 20);
        const auto claimed = readerLimit (kind, 0);
        const Bytes zeros ((size_t) claimed, 0);
        zip.addDirectoryEntry (readableName (kind, 0), zip.addLocal (readableName (kind, 0), payload), payload,
                               claimed, (uint32_t) crc32 (0, zeros.data(), (uInt) zeros.size()));
        bombs.push_back ({ "zeros_past_directory", zip.finish() });
    }

    // As many readable entries of zeros as fit in the file.
    const auto manyEntriesOf = [&] (const char* name, uint64_t zerosEach)
    {
        Zip zip;
        finishBackup (zip);
        const auto payload = deflated ({}, zerosEach);
        bombs.push_back ({ name, fill (zip, payload.data.size() + 90, [&] (Zip& z, int i) { z.add (readableName (kind, i), payload); }) });
    };

    manyEntriesOf ("zeros_many_entries", 1 << 20);

    // Many readable entries of zeros each as long as the reader takes, slots repeating.
    {
        Zip zip;
        finishBackup (zip);
        const auto perEntry = deflated ({}, readerLimit (kind, 0)).data.size() + 120;
        bombs.push_back ({ "zeros_at_limit_many", fill (zip, perEntry, [&] (Zip& z, int i)
                                                        { z.add (readableName (kind, i), deflated ({}, readerLimit (kind, i))); }) });
    }

    // Many small stored entries.
    {
        Zip zip;
        finishBackup (zip);
        const auto payload = stored (Bytes (1, 0x42));
        bombs.push_back ({ "many_entries", fill (zip, 130, [&] (Zip& z, int i) { z.add (readableName (kind, i), payload); }) });
    }

    // Every directory entry points at one local entry that is as long as the reader takes.
    {
        Zip zip;
        finishBackup (zip);
        const auto payload = deflated ({}, readerLimit (kind, 0));
        const auto name = readableName (kind, 0);
        const auto offset = zip.addLocal (name, payload);
        bombs.push_back ({ "overlapping_entries", fill (zip, 70, [&] (Zip& z, int i)
                                                        {
                                                            const auto entry = readableName (kind, i * (kind == Kind::mordaBackup ? 1 : 128));
                                                            z.addDirectoryEntry (entry, offset, payload, payload.size, payload.crc);
                                                        }) });
    }

    // The same with one local entry of 100 MB of zeros, which every directory entry claims.
    {
        Zip zip;
        finishBackup (zip);
        const auto payload = deflated ({}, 100ull << 20);
        const auto offset = zip.addLocal (readableName (kind, 0), payload);
        bombs.push_back ({ "overlapping_large", fill (zip, 70, [&] (Zip& z, int i)
                                                      { z.addDirectoryEntry (readableName (kind, i), offset, payload, payload.size, payload.crc); }) });
    }

    if (kind == Kind::mordaBackup)
    {
        // Valid banks with unreferenced padding of zeros: as long as a bank entry may be, and beyond.
        for (uint64_t padTo : { (uint64_t) 0, (uint64_t) 8 << 20, (uint64_t) 450 << 20 })
        {
            Zip zip;
            finishBackup (zip);
            const auto single = mordaBank (false, 128, 0);
            const auto multi = mordaBank (true, 128, 0);
            const auto singleTo = padTo > 0 ? padTo : (uint64_t) MordaBankFormat::maxSingleBankBytes;
            const auto multiTo = padTo > 0 ? padTo : (uint64_t) MordaBankFormat::maxMultiBankBytes;
            addMordaBanks (zip, deflated (single, singleTo - single.size()), deflated (multi, multiTo - multi.size()));
            bombs.push_back ({ padTo > 0 ? "padded_banks_" + std::to_string (padTo >> 20) + "MB" : std::string ("padded_banks_at_limit"),
                               zip.finish() });
        }

        // Banks whose every patch carries an extension block (deflated: the blocks are constant bytes):
        // as long as a bank allows on average, eight times that, and far beyond.
        for (int32_t block : { (int32_t) MordaBankFormat::extensionAllowanceBytes, 64 * 1024, 1000000 })
        {
            Zip zip;
            finishBackup (zip);
            addMordaBanks (zip, deflated (mordaBank (false, 128, block), 0), deflated (mordaBank (true, 128, block), 0));

            if (zip.size() < maxHostileFileBytes)
                bombs.push_back ({ "extension_blocks_" + std::to_string (block / 1024) + "KB", zip.finish() });
        }
    }
    else
    {
        // Over-long entries: 10 MB of zeros under each readable name of a bank.
        manyEntriesOf ("over_long_entries", 10 << 20);
    }

    return bombs;
}

std::vector<Bomb> mordaBankBombs (bool multi)
{
    std::vector<Bomb> bombs;
    const int entryBytes = multi ? 28 : 12;

    // A few patches, then padding up to the file's size.
    bombs.push_back ({ "padded_bank", mordaBank (multi, 8, 0, maxHostileFileBytes - 29 - 8 * entryBytes - 8 * (multi ? 10496 : 5120) - 64) });

    // One record with an extension block filling the file.
    bombs.push_back ({ "large_extension", mordaBank (multi, 1, multi ? 480000 : 990000) });

    // Every slot's entry pointing at one record whose block fills the file
    // (in a multi, every piece points at it).
    bombs.push_back ({ "shared_extension", shapes::sharedExtensionMordaBank (multi, 990000) });

    // As many index entries as fit, all for slot 0 and the one small record.
    bombs.push_back ({ "many_index_entries", [&]
    {
        const int count = (int) ((maxHostileFileBytes - 29 - 10496) / (size_t) entryBytes);
        auto out = mordaBank (multi, 1, 0);
        auto bank = hostile::mordaBankHeader (multi, count);
        const Bytes entry (out.begin() + 29, out.begin() + 29 + entryBytes);

        for (int i = 0; i < count; ++i)
            bank.insert (bank.end(), entry.begin(), entry.end());

        bank.insert (bank.end(), out.begin() + 29 + entryBytes, out.end());
        return bank;
    }() });

    return bombs;
}

/** A full bank or backup of the kind, written by the program. */
Bytes fullFileOf (Kind kind, const juce::File& folder)
{
    selectLine (isMorda (kind));
    const auto file = folder.getChildFile (juce::String ("full") + extensionOf (kind));
    const auto morda = isMorda (kind);

    const auto fullBank = [morda] (bool multi)
    {
        auto bank = std::make_unique<BankBench> (multi ? (morda ? BankKind::mordaMulti : BankKind::tarqaMulti)
                                                       : (morda ? BankKind::mordaSingle : BankKind::tarqaSingle));
        bank->fill();
        return bank;
    };

    if (isBackup (kind))
    {
        auto image = std::make_unique<UnitBackupImage>();
        const auto banks = fullBank (false);

        for (auto& bank : image->banks)
            for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
                bank.copySlotFrom (*banks->single, slot, slot);

        if (kind != Kind::tarqaBackup)
        {
            juce::SparseSet<int> everySlot;
            everySlot.addRange ({ 0, SlotSize::slotsPerBank });
            const auto records = fullBank (true)->multi->getMultiPatches (everySlot);

            for (auto& multi : image->multis)
                multi.setMultiPatches (records, 0);
        }

        for (int id = 0; id < 13 * 128; id += 7)
            image->favourites.ids.push_back ((uint16_t) id);

        for (auto& table : image->microTunings)
            table.length = 1024;

        if (morda)
            image->arpPhrase.assign (4096, 3);

        writeBackupArchive (*image, file.getFullPathName());
    }
    else
    {
        const auto bank = fullBank (isMulti (kind));
        bank->single != nullptr ? bank->single->saveToFile (file.getFullPathName())
                                : bank->multi->saveToFile (file.getFullPathName());
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();
    const auto* data = static_cast<const uint8_t*> (bytes.getData());
    return Bytes (data, data + bytes.getSize());
}

//==============================================================================
/** The process's peak resident memory in MB. */
double peakResidentMb()
{
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith ("VmHWM:"))
            return (double) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;

    return 0.0;
}

/** In the child: opens the file as the program does and prints "held cpuMs peakMb". */
int openInChild (Kind kind, const char* path)
{
    selectLine (isMorda (kind));
    std::unique_ptr<TarqaDat> single;
    std::unique_ptr<MultiTarqaDat> multi;

    if (isBackup (kind))
        theBackupImage();
    else if (isMulti (kind))
        multi = std::make_unique<MultiTarqaDat>();
    else
        single = std::make_unique<TarqaDat>();

    timespec start {}, end {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &start);
    int held = -1;

    if (std::strcmp (path, "-") != 0)
    {
        if (isBackup (kind))
        {
            auto& image = theBackupImage();

            if (loadBackupFile (path))
            {
                held = (int) image.favourites.ids.size();

                for (auto& bank : image.banks)
                    held += bank.countPatches();

                for (auto& bank : image.multis)
                    held += bank.countComplete();
            }
        }
        else if (multi != nullptr)
        {
            held = multi->load (path) == 0 ? multi->countComplete() + multi->upperPart.countPatches() : -1;
        }
        else
        {
            held = single->load (path) == 0 ? single->countPatches() : -1;
        }
    }

    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &end);
    const auto cpuMs = (double) (end.tv_sec - start.tv_sec) * 1000.0 + (double) (end.tv_nsec - start.tv_nsec) / 1.0e6;
    std::printf ("%d %.3f %.3f\n", held, cpuMs, peakResidentMb());
    return 0;
}

struct Measure
{
    bool ok = false;
    int held = -1;
    double cpuMs = 0.0;
    double peakMb = 0.0;
};

Measure runChild (Kind kind, const std::string& path)
{
    int pipeEnds[2];

    if (::pipe (pipeEnds) != 0)
        return {};

    const auto pid = ::fork();

    if (pid == 0)
    {
        ::dup2 (pipeEnds[1], STDOUT_FILENO);
        ::close (pipeEnds[0]);
        ::close (pipeEnds[1]);
        const auto kindText = std::to_string ((int) kind);
        const char* argv[] = { "orvek_bomb_bench", "--open", kindText.c_str(), path.c_str(), nullptr };
        ::execv ("/proc/self/exe", const_cast<char* const*> (argv));
        ::_exit (127);
    }

    ::close (pipeEnds[1]);
    std::string output;
    char buffer[256];

    for (ssize_t got; (got = ::read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
        output.append (buffer, (size_t) got);

    ::close (pipeEnds[0]);
    int status = 0;

    if (pid < 0 || ::waitpid (pid, &status, 0) != pid)
        return {};

    Measure m;
    m.ok = WIFEXITED (status) && WEXITSTATUS (status) == 0
        && std::sscanf (output.c_str(), "%d %lf %lf", &m.held, &m.cpuMs, &m.peakMb) == 3;
    return m;
}
}

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], "--open") == 0)
        return openInChild ((Kind) std::atoi (argv[2]), argv[3]);

    int runs = 3;
    std::string only, writeTo;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));
        else if (std::strcmp (argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (std::strcmp (argv[i], "--write") == 0)
            writeTo = argv[i + 1];
    }

    const auto folder = writeTo.empty() ? juce::File::createTempFile ("bomb-bench")
                                        : juce::File::getCurrentWorkingDirectory().getChildFile (writeTo);
    folder.createDirectory();
    bool allOk = true, withinBudget = true;
    double worstCpu = 0.0, worstPeak = 0.0;

    double loadAverage[3] = {};
    const auto loads = getloadavg (loadAverage, 3);
    std::printf ("Hostile files of at most %zu bytes, each opened in a fresh process, slowest of %d runs"
                 " (load average %.2f).\nheld: patches, multis and favourites read, or 'refused'."
                 " CPU: the open alone. Peak: the whole process.\n",
                 maxHostileFileBytes, runs, loads > 0 ? loadAverage[0] : -1.0);
    std::printf ("%-20s %-24s %9s %8s %9s %9s %11s\n", "kind", "file", "bytes", "held", "CPU ms", "peak MB", "baseline MB");

    for (auto kind : allKinds)
    {
        std::vector<Bomb> bombs;
        bombs.push_back ({ "full (real)", fullFileOf (kind, folder) });

        for (auto& bomb : (kind == Kind::mordaSingle || kind == Kind::mordaMulti) ? mordaBankBombs (isMulti (kind)) : zipBombs (kind))
            bombs.push_back (std::move (bomb));

        // Writing the files opens none, so it needs no baseline either.
        const auto baseline = writeTo.empty() ? runChild (kind, "-") : Measure {};

        for (const auto& bomb : bombs)
        {
            const auto label = std::string (extensionOf (kind)) + " " + bomb.name;

            if (! only.empty() && label.find (only) == std::string::npos)
                continue;

            const auto isReal = bomb.name.rfind ("full", 0) == 0;

            if (! isReal && bomb.bytes.size() > maxHostileFileBytes)
            {
                std::printf ("%-20s %-24s %9zu   (larger than the hostile files measured: left out)\n",
                             extensionOf (kind), bomb.name.c_str(), bomb.bytes.size());
                continue;
            }

            const auto file = folder.getChildFile (juce::String (bomb.name).replaceCharacters (" ()", "___") + extensionOf (kind));
            file.replaceWithData (bomb.bytes.data(), bomb.bytes.size());

            if (! writeTo.empty())
            {
                std::printf ("%s\n", file.getFullPathName().toRawUTF8());
                continue;
            }

            Measure worst;

            for (int run = 0; run < runs; ++run)
            {
                const auto m = runChild (kind, file.getFullPathName().toStdString());
                allOk = allOk && m.ok;
                worst.ok = m.ok;
                worst.held = m.held;
                worst.cpuMs = std::max (worst.cpuMs, m.cpuMs);
                worst.peakMb = std::max (worst.peakMb, m.peakMb);
            }

            const auto over = ! isReal && (worst.cpuMs > cpuBudgetMs || worst.peakMb > memoryBudgetMb);
            withinBudget = withinBudget && ! over;

            if (! isReal)
            {
                worstCpu = std::max (worstCpu, worst.cpuMs);
                worstPeak = std::max (worstPeak, worst.peakMb);
            }

            const auto held = worst.held < 0 ? std::string ("refused") : std::to_string (worst.held);
            std::printf ("%-20s %-24s %9zu %8s %9.1f %9.1f %11.1f%s%s\n", extensionOf (kind), bomb.name.c_str(),
                         bomb.bytes.size(), held.c_str(), worst.cpuMs, worst.peakMb, baseline.peakMb,
                         worst.ok ? "" : "   (child failed)", over ? "   OVER BUDGET" : "");
            file.deleteFile();
        }
    }

    if (! writeTo.empty())
        return 0;

    folder.deleteRecursively();
    std::printf ("Hostile files: slowest %.1f ms of processor time (budget %.0f ms), largest peak %.1f MB (budget %.0f MB).\n",
                 worstCpu, cpuBudgetMs, worstPeak, memoryBudgetMb);

    if (! allOk)
        std::printf ("error: a child process failed\n");

    return allOk && withinBudget ? 0 : 1;
}
