/*
 * Tests how firmware packages built by PackageBuilder are read, both through readFirmwarePackage,
 * which returns a package code and fills a part list, and through DatFileTarqa::loadFromFile,
 * which returns 0 or 1 and sets loaded, errorText, parts, model and path. A table pairs each
 * well-formed or damaged package with its expected code and the number of parts kept before any
 * stop. Further tests check that tags, names and bytes come through unchanged even from a stream
 * of unknown length, and that a failed load clears earlier state. They also check how the model
 * comes from the header tail or the file name, and that each part-table row maps to its chip group
 * and flash address.
 */
#include "FirmwareFileBuilder.h"

#include "firmware/DatFileTarqa.h"
#include "firmware/FirmwarePartTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace firmwarefiles;

namespace
{
    // The stream keeps its own copy of the bytes, so callers may pass a temporary such as c.make()
    // that is gone before the stream is read.
    std::shared_ptr<juce::InputStream> memoryStream (const Bytes& bytes)
    {
        return std::make_shared<juce::MemoryInputStream> (bytes.data(), bytes.size(), true);
    }

    // Reads straight from the caller's bytes without copying, since they outlive the stream. The
    // optional partCount reports how many parts stayed in the list, including parts read before a
    // failure.
    int readCode (const Bytes& bytes, size_t* partCount = nullptr)
    {
        std::vector<std::unique_ptr<FirmwarePart>> parts;
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        int model = -5;
        const auto code = readFirmwarePackage (parts, in, &model);

        if (partCount != nullptr)
            *partCount = parts.size();

        return code;
    }

    /** Hands out its bytes in small pieces and cannot say how long it is. */
    class UnsizedStream : public juce::InputStream
    {
    public:
        explicit UnsizedStream (Bytes b) : bytes (std::move (b)) {}
        // A length of -1 means the reader cannot size anything from the stream up front and must
        // rely on read results and isExhausted.
        juce::int64 getTotalLength() override   { return -1; }
        bool isExhausted() override             { return position >= bytes.size(); }
        juce::int64 getPosition() override      { return (juce::int64) position; }
        // Positions past the end are clamped to the end, so a seek never leaves position beyond
        // the buffer.
        bool setPosition (juce::int64 p) override { position = juce::jmin ((size_t) p, bytes.size()); return true; }

        int read (void* dest, int count) override
        {
            // At most 1000 bytes per call, so any part longer than that reaches the reader only
            // through repeated reads.
            const auto n = juce::jmin ((size_t) count, bytes.size() - position, (size_t) 1000);
            std::memcpy (dest, bytes.data() + position, n);
            position += n;
            return (int) n;
        }

    private:
        Bytes bytes;
        size_t position = 0;
    };

    struct PackageCase
    {
        const char* what;
        std::function<Bytes()> make;
        int expectedCode;
        // Parts left in the list after the read, which can be nonzero for a failing case, such as
        // 1 for a zero-size part after a good one.
        size_t expectedParts;
    };

    Bytes twoParts()
    {
        return PackageBuilder().addPart ("K9 code", 3000, "TQPV-1.5").addPart ("stm32 code", 1000).build();
    }

    // With declared at -1, the header's size field matches the data length; otherwise the header
    // claims declared bytes while only size bytes of data follow.
    Bytes withSize (const std::string& name, size_t size, juce::int64 declared = -1)
    {
        PackageBuilder builder;
        builder.addPart (name, size);
        builder.parts.back().declaredSize = declared;
        return builder.build();
    }

    Bytes cut (Bytes bytes, size_t length)
    {
        bytes.resize (length);
        return bytes;
    }

    // The cases mark the edges: the keybed part may hold 0xD800 bytes but not 0xD801, part names
    // match case-sensitively and a 20-character name is unknown, and a size far past the file is
    // malformed while 0xFFFFFFFF is refused as too large.
    const PackageCase packageCases[] = {
        { "header alone", [] { return PackageBuilder().build(); }, packageOk, 0 },
        { "two parts", twoParts, packageOk, 2 },
        { "trailing 43 bytes", [] { auto b = PackageBuilder().addPart ("FPGA", 500);
                                    // Bytes after the last part do not make the package malformed.
                                    b.trailing = seededBytes (3, 43); return b.build(); }, packageOk, 1 },
        { "empty file", [] { return Bytes(); }, packageMalformed, 0 },
        { "five bytes of the magic", [] { return cut (PackageBuilder().build(), 5); }, packageMalformed, 0 },
        { "other magic", [] { auto b = PackageBuilder().build(); b[0] = 'X'; return b; }, packageMalformed, 0 },
        { "header cut at 90 bytes", [] { return cut (PackageBuilder().build(), 90); }, packageMalformed, 0 },
        { "size 0 as the last header", [] { return withSize ("K9 code", 0); }, packageMalformed, 0 },
        { "size 0 after a good part", [] { auto b = PackageBuilder().addPart ("K9 code", 100).addPart ("FPGA", 0);
                                           return b.build(); }, packageMalformed, 1 },
        { "largest keybed part", [] { return withSize ("stm32F030 code", 0xD800); }, packageOk, 1 },
        { "keybed part one byte over", [] { return withSize ("stm32F030 code", 0xD801); }, packageTooLarge, 0 },
        { "unknown part name", [] { return withSize ("K9 Code", 10); }, packageUnknownPart, 0 },
        { "name of 20 characters", [] { return withSize ("K9_5z lower patchXYZ", 10); }, packageUnknownPart, 0 },
        { "data shorter than its size", [] { return cut (twoParts(), twoParts().size() - 1); }, packageMalformed, 1 },
        { "size far beyond the file", [] { return withSize ("K9 voice", 16, 0x5000000); }, packageMalformed, 0 },
        { "size beyond 32-bit sums", [] { return withSize ("K9 voice", 16, 0xFFFFFFFF); }, packageTooLarge, 0 },
    };
}

TEST (DatFileTarqa, ReadsOrRefusesEachPackageWithItsCode)
{
    for (const auto& c : packageCases)
    {
        SCOPED_TRACE (c.what);
        // Starts at a value no case expects, so the count check fails unless readCode wrote it.
        size_t parts = 99;
        EXPECT_EQ (readCode (c.make(), &parts), c.expectedCode);
        EXPECT_EQ (parts, c.expectedParts);

        DatFileTarqa file;
        // loadFromFile gives 0 only for packageOk and 1 for every other code, and errorText is
        // filled exactly when the load fails.
        EXPECT_EQ (file.loadFromFile (memoryStream (c.make())), c.expectedCode == packageOk ? 0 : 1);
        EXPECT_EQ (file.loaded, c.expectedCode == packageOk);
        EXPECT_EQ (file.errorText.isEmpty(), c.expectedCode == packageOk);
    }
}

TEST (DatFileTarqa, KeepsPartsAsTheFileHoldsThem)
{
    PackageBuilder builder;
    // A tag of exactly 20 characters fills its field with no terminating NUL, so tagText must stop
    // at the field width.
    builder.addPart ("K9 code", 3000, "TQPV-1.5").addPart ("gd32 code", 700, "ABCDEFGHIJKLMNOPQRST");
    const auto bytes = builder.build();

    // The same bytes arrive once through a sized memory stream and once through UnsizedStream in
    // pieces of at most 1000 bytes.
    for (auto stream : { memoryStream (bytes), std::shared_ptr<juce::InputStream> (new UnsizedStream (bytes)) })
    {
        DatFileTarqa file;
        ASSERT_EQ (file.loadFromFile (stream), 0);
        ASSERT_EQ (file.parts.size(), 2u);
        // The builder's default tail of 0, 'P', 'V' gives model 1.
        EXPECT_EQ (file.model, 1);
        EXPECT_EQ (file.parts[0]->tagText(), "TQPV-1.5");
        EXPECT_EQ (file.parts[1]->tagText(), "ABCDEFGHIJKLMNOPQRST");   // 20 characters, no NUL
        EXPECT_EQ (file.parts[1]->nameText(), "gd32 code");

        for (size_t i = 0; i < 2; ++i)
        {
            ASSERT_EQ (file.parts[i]->size, builder.parts[i].data.size());
            EXPECT_EQ (std::memcmp (file.parts[i]->bytes(), builder.parts[i].data.data(), file.parts[i]->size), 0);
        }
    }

    DatFileTarqa file;
    // Ten bytes short, with no length to compare against, the loader must still notice that the
    // last part's data runs out.
    EXPECT_EQ (file.loadFromFile (std::make_shared<UnsizedStream> (cut (bytes, bytes.size() - 10))), 1);
}

TEST (DatFileTarqa, FailedLoadLeavesItEmpty)
{
    DatFileTarqa file;
    // A good load first, so the checks below show that a failing load clears what it left.
    ASSERT_EQ (file.loadFromFile (memoryStream (twoParts())), 0);

    EXPECT_EQ (file.loadFromFile (memoryStream (withSize ("K9 code", 0))), 1);
    EXPECT_FALSE (file.loaded);
    EXPECT_TRUE (file.parts.empty());
    // A failed load sets model to -1.
    EXPECT_EQ (file.model, -1);

    EXPECT_EQ (file.loadFromFile (nullptr), 1);
    // Opening fails, yet path is still set to the stream's file path.
    EXPECT_EQ (file.loadFromFile (std::make_shared<juce::FileInputStream> (juce::File ("/nonexistent/x.dat"))), 1);
    EXPECT_EQ (file.path, "/nonexistent/x.dat");
}

TEST (DatFileTarqa, ModelFromHeaderTailThenFileName)
{
    // Tails whose first byte is not 0 map to model 0, except the two 'D' tails, and {0, 'D', '2'}
    // is not a known tail.
    const struct { juce::uint8 tail[3]; int model; } tails[] = {
        { { 0, 'P', 'V' }, 1 }, { { 0, 'B', 'V' }, 2 }, { { 0, '2', 'C' }, 3 }, { { 0, '5', 'Z' }, 4 },
        { { 'D', '2', '7' }, 5 }, { { 'D', 'B', '4' }, 6 }, { { 'x', 'P', 'V' }, 0 }, { { 0, 'D', '2' }, 0 },
    };

    for (const auto& t : tails)
        EXPECT_EQ (modelFromPackageTail (t.tail), t.model);

    // Only the last path component counts: "PV" or "BV" in a directory name, or in lower case,
    // gives 0, and a name holding both gives 1.
    const struct { const char* path; int model; } names[] = {
        { "/home/u/Downloads/update_PV_152.dat", 1 },
        { "/home/u/Downloads/update_BV.dat", 2 },
        { "/home/u/Downloads/PVBV.dat", 1 },
        { "/home/u/Downloads/update_pv.dat", 0 },
        { "/home/u/PV/update.dat", 0 },
        { "C:\\PV\\update.dat", 0 },
        { "C:\\fw\\BVupdate.dat", 2 },
    };

    for (const auto& n : names)
        EXPECT_EQ (modelFromFileName (n.path), n.model) << n.path;

    // The file name counts only when the header names no model.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto named = folder.getFile().getChildFile ("TQ_BV_update.dat");

    // 'P', 'Q' is not a known tail, so the model comes from "BV" in the file name (2); 'P', 'V'
    // names model 1 in the header, which wins over the name.
    for (const auto& [tail, expected] : { std::pair<juce::uint8, int> { 'Q', 2 }, { 'V', 1 } })
    {
        const auto bytes = PackageBuilder().withTail (0, 'P', tail).addPart ("K9 code", 64).build();
        ASSERT_TRUE (named.replaceWithData (bytes.data(), bytes.size()));
        DatFileTarqa file;
        ASSERT_EQ (file.loadFromFile (std::make_shared<juce::FileInputStream> (named)), 0);
        EXPECT_EQ (file.model, expected);
        EXPECT_EQ (file.path, named.getFullPathName());
    }

    folder.getFile().deleteRecursively();
}

TEST (FirmwarePartTable, EveryPartSortsIntoItsChipGroup)
{
    const int expectedGroups[firmwarePartCount] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0,    // K9 main board parts
        1, 4, 2, 5, 0,                // sub and keybed board codes, "Z-K9 bootloader"
        3, 3, 3, 3, 3, 3,             // the K9_s family, "Z-K9_s bootloader" included
        0, 0, 0, 0, 0, 0,             // K9_2c
        0, 0, 0, 0,                   // K9_5z
        6, 4, 7, 7, 7,                // FPGA, GD1, GD2
    };

    for (int row = 0; row < firmwarePartCount; ++row)
    {
        const std::string name = firmwarePartTable[row].name;
        EXPECT_EQ (findFirmwarePart (name), row) << name;
        // selectFlashTarget sets the shared currentChipGroup and currentFlashAddress that are
        // checked next.
        selectFlashTarget (name);
        EXPECT_EQ (currentChipGroup, expectedGroups[row]) << name;
        EXPECT_EQ (currentFlashAddress, firmwarePartTable[row].flashAddress) << name;
    }

    selectFlashTarget ("K9 voice");
    // Names match case-sensitively, so "k9 voice" is unknown and leaves address 0 and group 0 even
    // after a valid selection.
    selectFlashTarget ("k9 voice");
    EXPECT_EQ (currentFlashAddress, 0u);
    EXPECT_EQ (currentChipGroup, 0);
}
