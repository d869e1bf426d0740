/*
 * Tests that firmware containers built by ContainerBuilder are loaded or refused. One table holds
 * a good file and many broken ones, each changed so that exactly one check refuses it. Each case
 * is run through DatFileMorda, and its result code, loaded flag, unit names and error text are
 * compared with the table. Further tests pin the size limit, the item pairs each entry keeps, when
 * the stream or the path is kept, and the refusal of a FIFO without blocking on it.
 */
#include "FirmwareFileBuilder.h"

#include "firmware/DatFileMorda.h"
#include "platform/RegularFileInputStream.h"
#include "tests/support/FifoWatchdog.h"

#include <gtest/gtest.h>

#include <functional>

using namespace firmwarefiles;

namespace
{
    using Names = std::set<std::string>;

    std::shared_ptr<juce::InputStream> memoryStream (const Bytes& bytes)
    {
        // Passing true makes the stream keep its own copy, so the Bytes object may go away before
        // the stream is read.
        return std::make_shared<juce::MemoryInputStream> (bytes.data(), bytes.size(), true);
    }

    ContainerBuilder oneUnit (const std::string& name = "MRD27")
    {
        ContainerBuilder builder;
        // The valid single-entry container that most cases change one part of.
        builder.addEntry (name, 2).addItem (300).addItem (40);
        return builder;
    }

    Bytes withEntries (std::function<void (ContainerBuilder&)> change)
    {
        ContainerBuilder builder;
        // Every file built here starts with one item of 64 before the case adds its entries.
        builder.addItem (64);
        change (builder);
        return builder.build();
    }

    /** Changes the bytes, then fixes the byte sum and length, so only the
        check the change aims at can refuse the file. */
    Bytes patched (Bytes bytes, std::function<void (Bytes&)> change)
    {
        change (bytes);
        // The sum is fixed after the change, so it covers the changed bytes. The cases that pass
        // an empty change use this only to refresh the sum and length after resizing.
        ContainerBuilder::resum (bytes);
        return bytes;
    }

    struct ContainerCase
    {
        const char* what;
        std::function<Bytes()> make;
        Names expectedNames;   // empty: the load fails
        const char* reason = "";   // part of the text that says why
    };

    // Every accepted case also expects "MordaTrone", so the loader adds that name to each file it
    // accepts. In these cases the 64-bit field at offset 64 holds the file size minus 72, so size
    // - 73 is one short.
    const ContainerCase containerCases[] = {
        { "one unit", [] { return oneUnit().build(); }, { "MRD27", "MordaTrone" } },
        { "three units, each from its own slot",
          [] { return withEntries ([] (auto& b) { b.addEntry ("MRD27").addEntry ("MRDB4", 3).addEntry ("MRX", 1); }); },
          { "MRD27", "MRDB4", "MRX", "MordaTrone" } },
        { "one good entry among bad ones",
          [] { return withEntries ([] (auto& b) {
                   b.addEntry ("BAD1").addEntry ("MRDB4").addEntry ("BAD2");
                   // The first and third digests are bad, so only MRDB4 survives. Bad entries are
                   // skipped rather than causing the whole file to be refused.
                   b.entries[0].badDigest = b.entries[2].badDigest = true; }); },
          { "MRDB4", "MordaTrone" } },
        { "every digest bad",
          [] { return withEntries ([] (auto& b) { b.addEntry ("MRD27").entries[0].badDigest = true; }); }, {}, "no entry passed" },
        { "an entry without items adds no name",
          [] { return withEntries ([] (auto& b) { b.addEntry ("NOITEMS", 0).addEntry ("MRD27"); }); },
          { "MRD27", "MordaTrone" } },
        { "only entries without items", [] { return withEntries ([] (auto& b) { b.addEntry ("NOITEMS", 0); }); }, {}, "names no unit" },
        { "no entries at all", [] { return withEntries ([] (auto&) {}); }, {}, "no entry passed" },
        { "name of 16 characters", [] { return oneUnit ("ABCDEFGHIJKLMNOP").build(); }, { "ABCDEFGHIJKLMNOP", "MordaTrone" } },
        { "entry size disagrees with its pairs",
          [] { return withEntries ([] (auto& b) { b.addEntry ("MRD27").entries[0].extraBytes = 8; }); }, {}, "wrong size" },
        { "a byte changed after the header",
          [] { auto b = oneUnit().build(); b[200] ^= 1; return b; }, {}, "check sum" },
        { "last byte changed", [] { auto b = oneUnit().build(); b.back() ^= 0x80; return b; }, {}, "check sum" },
        { "a trailing byte", [] { auto b = oneUnit().build(); b.push_back (0);
                                  // The length and sum are refreshed after the extra byte is
                                  // added, so only the end-of-file check can refuse the file.
                                  return patched (b, [] (Bytes&) {}); }, {}, "do not end with the file" },
        { "data length one short",
          [] { auto b = oneUnit().build(); putLE64 (b, 64, b.size() - 73); return b; }, {}, "length does not match" },
        { "cut short", [] { auto b = oneUnit().build(); b.resize (b.size() - 1); return b; }, {}, "length does not match" },
        { "99 bytes", [] { auto b = oneUnit().build(); b.resize (99); return patched (b, [] (Bytes&) {}); }, {}, "too short" },
        { "offsets descending",
          [] { return patched (withEntries ([] (auto& b) { b.addEntry ("A").addEntry ("B"); }),
                               [] (Bytes& f) { putLE64 (f, ContainerBuilder::indexOffsetSlot (0), 140); }); }, {}, "outside its section" },
        { "offset past its section",
          [] { return patched (oneUnit().build(),
                               [] (Bytes& f) { putLE64 (f, ContainerBuilder::indexOffsetSlot (0), 0xFFFFFFFFFFFF0000ull); }); }, {}, "outside its section" },
        { "offset inside the offset table",
          [] { return patched (oneUnit().build(),
                               [] (Bytes& f) { putLE64 (f, ContainerBuilder::indexOffsetSlot (0), 8); }); }, {}, "outside its section" },
        { "entry count overruns the section",
          [] { return patched (oneUnit().build(), [] (Bytes& f) { putLE32 (f, ContainerBuilder::indexCountAt, 0xFFFFFFFF); }); }, {}, "table runs past" },
        { "huge index length",
          [] { return patched (oneUnit().build(),
                               [] (Bytes& f) { putLE64 (f, ContainerBuilder::indexLengthAt, 0xFFFFFFFFFFFFFFF0ull); }); }, {}, "index runs past" },
        { "pair count whose 8n wraps 32 bits",
          [] { return patched (oneUnit().build(), [] (Bytes& f) { putLE32 (f, 72 + 16 + 8 + 56, 0x20000000); }); }, {}, "wrong size" },
    };
}

TEST (DatFileMorda, LoadsOrRefusesEachContainer)
{
    for (const auto& c : containerCases)
    {
        SCOPED_TRACE (c.what);
        DatFileMorda file;
        const auto result = file.loadFromFile (memoryStream (c.make()));
        // loadFromFile returns 0 on success and 1 on refusal. The loaded flag, the names and the
        // error text must all agree with the result.
        EXPECT_EQ (result, c.expectedNames.empty() ? 1 : 0);
        EXPECT_EQ (file.loaded, ! c.expectedNames.empty());
        EXPECT_EQ (file.unitNames, c.expectedNames);
        EXPECT_EQ (file.errorText.isEmpty(), ! c.expectedNames.empty());
        EXPECT_TRUE (file.errorText.contains (c.reason)) << file.errorText;
    }
}

TEST (DatFileMorda, HundredBytesPassTheLengthCheck)
{
    juce::String whyShort, whyHundred;
    Bytes bytes (100);
    // The length field is set to 100 - 72 = 28, so the 100-byte file gets past the length check.
    // It then fails for some other reason, which shows that the limit lies between 99 and 100.
    putLE64 (bytes, 64, 28);
    EXPECT_FALSE (readFirmwareContainer (memoryStream (Bytes (99)), &whyShort));
    EXPECT_FALSE (readFirmwareContainer (memoryStream (bytes), &whyHundred));
    EXPECT_TRUE (whyShort.contains ("too short"));
    EXPECT_FALSE (whyHundred.contains ("too short"));
    EXPECT_FALSE (whyHundred.isEmpty());
}

TEST (DatFileMorda, EntriesKeepTheirItemPairs)
{
    ContainerBuilder builder;
    builder.addEntry ("MRDB4", 3).addItem (10);
    const auto entries = readFirmwareContainer (memoryStream (builder.build()));
    ASSERT_TRUE (entries);
    ASSERT_EQ (entries->size(), 1u);
    EXPECT_EQ ((*entries)[0].unitName, "MRDB4");
    // The pairs the builder wrote come back unchanged and in the same order.
    EXPECT_EQ ((*entries)[0].itemPairs, builder.entries[0].pairs);
}

TEST (DatFileMorda, KeepsTheStreamOnlyWhenThereIsNoFile)
{
    const auto bytes = oneUnit().build();
    DatFileMorda file;

    ASSERT_EQ (file.loadFromFile (memoryStream (bytes)), 0);
    EXPECT_TRUE (file.path.isEmpty());
    // A memory stream has no path, so the file keeps the stream itself, presumably so it can read
    // the stream again later.
    EXPECT_NE (file.stream, nullptr);
    EXPECT_TRUE (file.acceptsUnit ("MordaTrone"));
    EXPECT_TRUE (file.acceptsUnit ("MRD27"));
    // Names must match in full: MRD2 is a prefix of MRD27 and is still refused.
    EXPECT_FALSE (file.acceptsUnit ("MRD2"));

    juce::TemporaryFile temp ("firmware");
    ASSERT_TRUE (temp.getFile().replaceWithData (bytes.data(), bytes.size()));
    ASSERT_EQ (file.loadFromFile (std::make_shared<juce::FileInputStream> (temp.getFile())), 0);
    EXPECT_EQ (file.path, temp.getFile().getFullPathName());
    // A load from a real file records its path and drops the stream.
    EXPECT_EQ (file.stream, nullptr);

    // A failed load after a good one leaves nothing behind.
    EXPECT_EQ (file.loadFromFile (memoryStream (Bytes (64))), 1);
    EXPECT_FALSE (file.loaded);
    EXPECT_TRUE (file.unitNames.empty());
}

TEST (DatFileMorda, FirmwareFileMustBeARegularFileAndAPipeIsNeverWaitedOn)
{
    const auto bytes = oneUnit().build();
    juce::TemporaryFile temp ("firmware");
    ASSERT_TRUE (temp.getFile().replaceWithData (bytes.data(), bytes.size()));

    DatFileMorda file;
    ASSERT_EQ (file.loadFromFile (std::make_shared<RegularFileInputStream> (temp.getFile())), 0);
    EXPECT_EQ (file.path, temp.getFile().getFullPathName());

    juce::TemporaryFile pipe ("pipe.firmware");
    ASSERT_TRUE (makeFifo (pipe.getFile()));

    {
        FifoWatchdog watchdog (pipe.getFile());
        // The FIFO must be refused with 1 without waiting for a writer. As checked below, the path
        // still changes to the pipe while loaded turns false.
        EXPECT_EQ (file.loadFromFile (std::make_shared<RegularFileInputStream> (pipe.getFile())), 1);
        watchdog.finish();
        EXPECT_FALSE (watchdog.fired()) << "the firmware load blocked on the FIFO";
    }

    EXPECT_FALSE (file.loaded);
    EXPECT_EQ (file.path, pipe.getFile().getFullPathName());
    EXPECT_TRUE (file.errorText.contains ("not a regular file"));
}
