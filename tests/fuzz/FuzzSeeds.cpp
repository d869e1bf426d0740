/*
 * Builds the starting inputs for each fuzz target and writes them to disk. `seedsFor` maps a
 * target name to a builder for its family. Most builders fill real model objects (single banks,
 * multi banks, backup images) with patches from a fixed `juce::Random` seed and serialise them
 * with the program's own writers, so every run yields the same bytes. Seeds marked hostile are
 * shaped to stress the readers: zip bombs, cut files, deep nesting and overlong lists. The writers
 * follow the global line that `selectLine` sets, so builders switch it as they go and `seedsFor`
 * puts it back. `writeAll` sorts hostile seeds into a regressions folder and the others into a
 * seeds folder, one subfolder per target.
 */
#include "FuzzSeeds.h"

#include "ListingInput.h"
#include "ReceivePath.h"
#include "banks/files/FavFile.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/files/UserFolders.h"
#include "banks/files/ZipHelpers.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"
#include "banks/state/SharedState.h"
#include "link/protocol/SysExCodes.h"
#include "link/protocol/SysExSlicing.h"
#include "tests/firmware/FirmwareFileBuilder.h"
#include "tests/support/HostileShapes.h"
#include "tests/support/LineScope.h"

#include <map>
#include <memory>

namespace fuzzseeds
{
namespace
{
    // Deep enough to overflow the XML parser's stack in the fuzz build.
    constexpr int quotedLevels = 30000;

    // Bombs: files of at most a megabyte whose entries claim far more. Just
    // under what the integrity check takes in all, so it inflates them.
    constexpr juce::int64 bombBytes = 127 * 1024 * 1024;
    // Used by the "many_entries" bomb: this many one-byte entries, each named like an entry its
    // reader looks at.
    constexpr int bombEntries = 8000;

    // The fixed seed makes the output repeatable: the same seed and length always give the same
    // bytes, so the written seed files stay identical from run to run.
    std::vector<uint8_t> randomBytes (int seed, int length)
    {
        juce::Random random (seed);
        std::vector<uint8_t> out ((size_t) length);

        for (auto& b : out)
            b = (uint8_t) random.nextInt (256);

        return out;
    }

    /** Patch bytes with a readable name where the name field is. */
    std::vector<uint8_t> patchBytes (int seed, int length)
    {
        // The output is random, except that bytes 5 to 21 are zeroed and then start with the name.
        // "Seed " plus at most three digits is at most 8 bytes, so the zeros after it end the
        // name. For example, seed 1205 gives "Seed 205". Patches of 22 bytes or fewer keep their
        // random bytes.
        auto out = randomBytes (seed, length);
        const auto name = "Seed " + std::to_string (seed % 1000);

        if (length > 22)
        {
            std::fill (out.begin() + 5, out.begin() + 22, 0);
            std::copy (name.begin(), name.end(), out.begin() + 5);
        }

        return out;
    }

    // Each overload copies the bytes into a new block. The string overload takes the UTF-8 byte
    // count, so no terminator is included.
    juce::MemoryBlock toBlock (const void* data, size_t size) { return { data, size }; }
    juce::MemoryBlock toBlock (const std::vector<uint8_t>& bytes) { return toBlock (bytes.data(), bytes.size()); }
    juce::MemoryBlock toBlock (const juce::String& text) { return toBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    // Writes every entry added to the builder into memory. No progress callback is passed.
    juce::MemoryBlock archiveOf (juce::ZipFile::Builder& builder)
    {
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    // The block length counts the 12 bytes of the fixed words plus the extra bytes, so `extension
    // (40)` has a `blockLength` of 52. `make_unique` of an array value-initialises it, so the
    // extra bytes are zeros.
    PatchExtension extension (uint32_t extraLength)
    {
        PatchExtension block;
        block.blockLength = extraLength + 12;
        block.word1 = 1;
        block.word2 = 2;
        block.extraLength = extraLength;
        block.extra = std::make_unique<uint8_t[]> (extraLength);
        return block;
    }

    /** The name of entry i of a zip-based target's bomb: one its reader looks at. */
    juce::String bombEntryName (const std::string& target, int i)
    {
        // A Mordatrone backup alternates kinds. Odd i names a micro-tuning table ((i / 2) % 32, in
        // hex), and even i names bank (i / 2) % 14, where 13 means the arp phrase. For example, i
        // = 27 gives "microtuning/0d" and i = 26 gives "arpPhrase". Other targets name a patch
        // entry in slot i % slotsPerBank, with a "U_" prefix for multis and "A/" for Tarqa
        // backups.
        if (target == "backup_morda")
        {
            const auto entry = (i / 2) % 14;

            if (i % 2 != 0)
                return juce::String::formatted ("microtuning/%02x", (i / 2) % 32);

            return entry < 13 ? shapes::backupBankName (entry) : "arpPhrase";
        }

        const auto prefix = target == "tarqa_multi" ? "U_" : target == "backup_tarqa" ? "A/" : "";
        return shapes::patchEntryName (prefix, i % SlotSize::slotsPerBank, "Bomb" + std::to_string (i));
    }

    juce::MemoryBlock bombArchive (const std::vector<shapes::BombEntry>& entries)
    {
        return toBlock (shapes::deflatedArchive (entries));
    }

    /** The bombs of a zip-based target: deflated zeros in one entry (two for
        a Mordatrone backup, whose banks are whole files), thousands of tiny
        entries, and a full bank whose every entry is padded with zeros. */
    std::vector<Seed> zipBombSeeds (const std::string& target, const juce::MemoryBlock& paddedMordaBank)
    {
        using shapes::BombEntry;
        // Each `BombEntry` is a name, its literal bytes, and a count of zeros appended before
        // deflating. Here every entry holds one byte (i truncated to 8 bits) and no zeros.
        std::vector<Seed> seeds;
        std::vector<BombEntry> many;

        for (int i = 0; i < bombEntries; ++i)
            many.push_back ({ bombEntryName (target, i), { (uint8_t) i }, 0 });

        seeds.push_back ({ "many_entries", bombArchive (many), true });

        if (target == "backup_morda")
        {
            // The two halves together inflate to `bombBytes`, spread over two entries instead of
            // one.
            seeds.push_back ({ "zeros_entries", bombArchive ({ { "A", {}, bombBytes / 2 }, { "B", {}, bombBytes / 2 } }), true });

            const auto* bank = static_cast<const uint8_t*> (paddedMordaBank.getData());
            // A real bank file followed by enough zeros that the entry inflates to exactly
            // `bombBytes`.
            seeds.push_back ({ "padded_bank", bombArchive ({ { "A", { bank, bank + paddedMordaBank.getSize() },
                                                               bombBytes - (juce::int64) paddedMordaBank.getSize() } }), true });
            return seeds;
        }

        // One entry with a name the reader accepts, holding only zeros.
        seeds.push_back ({ "zeros_entry", bombArchive ({ { bombEntryName (target, 0), {}, bombBytes } }), true });

        std::vector<BombEntry> padded;
        constexpr auto patchBytesEach = SlotSize::tarqaFilePatch;

        // Each slot holds a full-size random patch padded so that the entry inflates to `bombBytes
        // / slotsPerBank`. The whole bank then claims `bombBytes`, less the remainder of that
        // division.
        for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
            padded.push_back ({ bombEntryName (target, slot), randomBytes (slot, patchBytesEach),
                                bombBytes / SlotSize::slotsPerBank - patchBytesEach });

        seeds.push_back ({ "padded_bank", bombArchive (padded), true });
        return seeds;
    }

    /** Fills the given slots of a single bank with patches of both lines. */
    void fillSingle (TarqaDat& bank, const std::vector<int>& slots, int tarqaLength, int mordaLength, int seed)
    {
        // The two lines draw from different seeds (seed + s and seed + 500 + s), so their patches
        // differ. A slot given twice is simply overwritten.
        for (const auto s : slots)
        {
            const auto tarqa = patchBytes (seed + s, tarqaLength), morda = patchBytes (seed + 500 + s, mordaLength);
            bank.setTarqaPatchData (s, tarqa.data(), tarqaLength);
            bank.setMordaPatchData (s, morda.data(), mordaLength);
        }
    }

    std::vector<int> allSlots()
    {
        std::vector<int> slots;

        for (int s = 0; s < SlotSize::slotsPerBank; ++s)
            slots.push_back (s);

        return slots;
    }

    void fillMulti (MultiTarqaDat& multi, const std::vector<int>& slots, int partLength, int seed)
    {
        // The Tarqa line's part patches are capped at the Tarqa file patch size, while the
        // Mordatrone line takes `partLength` as given. The lower part and the multi records use
        // seed offsets 3000, 6000 and 7000 so they never repeat the upper part's bytes.
        fillSingle (multi.upperPart, slots, juce::jmin (partLength, SlotSize::tarqaFilePatch), partLength, seed);
        fillSingle (multi.lowerPart, slots, juce::jmin (partLength, SlotSize::tarqaFilePatch), partLength, seed + 3000);

        for (const auto s : slots)
        {
            const auto tarqa = patchBytes (seed + 6000 + s, SlotSize::tarqaMulti);
            const auto morda = patchBytes (seed + 7000 + s, SlotSize::mordaMulti);
            multi.setTarqaMultiData (s, tarqa.data(), SlotSize::tarqaMulti);
            multi.setMordaMultiData (s, morda.data(), SlotSize::mordaMulti);
        }
    }

    // The line is selected first because the writers follow it. A Mordatrone bank is one stream
    // written by `writeMordaBank`, while a Tarqa bank becomes a zip archive of its entries.
    template <class Bank>
    juce::MemoryBlock bankFile (Bank& bank, bool morda)
    {
        selectLine (morda);

        if (morda)
        {
            juce::MemoryOutputStream out;
            bank.writeMordaBank (out);
            return out.getMemoryBlock();
        }

        juce::ZipFile::Builder builder;
        bank.addZipEntries (builder, {});
        return archiveOf (builder);
    }

    /** A bank file with zeros after its records, up to a megabyte. */
    juce::MemoryBlock paddedFile (juce::MemoryBlock file)
    {
        // Growing the block with `true` zero-fills the new bytes. A file already at least
        // `maxHostileFileBytes` long is returned unchanged.
        file.setSize (juce::jmax (file.getSize(), shapes::maxHostileFileBytes), true);
        return file;
    }

    /** A favourites list of 12,000 ids written without layout: more ids than
        a unit holds, so the reader refuses it, though its text is short. */
    juce::String longFavouritesText()
    {
        // The ids are written in hex with no indentation or line breaks, so the text stays short
        // while the count runs to 12,000.
        juce::MemoryOutputStream text;
        text << "<list>";

        for (const auto id : longFavouritesIds())
            text << "<patch id=\"" << juce::String::formatted ("0x%04x", (unsigned int) id) << "\"/>";

        text << "</list>";
        return text.toUTF8();
    }

    std::vector<Seed> singleBankSeeds (bool morda)
    {
        std::vector<Seed> seeds;
        auto bank = std::make_unique<TarqaDat>();

        // Slots 0, 5 and 127 get short patches. Slot 5 is then overwritten with full-size patches,
        // given a 40-byte extension and the factory flag, so "three" mixes patch sizes.
        fillSingle (*bank, { 0, 5, 127 }, 100, 300, 1);
        fillSingle (*bank, { 5 }, SlotSize::tarqaFilePatch, SlotSize::mordaFilePatch, 20);
        const auto block = extension (40);
        bank->setPatchExtension (5, &block);
        bank->factoryFlag = 1;
        seeds.push_back ({ "three", bankFile (*bank, morda) });

        // Clearing first keeps the three earlier slots from surviving into the "full" bank.
        bank->clearSlots();
        fillSingle (*bank, allSlots(), SlotSize::tarqaFilePatch, SlotSize::mordaFilePatch, 100);
        const auto full = bankFile (*bank, morda);
        seeds.push_back ({ "full", full });

        // A bank cut short, and a file that holds only the zip signature.
        seeds.push_back ({ "cut", toBlock (full.getData(), full.getSize() / 2), true });
        seeds.push_back ({ "pk_only", toBlock ("PK", 2), true });

        if (morda)
        {
            seeds.push_back ({ "shared_extension", toBlock (shapes::sharedExtensionMordaBank (false)), true });
            // `seeds.front()` is "three", the small bank, so this is that bank followed by zeros
            // up to the hostile size.
            seeds.push_back ({ "padded_file", paddedFile (seeds.front().bytes), true });
            return seeds;
        }

        // Only Tarqa banks are zip archives, so only they get zip bombs. The Mordatrone branch has
        // already returned.
        const auto bombs = zipBombSeeds ("tarqa_single", {});
        seeds.insert (seeds.end(), bombs.begin(), bombs.end());
        return seeds;
    }

    std::vector<Seed> multiBankSeeds (bool morda)
    {
        std::vector<Seed> seeds;
        auto multi = std::make_unique<MultiTarqaDat>();

        // Slots 1 and 2 are filled, and the upper part of slot 2 gets a 40-byte extension.
        fillMulti (*multi, { 1, 2 }, 400, 1);
        const auto block = extension (40);
        multi->upperPart.setPatchExtension (2, &block);
        seeds.push_back ({ "two", bankFile (*multi, morda) });

        multi->clear();
        // The full multi uses the full patch size of the line being written.
        fillMulti (*multi, allSlots(), morda ? SlotSize::mordaFilePatch : SlotSize::tarqaFilePatch, 100);
        seeds.push_back ({ "full", bankFile (*multi, morda) });

        if (morda)
        {
            seeds.push_back ({ "shared_extension", toBlock (shapes::sharedExtensionMordaBank (true)), true });
            seeds.push_back ({ "padded_file", paddedFile (seeds.front().bytes), true });
            return seeds;
        }

        const auto bombs = zipBombSeeds ("tarqa_multi", {});
        seeds.insert (seeds.end(), bombs.begin(), bombs.end());
        return seeds;
    }

    juce::MemoryBlock backupFile (UnitBackupImage& image, bool morda)
    {
        selectLine (morda);
        juce::ZipFile::Builder builder;
        // A fixed time for every entry keeps the archive bytes the same from run to run.
        image.addArchiveEntries (builder, juce::Time (2024, 0, 1, 12, 0));
        return archiveOf (builder);
    }

    std::vector<Seed> backupSeeds (bool morda)
    {
        std::vector<Seed> seeds;
        auto image = std::make_unique<UnitBackupImage>();
        selectLine (morda);

        // Favourites and tables, one full bank of small patches and two multis.
        image->favourites.ids = { 0x0000, 0x0281, 0x0405, 0x0601 };

        // Tables 0, 7 and 31 get 16, 23 and 47 bytes respectively, and the length field records
        // each size.
        for (int t : { 0, 7, 31 })
        {
            const auto table = randomBytes (t, 16 + t);
            std::memcpy (image->microTunings[t].data, table.data(), table.size());
            image->microTunings[t].length = (uint32_t) table.size();
        }

        if (morda)
            image->arpPhrase = randomBytes (77, 40);

        // Bank 2 gets 24-byte patches in every slot, and multi bank 1 gets parts of 30 bytes in
        // slots 0 and 1.
        fillSingle (image->banks[2], allSlots(), 24, 24, 200);
        fillMulti (image->multis[1], { 0, 1 }, 30, 300);
        seeds.push_back ({ "small", backupFile (*image, morda) });

        // One bank of patches of the full size.
        image->reset();
        image->favourites.ids = { 0x0001 };
        fillSingle (image->banks[0], allSlots(), SlotSize::tarqaFilePatch, SlotSize::mordaFilePatch, 400);
        seeds.push_back ({ "one_bank", backupFile (*image, morda) });

        // A backup whose favourites hide their nesting behind a quoted closing tag.
        juce::ZipFile::Builder quoted;
        // Nests `quotedLevels` deep, which is enough to overflow the XML parser's stack in the
        // fuzz build.
        addZipTextEntry (quoted, {}, BackupFormat::favouritesEntry, shapes::quotedClosingTagList (quotedLevels));
        seeds.push_back ({ "quoted_favourites", archiveOf (quoted), true });

        juce::ZipFile::Builder longList;
        addZipTextEntry (longList, {}, BackupFormat::favouritesEntry, longFavouritesText());
        seeds.push_back ({ "long_favourites", archiveOf (longList), true });

        // The bombs; a Mordatrone backup's padded bank is a whole bank file of short patches.
        auto bank = std::make_unique<TarqaDat>();
        // The padded bank is written with Mordatrone as the line (`bankFile` with `true` selects
        // it). The line is therefore selected again afterwards, so the Tarqa image's writers are
        // not left on the wrong line.
        fillSingle (*bank, allSlots(), 24, 100, 900);
        const auto bombs = zipBombSeeds (morda ? "backup_morda" : "backup_tarqa", bankFile (*bank, true));
        seeds.insert (seeds.end(), bombs.begin(), bombs.end());
        selectLine (morda);

        if (morda)
        {
            // Every bank and multi bank of the backup points each slot at one
            // large shared extension block; deflated, the file stays small.
            const auto single = shapes::sharedExtensionMordaBank (false);
            const auto multi = shapes::sharedExtensionMordaBank (true);
            juce::ZipFile::Builder shared;

            // Banks are named 'A', 'B' and so on, and multi banks "M1" onward, at compression
            // level 9. Each stream keeps its own copy of the bytes, and the builder takes
            // ownership of the stream.
            for (int b = 0; b < UnitBackupImage::numBanks; ++b)
                shared.addEntry (new juce::MemoryInputStream (single.data(), single.size(), true), 9,
                                 juce::String::charToString ((juce::juce_wchar) ('A' + b)), juce::Time (2024, 0, 1, 0, 0));

            for (int m = 0; m < UnitBackupImage::numMultis; ++m)
                shared.addEntry (new juce::MemoryInputStream (multi.data(), multi.size(), true), 9,
                                 "M" + juce::String (m + 1), juce::Time (2024, 0, 1, 0, 0));

            seeds.push_back ({ "shared_extension", archiveOf (shared), true });
        }

        return seeds;
    }

    std::vector<Seed> favouritesSeeds()
    {
        std::vector<uint16_t> many;

        // Thirteen banks times slots 0, 9, …, 126 (15 per bank) give 195 ids. For example, bank 2,
        // slot 9 is 0x0109.
        for (int bank = 0; bank < 13; ++bank)
            for (int slot = 0; slot < 128; slot += 9)
                many.push_back ((uint16_t) (bank << 7 | slot));

        // 0x067f is bank 12, slot 127, the last slot of the last of the 13 banks.
        return { { "three", toBlock (FavFile::toXml ({ 0x0000, 0x0281, 0x067f })) },
                 { "many", toBlock (FavFile::toXml (many)) },
                 { "quoted_closing_tag", toBlock (shapes::quotedClosingTagList (quotedLevels)), true },
                 { "long_list", toBlock (longFavouritesText()), true } };
    }

    std::vector<Seed> settingsSeeds()
    {
        // The lines end in CR LF, one value has an escaped ampersand, and one value is empty.
        const juce::String config = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<Config lastSizeFactor=\"80\" last_localPath_L=\"/home/u/ORVEK\" "
                                    "last_ImportBankPath=\"/x\" last_selectUI=\"MORDATRONE\" "
                                    "last_connectMidiInName=\"In &amp; Out\" last_exportExcelDirMordatrone=\"\"/>\r\n";
        return { { "config", toBlock (config) },
                 { "quoted_closing_tag", toBlock (shapes::quotedClosingTagList (quotedLevels)), true } };
    }

    std::vector<Seed> firmwarePackageSeeds()
    {
        using namespace firmwarefiles;
        return { { "parts", toBlock (PackageBuilder().addPart ("K9 code", 600, "TAG").addPart ("stm32F030 code", 200)
                                         .addPart ("GD2 spi flash boot", 100).build()) },
                 { "d27", toBlock (PackageBuilder().withTail ('D', '2', '7').addPart ("FPGA", 300).build()) } };
    }

    std::vector<Seed> firmwareContainerSeeds()
    {
        using namespace firmwarefiles;
        ContainerBuilder one;
        one.addEntry ("MRD27", 2).addItem (200).addItem (30);

        ContainerBuilder three;
        three.addEntry ("MRD27").addEntry ("MRDB4", 0).addEntry ("ABCDEFGHIJKLMNOP", 4).addItem (50);
        return { { "one", toBlock (one.build()) }, { "three", toBlock (three.build()) } };
    }

    /** Replies to the requests waiting at the queue's head, in their order,
        each naming the arguments of its request. */
    std::vector<std::vector<uint8_t>> repliesTo (uint8_t argument, bool morda)
    {
        // The bank is the argument and the slot is half of it, so 0x05 gives bank 5, slot 2.
        const uint8_t bank = argument, slot = (uint8_t) (argument >> 1);
        std::vector<std::vector<uint8_t>> replies;

        for (const int code : receivepath::ReceivePath::waitingRequests)
        {
            // Each reply's code is its request's code plus one, followed by a 0 byte and then data
            // that depends on the request kind.
            std::vector<uint8_t> reply { (uint8_t) (code + 1), 0 };

            if (code == REQ_GET_PATCH_CONTENT)
            {
                reply.insert (reply.end(), { bank, slot });
                const auto patch = patchBytes (code, 300);
                reply.insert (reply.end(), patch.begin(), patch.end());
            }
            else if (code == REQ_SET_PATCH_CONTENT)
            {
                reply.insert (reply.end(), { bank, slot });
            }
            else if (code == REQ_GET_MICRO_TUNING)
            {
                reply.push_back (bank);
                const auto table = randomBytes (code, 64);
                reply.insert (reply.end(), table.begin(), table.end());
            }
            else if (code == REQ_GET_PATCH_LIST)
            {
                reply.push_back (bank);

                for (int record = 0; record < 3; ++record)
                {
                    // Name records are 21 bytes on Mordatrone and 18 on Tarqa: "Patch n" followed
                    // by zeros.
                    std::vector<uint8_t> name (morda ? 21 : 18, 0);
                    const auto text = "Patch " + std::to_string (record);
                    std::copy (text.begin(), text.end(), name.begin());
                    reply.insert (reply.end(), name.begin(), name.end());
                }
            }

            replies.push_back (std::move (reply));
        }

        return replies;
    }

    /** A reply to the first waiting request with a patch of that length. */
    std::vector<uint8_t> patchReply (uint8_t argument, int patchLength)
    {
        // The patch bytes are seeded by their length, so each length always gives the same patch.
        std::vector<uint8_t> reply { RESP_GET_PATCH_CONTENT, 0, argument, (uint8_t) (argument >> 1) };
        const auto patch = patchBytes (patchLength, patchLength);
        reply.insert (reply.end(), patch.begin(), patch.end());
        return reply;
    }

    std::vector<std::vector<uint8_t>> slicesOf (const std::vector<uint8_t>& payload, int sliceSize)
    {
        return SysExSlicing::makeSlicePayloads (payload.data(), payload.size(), sliceSize);
    }

    std::vector<Seed> receiveSeeds()
    {
        using namespace receivedbytes;
        constexpr uint8_t argument = 0x05;
        std::vector<Seed> seeds;
        const auto add = [&seeds] (const char* name, const Bytes& input) { seeds.push_back ({ name, toBlock (input) }); };

        // Every waiting request answered over MIDI, one reply arriving in two events.
        auto midi = begin (false, false, argument);

        for (const auto& reply : repliesTo (argument, false))
            append (midi, reply[0] == RESP_SET_PATCH_CONTENT ? splitFrame : frame, reply);

        add ("midi_replies", midi);

        // The same over the serial port: two frames in one read, one frame over two.
        const auto replies = repliesTo (argument, true);
        auto serial = begin (true, true, argument);
        auto twoFrames = SysExFrame::build (replies[0]);
        const auto second = SysExFrame::build (replies[1]);
        twoFrames.insert (twoFrames.end(), second.begin(), second.end());
        append (serial, wire, twoFrames);
        append (serial, splitFrame, replies[2]);
        append (serial, frame, replies[3]);
        append (serial, frame, replies[4]);
        add ("serial_replies", serial);

        // A reply in slices of either link.
        auto slicedMidi = begin (false, false, argument);

        for (const auto& slice : slicesOf (patchReply (argument, 300), SysExMessageQueue::midiSliceSize))
            append (slicedMidi, frame, slice);

        add ("midi_slices", slicedMidi);

        auto slicedSerial = begin (true, true, argument);

        // The serial seed carries an 8300-byte patch, far longer than the 300 bytes in the MIDI
        // slices, so it spans many serial slices.
        for (const auto& slice : slicesOf (patchReply (argument, 8300), SysExMessageQueue::serialSliceSize))
            append (slicedSerial, frame, slice);

        add ("serial_slices", slicedSerial);

        // A whole, correct reply whose text is longer than the MIDI input takes.
        auto overlong = begin (false, false, argument);
        // A 6200-byte patch makes the single frame longer than the MIDI input takes.
        append (overlong, frame, patchReply (argument, 6200));
        add ("midi_overlong_frame", overlong);

        // Bytes that are no frame of ours: a note, a foreign system-exclusive
        // message, a clock byte inside a frame begun, a stray end byte, and a
        // frame begun and never ended, whose text runs past the serial cap.
        auto noise = begin (false, false, argument);
        append (noise, wire, { 0x90, 0x40, 0x7f, 0xf0, 0x7e, 0x00, 0x06, 0x01, 0xf7, 0xf7 });
        append (noise, wire, { 0xf0, 0x00, 0x20, 0x2b, 0x00, 0x6f, 'Q', 'U', 0xf8, 'J', 'D', 0xf7 });
        add ("midi_noise", noise);

        auto unended = begin (true, true, argument);
        append (unended, wire, { 0xf0, 0x00, 0x20, 0x2b, 0x00, 0x6f });
        append (unended, longRun, { 0x00, 0xa2, 'Q', 'U', 'J', 'D' });
        append (unended, wire, { 0xf7 });
        add ("serial_unended_frame", unended);
        return seeds;
    }

    std::vector<Seed> listingSeeds()
    {
        std::vector<Seed> seeds;

        // One listing per kind, up to the Mordatrone backup. Odd kinds pass `true` as the second
        // argument to `encode`. The names mix numeric order, letter case, non-ASCII letters, a
        // hidden file and a file with another ending.
        for (int kind = 0; kind <= BankFileKind::mordaBackup; ++kind)
        {
            const auto ending = getBankFileExtension (kind);
            const auto name = [&ending] (const char* stem) { return std::string (stem) + ending.toStdString(); };
            const std::vector<std::string> names { name ("Bank 10"), name ("bank 2"), name ("Bank 1"),
                                                   name ("Ünïcode Bänk"), name (".hidden"), "notes.txt" };
            seeds.push_back ({ "kind_" + std::to_string (kind), toBlock (listinginput::encode (kind, kind % 2 == 1, names)) });
        }

        // The second character tells ".tarqa" from ".Mordatrone", choosing the single-bank kind
        // that matches the overlong name.
        for (const auto* ending : { ".tarqa", ".Mordatrone" })
            seeds.push_back ({ std::string ("overlong_name") + ending,
                               toBlock (listinginput::encode (ending[1] == 't' ? BankFileKind::tarqaSingle : BankFileKind::mordaSingle,
                                                              false, { "Bank 1.tarqa", shapes::overlongUtf8FileName (ending) })),
                               true });
        return seeds;
    }
}

// The receive target is not listed here; `writeAll` adds it separately.
const std::vector<std::string>& fileTargets()
{
    static const std::vector<std::string> targets { "tarqa_single", "tarqa_multi", "morda_single", "morda_multi",
                                                    "backup_tarqa", "backup_morda", "favourites", "settings",
                                                    "firmware_package", "firmware_container", "folder_listing" };
    return targets;
}

std::vector<Seed> seedsFor (const std::string& target)
{
    // The builders call `selectLine`, so the caller's line is saved here and restored before
    // returning. A target name that matches nothing yields no seeds.
    const bool lineSaved = g_isMordaLine;
    std::vector<Seed> seeds;

    if (target == "tarqa_single" || target == "morda_single")
        seeds = singleBankSeeds (target == "morda_single");
    else if (target == "tarqa_multi" || target == "morda_multi")
        seeds = multiBankSeeds (target == "morda_multi");
    else if (target == "backup_tarqa" || target == "backup_morda")
        seeds = backupSeeds (target == "backup_morda");
    else if (target == "favourites")
        seeds = favouritesSeeds();
    else if (target == "settings")
        seeds = settingsSeeds();
    else if (target == "firmware_package")
        seeds = firmwarePackageSeeds();
    else if (target == "firmware_container")
        seeds = firmwareContainerSeeds();
    else if (target == "folder_listing")
        seeds = listingSeeds();
    else if (target == receiveTarget)
        seeds = receiveSeeds();

    selectLine (lineSaved);
    return seeds;
}

juce::String fileEndingFor (const std::string& target)
{
    // Favourites, settings and the folder listing have no entry here and get an empty string.
    static const std::map<std::string, juce::String> endings {
        { "tarqa_single", ".tarqa" }, { "tarqa_multi", ".tarqamulti" },
        { "morda_single", ".Mordatrone" }, { "morda_multi", ".Mordatronemulti" },
        { "backup_tarqa", ".tarqabackup" }, { "backup_morda", ".Mordatronebackup" },
        { "firmware_package", ".dat" }, { "firmware_container", ".firmware" } };

    const auto found = endings.find (target);
    return found != endings.end() ? found->second : juce::String();
}

std::vector<uint16_t> longFavouritesIds()
{
    std::vector<uint16_t> ids;

    // The ids cycle through every slot of 13 banks, so the list repeats ids while still exceeding
    // what a unit holds.
    for (int i = 0; i < 12000; ++i)
        ids.push_back ((uint16_t) (i % (13 * SlotSize::slotsPerBank)));

    return ids;
}

void writeAll (const juce::File& root)
{
    // A copy, so adding the receive target leaves the shared static list unchanged.
    auto targets = fileTargets();
    targets.push_back (receiveTarget);

    for (const auto& target : targets)
    {
        for (const auto& seed : seedsFor (target))
        {
            // Hostile seeds go under "regressions" and the others under "seeds", one folder per
            // target. An existing file with the same name is replaced.
            const auto folder = root.getChildFile (seed.hostile ? "regressions" : "seeds").getChildFile (target);
            folder.createDirectory();
            folder.getChildFile (seed.name).replaceWithData (seed.bytes.getData(), seed.bytes.getSize());
        }
    }
}
}
