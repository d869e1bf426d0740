/*
 * Checks where the single and multi bank classes keep each patch's name, designer, category and
 * colour, for both the Tarqatrone and Mordatrone lines, and that empty or out-of-range slots
 * change nothing. The global line set through LineScope or selectLine decides which of a bank's
 * two slot arrays a call reads and writes, so each fixture sets the line before it stores
 * anything. Parameterised tests then run the store and read rules for raw slot data over four
 * capacities. Later tests cover the order in which listeners are told, deep copies of patch
 * extensions, counting and saving, and the UTF-8 cleaning done by PatchFields::textOf.
 */
#include "BankBench.h"
#include "banks/model/ConstantTables.h"
#include "support/LineScope.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
/** A Tarqatrone or Mordatrone single bank with one patch in slot 3. */
struct SingleBankFixture
{
    // The line is set in the initializer list, before the body stores the patch, so the store
    // lands in that line's slot array. The listener is added after the store, so the fixture's own
    // setup never shows up in listener.calls.
    explicit SingleBankFixture (bool morda) : line (morda)
    {
        const auto bytes = makePatch (morda, "Init", morda ? 5120 : 2786);
        morda ? bank->setMordaPatchData (3, bytes.data(), (int) bytes.size())
              : bank->setTarqaPatchData (3, bytes.data(), (int) bytes.size());
        bank->addListener (&listener);
    }

    // Reads the global line flag when called, not the flag the fixture was built with, so it
    // returns slot 3 of whichever line is current at that moment.
    uint8_t* bytes() { return g_isMordaLine ? bank->mordaSlots[3].data : bank->tarqaSlots[3].data; }

    LineScope line;
    std::unique_ptr<TarqaDat> bank = std::make_unique<TarqaDat>();
    RecordingListener listener;
};

/** A multi bank with one multi record in slot 3. */
struct MultiBankFixture
{
    explicit MultiBankFixture (bool morda) : line (morda)
    {
        const auto record = makeMultiRecord (morda, "Init", morda ? 256 : 128);
        morda ? bank->setMordaMultiData (3, record.data(), (int) record.size())
              : bank->setTarqaMultiData (3, record.data(), (int) record.size());
        bank->addListener (&listener);
    }

    // Like the single fixture, this picks the multi slot array by the line that is current when it
    // is called.
    uint8_t* bytes() { return g_isMordaLine ? bank->mordaMultiSlots[3].data : bank->tarqaMultiSlots[3].data; }

    LineScope line;
    std::unique_ptr<MultiTarqaDat> bank = std::make_unique<MultiTarqaDat>();
    RecordingListener listener;
};

// Builds a string of exactly width bytes with any zeros kept, so a test can compare a whole field,
// padding and terminator included, not just the text before the first zero.
std::string fieldText (const uint8_t* field, int width)
{
    return std::string (reinterpret_cast<const char*> (field), (size_t) width);
}
}

TEST (TarqaSingleFields, NameCategoryAndColourAtTheirBytes)
{
    SingleBankFixture f (false);
    auto* bytes = f.bytes();
    EXPECT_EQ (f.bank->getPatchName (3), "Init");

    // Bytes 5 to 20 at most, then the terminating zero: the colour at 22 stays.
    bytes[22] = 7;
    // The 30-character name is cut to its first 16 characters, and the setter still returns 0
    // rather than an error.
    EXPECT_EQ (f.bank->setPatchName (3, "A Name Far Longer Than Sixteen"), 0);
    EXPECT_EQ (fieldText (bytes + 5, 17), std::string ("A Name Far Longe") + '\0');
    EXPECT_EQ (bytes[22], 7);
    EXPECT_EQ (f.bank->getPatchName (3), "A Name Far Longe");

    // A name without its zero (from a file or the instrument) reads no further than 16 characters.
    std::memset (bytes + 5, 'A', 17);
    // Bytes 5 to 21 all hold 'A', yet the getter stops after 16, so it bounds its own read instead
    // of waiting for a terminator.
    EXPECT_EQ (f.bank->getPatchName (3), juce::String::repeatedString ("A", 16));

    // Tarqatrone single categories are kept as one number at byte 4. "Pad" gives 13 and lowercase
    // "pad" gives the same 13, so the name lookup ignores case.
    EXPECT_EQ (f.bank->setPatchCategory (3, "Pad"), 0);
    EXPECT_EQ (bytes[4], 13);
    EXPECT_EQ (f.bank->getPatchCategory (3), "Pad");
    EXPECT_EQ (f.bank->setPatchCategory (3, "pad"), 0);
    EXPECT_EQ (bytes[4], 13);
    bytes[4] = 19;
    // A number with no category name behind it reads back as an empty string rather than failing.
    EXPECT_EQ (f.bank->getPatchCategory (3), "");

    // The colour setter takes a list of slots and returns nothing. It writes the low byte at 22
    // and clears the high byte at 23.
    f.bank->setPatchColour ({ 3 }, 31);
    EXPECT_EQ (bytes[22], 31);
    EXPECT_EQ (bytes[23], 0);
    bytes[22] = 0x01;
    bytes[23] = 0x02;
    // Bytes 22 and 23 are read little-endian: 0x01 and 0x02 give 0x0201, which is 513.
    EXPECT_EQ (f.bank->getPatchColour (3), 0x0201);

    // Tarqatrone singles have no designer field, so the setter returns -1 and the getter gives an
    // empty string.
    EXPECT_EQ (f.bank->setPatchDesigner (3, "Someone"), -1);
    EXPECT_EQ (f.bank->getPatchDesigner (3), "");

    // setPatchName, two category changes (one without effect) and one colour change.
    EXPECT_EQ (f.listener.calls.size(), 4u);
}

TEST (MordaSingleFields, NameDesignerCategoryAndColourAtTheirBytes)
{
    SingleBankFixture f (true);
    auto* bytes = f.bytes();

    // A stored 20-byte name loses its last byte: byte 23 always ends the field.
    auto patch = makePatch (true, {}, 5120);
    // The name occupies bytes 4 to 23, the designer 24 to 43 and the category 44 to 63, all filled
    // with 'x' here. Storing the data zeroes bytes 23, 43 and 63, so the 20 stored letters read as
    // 19.
    std::memcpy (patch.data() + 4, "ABCDEFGHIJKLMNOPQRST", 20);
    std::memset (patch.data() + 24, 'x', 40);
    f.bank->setMordaPatchData (3, patch.data(), (int) patch.size());
    EXPECT_EQ (f.bank->getPatchName (3), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ (bytes[43], 0);
    EXPECT_EQ (bytes[63], 0);

    EXPECT_EQ (f.bank->setPatchName (3, "Short"), 0);
    // A short name is padded with zeros through the rest of its 20-byte field, so no earlier text
    // survives behind it.
    EXPECT_EQ (fieldText (bytes + 4, 20), std::string ("Short") + std::string (15, '\0'));
    EXPECT_EQ (f.bank->setPatchName (3, "Twenty-five characters!!!"), 0);
    // Nineteen characters fit: "Twenty-five characters!!!" keeps "Twenty-five charact", and the
    // designer's first byte at 24 still holds the 'x' put there above.
    EXPECT_EQ (f.bank->getPatchName (3), "Twenty-five charact");
    EXPECT_EQ (bytes[24], 'x');

    EXPECT_EQ (f.bank->setPatchDesigner (3, "Designer"), 0);
    EXPECT_EQ (fieldText (bytes + 24, 20), std::string ("Designer") + std::string (12, '\0'));
    EXPECT_EQ (f.bank->getPatchDesigner (3), "Designer");
    bytes[43] = 'z';
    // With a nonzero last byte the designer reads as empty, so a field that lacks its terminator
    // at byte 43 is not read on into the category.
    EXPECT_EQ (f.bank->getPatchDesigner (3), "");

    EXPECT_EQ (f.bank->setPatchCategory (3, "bass lead"), 0);
    EXPECT_EQ (fieldText (bytes + 44, 20), std::string ("bass lead") + std::string (11, '\0'));
    // The stored bytes keep the lowercase text while the getter returns "Bass Lead", so any change
    // of case happens on reading. "Wobble", below, is accepted as it stands.
    EXPECT_EQ (f.bank->getPatchCategory (3), "Bass Lead");
    EXPECT_EQ (f.bank->setPatchCategory (3, "Wobble"), 0);
    EXPECT_EQ (f.bank->getPatchCategory (3), "Wobble");

    f.bank->setPatchColour ({ 3 }, 32);
    // The Mordatrone single colour is a single byte at 65.
    EXPECT_EQ (bytes[65], 32);
    EXPECT_EQ (f.bank->getPatchColour (3), 32);
}

TEST (TarqaMultiFields, NameCategoryAndColourAtTheirBytes)
{
    MultiBankFixture f (false);
    auto* bytes = f.bytes();
    EXPECT_EQ (f.bank->getPatchName (3), "Init");

    EXPECT_EQ (f.bank->setPatchCategory (3, "ChordPad"), 0);
    // Tarqatrone multis keep the category as a number at byte 19; "ChordPad" gives 14.
    EXPECT_EQ (bytes[19], 14);
    EXPECT_EQ (f.bank->setPatchCategory (3, "Pad"), 0);   // a single-patch category only
    EXPECT_EQ (f.bank->getPatchCategory (3), "ChordPad");

    // The name ends by byte 18 at the latest: the category at 19 stays.
    EXPECT_EQ (f.bank->setPatchName (3, "Seventeen letters"), 0);
    // "Seventeen letters" keeps 16 characters at bytes 2 to 17 and puts the zero at 18.
    EXPECT_EQ (fieldText (bytes + 2, 17), std::string ("Seventeen letter") + '\0');
    EXPECT_EQ (bytes[19], 14);

    f.bank->setPatchColour ({ 3 }, 9);
    // The colour of a Tarqatrone multi is one byte at 20.
    EXPECT_EQ (bytes[20], 9);
    EXPECT_EQ (f.bank->getPatchColour (3), 9);

    // Multis have no designer field on this line either. Below, 36 at byte 19 has no category name
    // and reads as empty.
    EXPECT_EQ (f.bank->setPatchDesigner (3, "Someone"), -1);
    bytes[19] = 36;
    EXPECT_EQ (f.bank->getPatchCategory (3), "");
}

TEST (MordaMultiFields, NameDesignerCategoryAndColourAtTheirBytes)
{
    MultiBankFixture f (true);
    auto* bytes = f.bytes();
    // Set before any text changes, so the checks below can show that the category write never
    // reaches byte 65.
    bytes[65] = 5;

    EXPECT_EQ (f.bank->setPatchName (3, "Multi"), 0);
    EXPECT_EQ (f.bank->getPatchName (3), "Multi");
    // Byte 9 holds the zero that follows the five characters of "Multi", which start at byte 4.
    EXPECT_EQ (bytes[4 + 5], 0);

    EXPECT_EQ (f.bank->setPatchDesigner (3, "A designer with a long name"), 0);
    // The designer is cut to 19 characters, like the name.
    EXPECT_EQ (f.bank->getPatchDesigner (3), "A designer with a l");

    // Multis keep the category text as stored; a long one never reaches the colour.
    EXPECT_EQ (f.bank->setPatchCategory (3, "bass lead and far more text than fits"), 0);
    // The category text is cut to 19 characters, the same as the other text fields.
    EXPECT_EQ (f.bank->getPatchCategory (3), "bass lead and far m");
    EXPECT_EQ (bytes[65], 5);
    EXPECT_EQ (f.bank->getPatchColour (3), 5);

    // A record from outside with no zero in its 20 bytes reads no further.
    std::memset (bytes + 4, 'N', 20);
    // These bytes are written straight into the slot, so no store step touches them. The getter
    // then reads the whole 20-byte field when no zero is present.
    EXPECT_EQ (f.bank->getPatchName (3), juce::String::repeatedString ("N", 20));
}

TEST (BankFields, EmptyAndOutOfRangeSlotsChangeNothing)
{
    // BankBench runs the same checks over all four bank kinds. put (3, 3) fills slot 3 only, so
    // slot 4 is empty, while -1 and 128 lie outside the 128 slots.
    for (auto kind : { BankKind::tarqaSingle, BankKind::mordaSingle, BankKind::tarqaMulti, BankKind::mordaMulti })
    {
        SCOPED_TRACE (kindName (kind));
        BankBench bench (kind);
        bench.put (3, 3);
        auto& bank = bench.bank();
        RecordingListener listener;
        bank.addListener (&listener);

        for (int slot : { 4, -1, 128 })
        {
            EXPECT_EQ (bank.setPatchName (slot, "X"), -1);
            EXPECT_EQ (bank.setPatchDesigner (slot, "X"), -1);
            EXPECT_EQ (bank.setPatchCategory (slot, "Pad"), -1);
            EXPECT_EQ (bank.getPatchName (slot), "");
            EXPECT_EQ (bank.getPatchCategory (slot), "");
            EXPECT_EQ (bank.getPatchColour (slot), 0);
            EXPECT_EQ (bank.getPatchDesigner (slot), "");
        }

        // None of the refused calls reported anything, and slot 3's content is as the bench put
        // it.
        EXPECT_TRUE (listener.calls.empty());
        EXPECT_EQ (bench.label (3), bench.expected (3));

        // A colour change reports once, even when it reaches no used slot.
        bank.setPatchColour ({}, 4);
        bank.setPatchColour ({ 4, -1, 128 }, 4);
        bank.setPatchColour ({ 2, 3 }, 4);
        // Each setPatchColour call reports exactly once, however many slots it reaches, including
        // none: three calls give three reports. Slot 2 is empty, so it keeps colour 0.
        EXPECT_EQ (listener.calls.size(), 3u);
        EXPECT_EQ (bank.getPatchColour (3), 4);
        EXPECT_EQ (bank.getPatchColour (2), 0);
    }
}

TEST (BankFields, EachObjectKeepsBothLines)
{
    // One TarqaDat keeps Tarqatrone and Mordatrone slots side by side. The inner scope closes
    // before the Mordatrone part, so the Tarqatrone store is made under the Tarqatrone line.
    auto bank = std::make_unique<TarqaDat>();
    {
        LineScope tarqa (false);
        const auto bytes = makePatch (false, "Tarqa", 2786);
        bank->setTarqaPatchData (0, bytes.data(), (int) bytes.size());
    }

    LineScope morda (true);
    // Under the Mordatrone line, slot 0 reads empty and nothing is counted, though the Tarqatrone
    // patch is still held.
    EXPECT_EQ (bank->getPatchName (0), "");
    EXPECT_EQ (bank->countPatches(), 0);

    const auto bytes = makePatch (true, "Morda", 5120);
    bank->setMordaPatchData (0, bytes.data(), (int) bytes.size());
    EXPECT_EQ (bank->getPatchName (0), "Morda");

    // selectLine switches the global line while the morda scope is still open, and the Tarqatrone
    // patch becomes visible again.
    selectLine (false);
    EXPECT_EQ (bank->getPatchName (0), "Tarqa");
    EXPECT_EQ (bank->countPatches(), 1);
}

//==============================================================================
namespace
{
// One parameter row: which bank class, which line, and the largest slot data that class accepts.
struct StoreCase
{
    const char* name;
    bool multi;
    bool morda;
    int capacity;
};

// Gives gtest a readable name for each parameter in its failure output.
void PrintTo (const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoreRules : public ::testing::TestWithParam<StoreCase>
{
protected:
    // GetParam is valid in the fixture's constructor, so the line is set and the listener attached
    // to the bank under test before any test body runs.
    StoreRules() : line (GetParam().morda) { bank().addListener (&listener); }

    // Both bank objects exist for every case; this picks the one the parameter names, through
    // their common base class.
    BankDatBase& bank() { return GetParam().multi ? static_cast<BankDatBase&> (*multi) : *single; }

    // Routes to the store call that matches the case's kind and line. The tests below expect it to
    // return the number of bytes kept, or 0 when the store is refused or empties the slot.
    int store (int slot, const void* data, int length)
    {
        const auto& c = GetParam();

        if (c.multi)
            return c.morda ? multi->setMordaMultiData (slot, data, length) : multi->setTarqaMultiData (slot, data, length);

        return c.morda ? single->setMordaPatchData (slot, data, length) : single->setTarqaPatchData (slot, data, length);
    }

    // Returns the slot's stored length. With a null output it only reports that length and copies
    // nothing.
    int read (int slot, void* out)
    {
        const auto& c = GetParam();

        if (c.multi)
            return c.morda ? multi->getMordaMultiData (slot, out) : multi->getTarqaMultiData (slot, out);

        return c.morda ? single->getMordaPatchData (slot, out) : single->getTarqaPatchData (slot, out);
    }

    // Deterministic bytes that differ by position and by seed. Seed 9 gives 10, 15, 20 and so on,
    // wrapping past 255 through the uint8_t cast.
    std::vector<uint8_t> bytesOf (int length, uint8_t seed)
    {
        std::vector<uint8_t> bytes ((size_t) length);

        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (uint8_t) (seed + i * 5 + 1);

        return bytes;
    }

    LineScope line;
    std::unique_ptr<TarqaDat> single = std::make_unique<TarqaDat>();
    std::unique_ptr<MultiTarqaDat> multi = std::make_unique<MultiTarqaDat>();
    RecordingListener listener;
};
}

TEST_P (StoreRules, FullCapacityStoresAndReadsBack)
{
    const auto capacity = GetParam().capacity;
    const auto bytes = bytesOf (capacity, 9);

    // A store of exactly the capacity is accepted, returns that capacity and reports once.
    EXPECT_EQ (store (5, bytes.data(), capacity), capacity);
    EXPECT_EQ (listener.calls.size(), 1u);

    std::vector<uint8_t> out ((size_t) capacity);
    ASSERT_EQ (read (5, out.data()), capacity);
    EXPECT_EQ (read (5, nullptr), capacity);

    // Mordatrone singles always end their three text fields.
    auto expected = bytes;

    if (GetParam().morda && ! GetParam().multi)
        expected[23] = expected[43] = expected[63] = 0;

    // Every other byte reads back exactly as it was stored.
    EXPECT_EQ (out, expected);
}

TEST_P (StoreRules, TooLongIsRefusedWithoutChange)
{
    const auto capacity = GetParam().capacity;
    // A first store of 100 bytes gives slot 5 content to check against. Its report is cleared, so
    // only the refused stores could add one.
    const auto before = bytesOf (100, 1);
    store (5, before.data(), (int) before.size());
    listener.calls.clear();

    const auto tooLong = bytesOf (capacity + 1, 2);
    // One byte over capacity returns 0 for a used slot and for an empty one alike. Slot 5 keeps
    // its 100 bytes and slot 6 stays empty.
    EXPECT_EQ (store (5, tooLong.data(), capacity + 1), 0);
    EXPECT_EQ (store (6, tooLong.data(), capacity + 1), 0);

    EXPECT_TRUE (listener.calls.empty());
    EXPECT_EQ (read (6, nullptr), 0);
    std::vector<uint8_t> out ((size_t) capacity);
    ASSERT_EQ (read (5, out.data()), 100);
    EXPECT_EQ (out[99], before[99]);
    EXPECT_EQ (out[0], before[0]);
}

TEST_P (StoreRules, NothingToStoreEmptiesTheSlot)
{
    const auto bytes = bytesOf (80, 3);

    // Each pass refills slot 7 first, so both a zero and a negative length are tried on a used
    // slot. Each one empties the slot with exactly one report.
    for (int length : { 0, -4 })
    {
        store (7, bytes.data(), (int) bytes.size());
        listener.calls.clear();

        EXPECT_EQ (store (7, bytes.data(), length), 0);
        EXPECT_EQ (read (7, nullptr), 0);
        EXPECT_EQ (listener.calls.size(), 1u);
    }

    store (7, bytes.data(), (int) bytes.size());
    // A null data pointer with a positive length also empties the slot.
    EXPECT_EQ (store (7, nullptr, 80), 0);
    EXPECT_EQ (read (7, nullptr), 0);

    // The old length stays behind in the empty slot.
    const auto& c = GetParam();
    // read reports 0, yet the slot's length field still holds 80. Code that reads the field
    // directly, as this check does, cannot use it to tell whether a slot is empty.
    const auto length = c.multi ? (c.morda ? multi->mordaMultiSlots[7].length : multi->tarqaMultiSlots[7].length)
                                : (c.morda ? single->mordaSlots[7].length : single->tarqaSlots[7].length);
    EXPECT_EQ (length, 80);
}

TEST_P (StoreRules, SlotsOutsideTheBankAreIgnored)
{
    const auto bytes = bytesOf (10, 4);

    // 128 is one past the last slot, and -1 and 1000 lie further out. No store, empty store or
    // read there changes anything or reports.
    for (int slot : { 128, -1, 1000 })
    {
        EXPECT_EQ (store (slot, bytes.data(), 10), 0);
        EXPECT_EQ (store (slot, nullptr, 0), 0);
        EXPECT_EQ (read (slot, nullptr), 0);
    }

    EXPECT_TRUE (listener.calls.empty());
}

// Capacities per kind: 2808 and 5140 bytes for single patches, 128 and 256 for multi records. The
// lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P (Slots, StoreRules, ::testing::Values (
    StoreCase { "TarqaPatch", false, false, 2808 },
    StoreCase { "MordaPatch", false, true, 5140 },
    StoreCase { "TarqaMulti", true, false, 128 },
    StoreCase { "MordaMulti", true, true, 256 }),
    [] (const auto& param) { return std::string (param.param.name); });

//==============================================================================
namespace
{
// Logs its number into a shared vector on each report and then runs an optional action. This lets
// a test see the call order and act from inside a report.
struct OrderListener : BankDatBase::Listener
{
    OrderListener (std::vector<int>& log, int id) : calls (log), number (id) {}

    void bankDatChanged (int, int, juce::String) override
    {
        calls.push_back (number);

        if (onCall)
            onCall();
    }

    std::vector<int>& calls;
    int number;
    std::function<void()> onCall;
};
}

TEST (BankListeners, LastRegisteredFirstEachOnce)
{
    LineScope line (false);
    auto bank = std::make_unique<TarqaDat>();
    bank->path = "/banks/a.tarqa";
    std::vector<int> log;
    OrderListener a (log, 1), b (log, 2), c (log, 3);
    bank->addListener (&a);
    bank->addListener (&b);
    bank->addListener (&a);
    // a is added twice, yet the log below shows it only once and in its first place.
    bank->addListener (&c);

    RecordingListener info;
    bank->addListener (&info);
    bank->setPatchColour ({}, 1);
    // The order 3, 2, 1 shows that the last listener registered is told first. info was added
    // after c, so it is told before c.
    EXPECT_EQ (log, (std::vector<int> { 3, 2, 1 }));
    ASSERT_EQ (info.calls.size(), 1u);
    // A single bank reports 0 and -1 as its first two info values, together with its path.
    EXPECT_EQ (info.calls[0], (BankInfo { 0, -1, "/banks/a.tarqa" }));

    // A listener that leaves during a report: the others are still told.
    log.clear();
    // b removes itself and a from inside its own report. c has already been told and b finishes
    // its call, but a, removed before its turn, is not called.
    b.onCall = [&] { bank->removeListener (&b); bank->removeListener (&a); };
    bank->setPatchColour ({}, 1);
    EXPECT_EQ (log, (std::vector<int> { 3, 2 }));

    log.clear();
    bank->setPatchColour ({}, 1);
    // After that report only c remains registered.
    EXPECT_EQ (log, (std::vector<int> { 3 }));
}

TEST (BankListeners, MultiBankReportsItsOwnInfo)
{
    LineScope line (false);
    auto bank = std::make_unique<MultiTarqaDat>();
    bank->path = "/banks/m.tarqamulti";
    RecordingListener listener;
    bank->addListener (&listener);

    bank->setPatchColour ({ 1 }, 2);
    ASSERT_EQ (listener.calls.size(), 1u);
    // The multi bank reports 2 where a single bank reports 0. A default BankInfo holds -1, -1 and
    // an empty path.
    EXPECT_EQ (listener.calls[0], (BankInfo { 2, -1, "/banks/m.tarqamulti" }));
    EXPECT_EQ (BankInfo(), (BankInfo { -1, -1, {} }));
}

//==============================================================================
TEST (PatchExtensions, AreCopiedDeepAndReplacedWhole)
{
    LineScope line (true);
    auto bank = std::make_unique<TarqaDat>();
    RecordingListener listener;
    bank->addListener (&listener);

    auto extension = makeExtension (7);
    // Extensions are kept per slot in bank->extensions. The extension built by makeExtension (7)
    // stores as 20 and reports once.
    EXPECT_EQ (bank->setPatchExtension (2, &extension), 20u);
    EXPECT_EQ (listener.calls.size(), 1u);
    // Changing the caller's object after storing leaves the stored copy alone, as the 7 read back
    // below shows.
    extension.extra[0] = 0xee;

    // Reading frees what the output held and leaves its header words when the slot has none.
    PatchExtension out = makeExtension (99);
    EXPECT_EQ (bank->getPatchExtension (2, &out), 20u);
    EXPECT_EQ (out.word1, 7u);
    EXPECT_EQ (out.extra[0], 7);
    // Slot 3 has no extension, so 0 is returned and out loses its bytes. word1 and blockLength
    // still hold what the previous read wrote.
    EXPECT_EQ (bank->getPatchExtension (3, &out), 0u);
    EXPECT_FALSE (out.isPresent());
    EXPECT_EQ (out.word1, 7u);
    EXPECT_EQ (out.blockLength, 20u);

    // Setting one without bytes removes the slot's extension and reports nothing.
    PatchExtension none;
    // A blockLength with no bytes behind it counts as no extension. Both that and a null pointer
    // clear slot 2 without a report, so the count stays at one.
    none.blockLength = 40;
    EXPECT_EQ (bank->setPatchExtension (2, &none), 0u);
    EXPECT_EQ (bank->setPatchExtension (2, nullptr), 0u);
    EXPECT_FALSE (bank->extensions[2].isPresent());
    EXPECT_EQ (listener.calls.size(), 1u);

    // A slot's own extension given back to it stays.
    bank->setPatchExtension (4, &extension);
    // Passing the slot's own extension as the source keeps it present, so the setter copes with
    // source and destination being the same object.
    EXPECT_EQ (bank->setPatchExtension (4, &bank->extensions[4]), 20u);
    EXPECT_TRUE (bank->extensions[4].isPresent());

    // Storing patch bytes never touches the extension.
    const auto bytes = makePatch (true, "X", 5120);
    // Storing patch data and then emptying the slot both leave the extension present.
    bank->setMordaPatchData (4, bytes.data(), 5120);
    bank->setMordaPatchData (4, nullptr, 0);
    EXPECT_TRUE (bank->extensions[4].isPresent());

    // The copy constructor takes its own bytes. After clearSlots drops slot 4's extension, the
    // copy still holds 0xee, which was written before that extension went into slot 4.
    PatchExtension copy (bank->extensions[4]);
    bank->clearSlots();
    ASSERT_TRUE (copy.isPresent());
    EXPECT_EQ (copy.extra[0], 0xee);
    EXPECT_FALSE (bank->extensions[4].isPresent());
}

TEST (TarqaDatBank, CountsAndSavesOnlyWithAPath)
{
    LineScope line (false);
    auto bank = std::make_unique<TarqaDat>();
    const auto bytes = makePatch (false, "X", 100);

    // Slots 0 to 126 give 127 patches, one short of full. Filling slot 127 makes 128 and turns
    // isFull true.
    for (int slot = 0; slot < 127; ++slot)
        bank->setTarqaPatchData (slot, bytes.data(), 100);

    EXPECT_EQ (bank->countPatches(), 127);
    EXPECT_FALSE (bank->isFull());
    bank->setTarqaPatchData (127, bytes.data(), 100);
    EXPECT_TRUE (bank->isFull());

    EXPECT_FALSE (bank->isFactory());
    bank->factoryFlag = 1;
    EXPECT_TRUE (bank->isFactory());
    // With no path set, the info carries an empty path and save returns -1.
    EXPECT_EQ (bank->getBankInfo(), (BankInfo { 0, -1, {} }));
    EXPECT_EQ (bank->save(), -1);

    bank->clearSlots();
    EXPECT_EQ (bank->countPatches(), 0);
}

TEST (PatchText, OnlyWellFormedUtf8IsTakenAndEveryResultCopiesSafely)
{
    // Each case pairs raw bytes with the code points textOf must give. Every byte of a rejected
    // sequence becomes one U+FFFD: the five overlong bytes give five, and the cut sequence at the
    // end gives two.
    struct Case { const char* name; std::string bytes; std::u32string expected; };
    const Case cases[] = {
        { "plain", "Bass Lead", U"Bass Lead" },
        { "two- and three-byte characters", "Gr\xC3\xBCn \xE2\x82\xAC", U"Gr\u00FCn \u20AC" },
        { "four-byte character", "\xF0\x9F\x8E\xB9", U"\U0001F3B9" },
        { "lone continuation byte", "a\x80z", U"a\uFFFDz" },
        { "lead byte without its continuation", "a\xC3z", U"a\uFFFDz" },
        { "lead byte at the end", "ab\xE2\x82", U"ab\uFFFD\uFFFD" },
        { "overlong forms", "\xC1\xBF\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD" },
        { "surrogate and beyond U+10FFFF", "\xED\xA0\x80\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD" },
        { "bytes never in UTF-8", "\xFF\xFE", U"\uFFFD\uFFFD" },
        { "stops at the first zero", std::string ("ab\0cd", 5), U"ab" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = PatchFields::textOf (c.bytes);

        std::u32string chars;
        // Walks the result one code point at a time, up to its terminating zero.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            chars.push_back ((char32_t) p.getAndAdvance());
        EXPECT_EQ (chars, c.expected);

        // Well-formed, so JUCE's own copies size and copy alike.
        const auto* raw = text.toRawUTF8();
        // The result must be valid UTF-8 up to and including its zero, and a fresh JUCE string
        // built from it must measure the same byte count as strlen.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw) + 1));
        EXPECT_EQ (juce::String::fromUTF8 (raw).getNumBytesAsUTF8(), std::strlen (raw));
    }
}

TEST (PatchText, AMalformedNameInABankReadsAsReplacementCharacters)
{
    SingleBankFixture f (true);
    auto patch = makePatch (true, {}, 5120);
    // These bytes go straight into the name field at byte 4 and the category field at byte 44.
    // They pass through setMordaPatchData, not the text setters, so nothing is cleaned on the way
    // in.
    std::memcpy (patch.data() + 4, "Pad \xC1\xBF\xFF", 8);
    std::memcpy (patch.data() + 44, "\xE0\x80 Keys", 8);
    f.bank->setMordaPatchData (3, patch.data(), (int) patch.size());

    // Each of the three rejected bytes after "Pad " reads as one replacement character, written
    // here in its UTF-8 form.
    EXPECT_EQ (f.bank->getPatchName (3), juce::String (juce::CharPointer_UTF8 ("Pad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")));
    // The category getter's result is passed through textOf again before it is compared.
    EXPECT_EQ (PatchFields::textOf (f.bank->getPatchCategory (3)),
               juce::String (juce::CharPointer_UTF8 ("\xEF\xBF\xBD\xEF\xBF\xBD Keys")));
}
