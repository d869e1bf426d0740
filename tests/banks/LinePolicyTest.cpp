/*
 * Tests the process-wide choice between the Tarqatrone and Mordatrone lines. `LinePolicy::select`
 * sets `g_isMordaLine` and `current()`, and each line's policy is checked against a row of
 * expected answers in `lines`. Further tests check that line-neutral patch and multi calls store
 * data in the selected line's record set. Multi records larger than the line's record are expected
 * to be refused. `RecordLayout` edits must stay within their own fields. The fixture's `TearDown`
 * selects Tarqatrone again so no test leaves the other line selected.
 */
#include "banks/files/UserFolders.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/RecordLayout.h"
#include "banks/model/TarqaDat.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/SharedState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using Line = LinePolicy::Line;
using Set = LinePolicy::RecordSet;

class LinePolicyTest : public ::testing::Test
{
protected:
    // The selection is global state, so it is reset after each fixture test to keep later tests on
    // the Tarqatrone line.
    void TearDown() override { LinePolicy::select (Line::tarqatrone); }
};

// One row of expected answers per line; `flag` is the value `g_isMordaLine` must take when that
// line is selected.
struct LineCase
{
    Line line;
    bool flag;
    const char* name;
    Set records;
    LinePolicy::BankFileForm form;
    LinePolicy::Transport transport;
    bool extensions;
    bool textCategories;
    bool arpPhrase;
    bool wholeMultis;
    const FolderMap* folders;
};

// Rows are in Tarqatrone, Mordatrone order, matching the per-line tables passed to `pick`.
const LineCase lines[] {
    { Line::tarqatrone, false, "Tarqatrone", Set::tarqa, LinePolicy::BankFileForm::zipArchive,
      LinePolicy::Transport::midi, false, false, false, false, &g_tarqaFolders },
    { Line::mordatrone, true, "Mordatrone", Set::morda, LinePolicy::BankFileForm::recordFile,
      LinePolicy::Transport::serial, true, true, true, true, &g_mordaFolders },
};

TEST_F (LinePolicyTest, SelectSwitchesTheFlagAndTheCurrentPolicy)
{
    for (const auto& c : lines)
    {
        SCOPED_TRACE (c.name);
        // Selecting the other line first means the check below sees a real switch, not a line that
        // was already selected.
        LinePolicy::select (c.flag ? Line::tarqatrone : Line::mordatrone);   // from the other line
        LinePolicy::select (c.line);

        EXPECT_EQ (g_isMordaLine.load(), c.flag);
        // Compares addresses: `current()` must be the very object `of()` returns for that line.
        EXPECT_EQ (&LinePolicy::current(), &LinePolicy::of (c.line));
        EXPECT_EQ (LinePolicy::current().line(), c.line);
    }
}

TEST_F (LinePolicyTest, EachLineAnswersForItself)
{
    for (const auto& c : lines)
    {
        SCOPED_TRACE (c.name);
        LinePolicy::select (c.line);
        const auto& policy = LinePolicy::current();

        EXPECT_EQ (policy.displayName(), c.name);
        EXPECT_EQ (policy.recordSet(), c.records);
        EXPECT_EQ (policy.bankFileForm(), c.form);
        EXPECT_EQ (policy.transport(), c.transport);
        EXPECT_EQ (policy.patchesCarryExtensions(), c.extensions);
        EXPECT_EQ (policy.categoriesAreTexts(), c.textCategories);
        EXPECT_EQ (policy.backupsHoldArpPhrase(), c.arpPhrase);
        EXPECT_EQ (policy.unitTakesWholeMultisOnly(), c.wholeMultis);
        EXPECT_EQ (&getLineFolders(), c.folders);

        // Per-line tables are written {Tarqatrone's, Mordatrone's}.
        const char* const perLine[2] { "Tarqatrone", "Mordatrone" };
        // `pick` takes a two-entry table in Tarqatrone, Mordatrone order and must return the
        // selected line's entry.
        EXPECT_STREQ (policy.pick (perLine), c.name);
    }
}

// Writes 100 bytes to slot 7 through the line-neutral setter and checks that they landed in the
// selected line's store only.
TEST_F (LinePolicyTest, LineDataGoesToTheLinesOwnRecordSet)
{
    for (const auto& c : lines)
    {
        SCOPED_TRACE (c.name);
        LinePolicy::select (c.line);

        auto bank = std::make_unique<TarqaDat>();
        const std::vector<uint8_t> bytes (100, 0x5a);
        EXPECT_EQ (bank->setLinePatchData (7, bytes.data(), (int) bytes.size()), 100);

        // 100 in the Mordatrone store and 0 in the Tarqatrone store when `flag` is set, the
        // reverse otherwise.
        EXPECT_EQ (bank->getMordaPatchData (7, nullptr), c.flag ? 100 : 0);
        EXPECT_EQ (bank->getTarqaPatchData (7, nullptr), c.flag ? 0 : 100);
        EXPECT_EQ (bank->getLinePatchData (7, nullptr), 100);
        EXPECT_EQ (bank->countPatches(), 1);

        // The other line sees an empty bank.
        LinePolicy::select (c.flag ? Line::tarqatrone : Line::mordatrone);   // from the other line
        // After the switch the same bank counts no patches and names slot 7 "", so its
        // line-neutral getters read only the selected line's data.
        EXPECT_EQ (bank->countPatches(), 0);
        EXPECT_EQ (bank->getPatchName (7), "");
    }
}

// Fills a multi record to the line's exact part and multi sizes and expects it stored whole. A
// multi record one byte larger must be refused.
TEST_F (LinePolicyTest, MultiRecordsAreBoundedByTheLinesRecordSize)
{
    struct SizeCase
    {
        Line line;
        int partBytes, multiBytes;
        int refusedMultiBytes;
    };

    const SizeCase sizes[] {
        { Line::tarqatrone, SlotSize::tarqaFilePatch, SlotSize::tarqaMulti, SlotSize::tarqaMulti + 1 },
        { Line::mordatrone, SlotSize::mordaFilePatch, SlotSize::mordaMulti, SlotSize::mordaMulti + 1 },
    };

    for (const auto& c : sizes)
    {
        SCOPED_TRACE (LinePolicy::of (c.line).displayName());
        LinePolicy::select (c.line);
        const auto& line = LinePolicy::current();

        auto record = std::make_unique<MultiPatchRecord>();
        // `upperBytes`, `lowerBytes` and `multiBytes` return the record's buffers for the given
        // line, each filled with its own marker byte.
        std::fill_n (record->upperBytes (line), c.partBytes, (uint8_t) 1);
        std::fill_n (record->lowerBytes (line), c.partBytes, (uint8_t) 2);
        std::fill_n (record->multiBytes (line), c.multiBytes, (uint8_t) 3);
        record->upperLength = record->lowerLength = c.partBytes;
        record->multiLength = c.multiBytes;

        auto bank = std::make_unique<MultiTarqaDat>();
        // The returned size is the sum of the fields: two parts plus the multi record.
        EXPECT_EQ (bank->setMultiPatch (4, record.get()), 2 * c.partBytes + c.multiBytes);
        EXPECT_TRUE (bank->isComplete (4));

        auto copy = std::make_unique<MultiPatchRecord>();
        EXPECT_EQ (bank->getMultiPatch (4, copy.get()), 2 * c.partBytes + c.multiBytes);
        // Checking the last byte of each field shows the copy was not cut short.
        EXPECT_EQ (copy->lowerBytes (line)[c.partBytes - 1], 2);
        EXPECT_EQ (copy->multiBytes (line)[c.multiBytes - 1], 3);

        // A multi larger than the line's record is refused whole.
        record->multiLength = c.refusedMultiBytes;
        // Refused whole: the call returns 0 and slot 5 is left incomplete, with nothing stored in
        // the part `getPart (false)` returns.
        EXPECT_EQ (bank->setMultiPatch (5, record.get()), 0);
        EXPECT_FALSE (bank->isComplete (5));
        EXPECT_EQ (bank->getPart (false)->getLinePatchData (5, nullptr), 0);
    }
}

// One record layout to exercise; `colourMask` holds the colour bits the layout keeps, and
// `category` must be one the line stores.
struct LayoutCase
{
    const char* what;
    const RecordLayout& layout;
    int recordBytes;
    juce::String category;     // one the line stores
    int colourMask;
};

// Writes colour, category, a 60-character name and a designer into a zeroed record, and checks
// each reads back without disturbing the others.
TEST (RecordLayout, EditsStayInsideTheirFields)
{
    const LayoutCase layouts[] {
        { "Tarqatrone single", RecordLayout::single (Set::tarqa), SlotSize::tarqaFilePatch, g_tarqaSingleCategories[13], 0xffff },
        { "Tarqatrone multi", RecordLayout::multi (Set::tarqa), SlotSize::tarqaMulti, g_tarqaMultiCategories[2], 0xff },
        { "Mordatrone single", RecordLayout::single (Set::morda), SlotSize::mordaFilePatch, g_mordaCategories[3], 0xff },
        { "Mordatrone multi", RecordLayout::multi (Set::morda), SlotSize::mordaMulti, "Own Words", 0xff },
    };

    for (const auto& c : layouts)
    {
        SCOPED_TRACE (c.what);
        const auto& layout = c.layout;
        std::vector<uint8_t> record ((size_t) c.recordBytes, 0);

        layout.writeColour (record.data(), 0x1234);
        layout.writeCategory (record.data(), c.category.toStdString());
        // Far longer than any name field: cut to the field, never over the next one.
        layout.writeName (record.data(), juce::String::repeatedString ("N", 60));

        // A 0x1234 colour reads back as 0x34 on layouts with a 0xff mask, and whole on the
        // Tarqatrone single layout.
        EXPECT_EQ (layout.readColour (record.data()), 0x1234 & c.colourMask);
        EXPECT_EQ (juce::String (layout.readCategory (record.data())), c.category);
        const auto name = layout.readName (record.data());
        // The 60-character name must come back cut to between 16 and 19 characters.
        EXPECT_LT (name.length(), 20);
        EXPECT_GE (name.length(), 16);

        // A designer is only written where the line keeps one, and reads back there.
        EXPECT_EQ (layout.writeDesigner (record.data(), "Someone"), layout.holdsDesigner());
        EXPECT_EQ (layout.readDesigner (record.data()), layout.holdsDesigner() ? "Someone" : "");
        EXPECT_EQ (layout.readName (record.data()), name);
        EXPECT_EQ (juce::String (layout.readCategory (record.data())), c.category);
        EXPECT_EQ (layout.readColour (record.data()), 0x1234 & c.colourMask);
    }
}

// Mordatrone single records map an uppercased category onto the list's spelling, while multi
// records keep the stored text.
TEST (RecordLayout, TextCategoriesShowTheListsSpelling)
{
    std::vector<uint8_t> record ((size_t) SlotSize::mordaFilePatch, 0);
    const auto& single = RecordLayout::single (Set::morda);
    const auto& multi = RecordLayout::multi (Set::morda);

    single.writeCategory (record.data(), g_mordaCategories[3].toUpperCase().toStdString());
    EXPECT_EQ (juce::String (single.readCategory (record.data())), g_mordaCategories[3]);

    // Multi records show the text as the unit stored it.
    multi.writeCategory (record.data(), g_mordaCategories[3].toUpperCase().toStdString());
    EXPECT_EQ (juce::String (multi.readCategory (record.data())), g_mordaCategories[3].toUpperCase());

    // A text outside an index list leaves the stored index as it was.
    auto& tarqa = RecordLayout::single (Set::tarqa);
    tarqa.writeCategory (record.data(), g_tarqaSingleCategories[5].toStdString());
    tarqa.writeCategory (record.data(), "No Such Category");
    EXPECT_EQ (juce::String (tarqa.readCategory (record.data())), g_tarqaSingleCategories[5]);
}
}
