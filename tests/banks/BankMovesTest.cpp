/*
 * Tests of insertPatches and swapPatches on all four bank kinds, run through BankBench. Each slot
 * is given a label, and after a move every slot's label must match the label expected for the old
 * slot that should now be there. Table cases list only the window that changes, and
 * expectArrangement fills in the rest as unchanged. A random test compares inserts against a plain
 * list model. Further tests check that refused or out-of-range moves post the right status text,
 * change no slot and call no listener.
 */
#include "BankBench.h"
#include "banks/state/StatusText.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
const BankKind allKinds[] = { BankKind::tarqaSingle, BankKind::mordaSingle, BankKind::tarqaMulti, BankKind::mordaMulti };

// Pairs are inclusive while SparseSet ranges are half-open, so { 5, 7 } adds the range 5 to 8,
// which covers slots 5, 6 and 7.
juce::SparseSet<int> selectionOf (std::initializer_list<std::pair<int, int>> ranges)   // inclusive ranges
{
    juce::SparseSet<int> selection;

    for (auto [first, last] : ranges)
        selection.addRange ({ first, last + 1 });

    return selection;
}

/** Captures what goes to the status line during one test. */
struct StatusRecorder
{
    // The sink is set when the recorder is built and cleared when it is destroyed, so only texts
    // posted while it lives are kept.
    StatusRecorder()  { setStatusTextSink ([this] (const juce::String& text) { texts.add (text); }); }
    ~StatusRecorder() { setStatusTextSink (nullptr); }
    juce::StringArray texts;
};

struct MoveCase
{
    const char* name;
    std::initializer_list<std::pair<int, int>> selection;
    int target;
    std::vector<int> emptyBefore;   // slots emptied before the move
    int firstSlot;
    std::vector<int> expected;      // old slot now at firstSlot, firstSlot + 1, ...; -1 empty
    std::vector<std::pair<int, int>> alsoChanged = {};   // {slot, old slot} outside the window
};

void PrintTo (const MoveCase& c, std::ostream* os) { *os << c.name; }

/** Applies a case's expectations: the listed slots as given, every other slot as before. */
void expectArrangement (BankBench& bench, const MoveCase& c)
{
    // old maps each slot to the old slot whose patch should now be there, with -1 for empty. It
    // starts as identity; emptied slots are applied first, then the window, then alsoChanged. For
    // RangeAfterTarget, slots 2 to 7 must hold old 5, 6, 7, 2, 3, 4.
    std::vector<int> old (SlotSize::slotsPerBank);

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
        old[(size_t) slot] = slot;

    for (auto slot : c.emptyBefore)
        old[(size_t) slot] = -1;

    for (size_t i = 0; i < c.expected.size(); ++i)
        old[(size_t) c.firstSlot + i] = c.expected[i];

    for (auto [slot, oldSlot] : c.alsoChanged)
        old[(size_t) slot] = oldSlot;

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
        EXPECT_EQ (bench.label (slot), bench.expected (old[(size_t) slot])) << "slot " << slot;
}

class InsertCases : public ::testing::TestWithParam<std::tuple<BankKind, MoveCase>> {};

TEST_P (InsertCases, MoveTheBlockBeforeTheTarget)
{
    const auto& [kind, c] = GetParam();
    BankBench bench (kind);
    bench.fill();

    for (auto slot : c.emptyBefore)
        bench.emptySlot (slot);

    // The recorder is created after filling and emptying, so it sees only the insert; an accepted
    // insert must post no text.
    StatusRecorder status;
    bench.bank().insertPatches (c.target, selectionOf (c.selection));

    expectArrangement (bench, c);
    EXPECT_TRUE (status.texts.isEmpty());
}

// Each selection is taken out and put back as one block before the first unselected slot at or
// above the target. RangesAroundTarget removes 1 and 5 and places them before slot 3, so slots 1
// to 5 become 2, 1, 5, 3, 4. In TargetInsideARange slots 2 and 3 are selected, so the block goes
// before slot 4.
const MoveCase insertCases[] = {
    { "RangeAfterTarget",        { { 5, 7 } }, 2,   {},  2, { 5, 6, 7, 2, 3, 4 } },
    { "RangeBeforeTarget",       { { 2, 3 } }, 6,   {},  2, { 4, 5, 2, 3 } },
    { "RangeJustBeforeTarget",   { { 2, 3 } }, 5,   {},  2, { 4, 2, 3 } },
    { "RangeToTheEnd",           { { 124, 125 } }, 128, {}, 124, { 126, 127, 124, 125 } },
    { "RangeToTheStart",         { { 6, 7 } }, 0, {}, 0, { 6, 7, 0, 1, 2, 3, 4, 5 } },
    { "RangesAroundTarget",      { { 1, 1 }, { 5, 5 } }, 3, {}, 1, { 2, 1, 5, 3, 4 } },
    { "RangesAfterTarget",       { { 1, 1 }, { 5, 5 } }, 0, {}, 0, { 1, 5, 0, 2, 3, 4 } },
    { "RangesCarryAnEmptySlot",  { { 1, 1 }, { 5, 5 } }, 0, { 3 }, 0, { 1, 5, 0, 2, -1, 4 } },
    { "RangesBeforeTarget",      { { 1, 2 }, { 5, 5 } }, 9, {}, 1, { 3, 4, 6, 7, 8, 1, 2, 5 } },
    { "TargetInsideARange",      { { 1, 3 }, { 6, 6 } }, 2, {}, 1, { 1, 2, 3, 6, 4, 5 } },
    { "TargetOnTheLastRange",    { { 1, 1 }, { 5, 6 } }, 6, {}, 1, { 2, 3, 4, 1, 5, 6 } },
};

// The test name joins the kind name and the case name.
std::string caseName (const ::testing::TestParamInfo<std::tuple<BankKind, MoveCase>>& info)
{
    return std::string (kindName (std::get<0> (info.param))) + "_" + std::get<1> (info.param).name;
}

INSTANTIATE_TEST_SUITE_P (Banks, InsertCases,
                          ::testing::Combine (::testing::ValuesIn (allKinds), ::testing::ValuesIn (insertCases)),
                          caseName);

class BankMoves : public ::testing::TestWithParam<BankKind> {};

TEST_P (BankMoves, RefusedInsertPostsItsTextAndChangesNothing)
{
    BankBench bench (GetParam());
    bench.fill (10);
    const auto before = bench.labels();

    // Targets 2 to 4 lie between the start of the single range 2 to 3 and one past its end, where
    // the block would stay where it is, so each is refused.
    for (int target : { 2, 3, 4 })
    {
        RecordingListener listener;
        bench.bank().addListener (&listener);
        StatusRecorder status;

        bench.bank().insertPatches (target, selectionOf ({ { 2, 3 } }));

        EXPECT_EQ (status.texts, juce::StringArray ("Insert failed. Insert position not allowed!")) << "target " << target;
        EXPECT_TRUE (listener.calls.empty());
        EXPECT_EQ (bench.labels(), before);
        bench.bank().removeListener (&listener);
    }
}

TEST_P (BankMoves, InsertOutsideTheBankOrWithoutSelectionDoesNothing)
{
    BankBench bench (GetParam());
    bench.fill();
    const auto before = bench.labels();
    RecordingListener listener;
    bench.bank().addListener (&listener);

    // Four calls that must do nothing: no selection, a target past 128, a negative target, and a
    // selection reaching past slot 127. Target 128 itself is allowed, as RangeToTheEnd shows.
    bench.bank().insertPatches (3, {});
    bench.bank().insertPatches (129, selectionOf ({ { 1, 2 } }));
    bench.bank().insertPatches (-1, selectionOf ({ { 1, 2 } }));
    bench.bank().insertPatches (0, selectionOf ({ { 126, 128 } }));

    EXPECT_EQ (bench.labels(), before);
    EXPECT_TRUE (listener.calls.empty());
}

// Against a plain model: remove the selection, put it back as one block before
// the first unselected slot at or above the target.
TEST_P (BankMoves, InsertMatchesTheListModelForRandomSelections)
{
    BankBench bench (GetParam());
    // The seed depends on the kind, so each kind gets its own sequence of selections.
    juce::Random random (4711 + (int) GetParam());
    std::vector<int> model (SlotSize::slotsPerBank);

    for (int k = 0; k < SlotSize::slotsPerBank; ++k)
    {
        // Every eleventh slot (10, 21, 32, ...) starts empty, so empty slots are moved along with
        // the patches.
        model[(size_t) k] = k % 11 == 10 ? -1 : k;
        model[(size_t) k] < 0 ? bench.emptySlot (k) : bench.put (k, k);
    }

    for (int round = 0; round < 60; ++round)
    {
        juce::SparseSet<int> selection;
        // Each round has one to three ranges of one to four slots, cut at the bank's end; ranges
        // may overlap or touch and then merge into one.
        const auto ranges = 1 + random.nextInt (3);

        for (int r = 0; r < ranges; ++r)
        {
            const auto start = random.nextInt (SlotSize::slotsPerBank);
            selection.addRange ({ start, juce::jmin (SlotSize::slotsPerBank, start + 1 + random.nextInt (4)) });
        }

        const auto target = random.nextInt (SlotSize::slotsPerBank + 1);
        const auto first = selection.getTotalRange().getStart();
        const auto count = selection.size();
        // Refusal is judged on the merged selection: for the single range 2 to 3 (count 2) every
        // target from 2 to 4 is refused, matching the fixed cases above.
        const auto refused = selection.getNumRanges() == 1 && target >= first && target <= first + count;

        if (! refused)
        {
            std::vector<int> block, rest;
            int insertAt = 0;

            // insertAt counts the unselected slots below the target, which is where the block goes
            // in the list of remaining slots; for selection 1 and 5 with target 3 it is 2.
            for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
            {
                if (selection.contains (slot))
                {
                    block.push_back (model[(size_t) slot]);
                    continue;
                }

                if (slot < target)
                    ++insertAt;

                rest.push_back (model[(size_t) slot]);
            }

            rest.insert (rest.begin() + insertAt, block.begin(), block.end());
            model = rest;
        }

        StatusRecorder status;
        bench.bank().insertPatches (target, selection);
        // A refused insert posts exactly one text; the model stays as it was for the slot check.
        EXPECT_EQ (status.texts.size(), refused ? 1 : 0);

        // ASSERT stops at the first wrong slot, since later rounds build on this arrangement.
        for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
            ASSERT_EQ (bench.label (slot), bench.expected (model[(size_t) slot]))
                << "round " << round << ", slot " << slot << ", target " << target;
    }
}

TEST_P (BankMoves, InsertNotifiesPerSlotWrittenAndOnceAtTheEnd)
{
    BankBench bench (GetParam());
    bench.fill (10);
    RecordingListener listener;
    bench.bank().addListener (&listener);

    bench.bank().insertPatches (2, selectionOf ({ { 5, 7 } }));

    // Six slots of the span written; on the Mordatrone line a moved extension
    // reports too (slots 2 to 7 carry the extensions of old 3, 5 and 7).
    auto expected = 6 + 1;

    if (GetParam() == BankKind::mordaSingle)
        expected += 3;

    ASSERT_EQ ((int) listener.calls.size(), expected);
    // The last call must carry the bank info, as the single notice after the per-slot ones.
    EXPECT_EQ (listener.calls.back(), bench.bank().getBankInfo());
}

INSTANTIATE_TEST_SUITE_P (Banks, BankMoves, ::testing::ValuesIn (allKinds),
                          [] (const auto& param) { return std::string (kindName (param.param)); });

//==============================================================================
class SwapCases : public ::testing::TestWithParam<std::tuple<BankKind, MoveCase>> {};

// Selected slots are swapped in order with the target slot, the target plus one, and so on, one
// swap after another, so an overlap chains. With 5 to 7 and target 3, the third swap moves old 3,
// by then in slot 5, to slot 7.
TEST_P (SwapCases, ExchangeOneAfterTheOther)
{
    const auto& [kind, c] = GetParam();
    BankBench bench (kind);
    bench.fill();

    for (auto slot : c.emptyBefore)
        bench.emptySlot (slot);

    bench.bank().swapPatches (c.target, selectionOf (c.selection));

    expectArrangement (bench, c);
}

// LastSlots swaps 0 and 1 with 126 and 127; those two lie outside the window and are listed in
// alsoChanged.
const MoveCase swapCases[] = {
    { "RangeWithLaterSlots",      { { 5, 6 } }, 10, {},   5, { 10, 11, 7, 8, 9, 5, 6 } },
    { "RangesWithLaterSlots",     { { 1, 1 }, { 3, 3 } }, 20, {}, 1, { 20, 2, 21, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 3 } },
    { "OverlappingTarget",        { { 5, 7 } }, 3,  {},   3, { 5, 6, 7, 4, 3 } },
    { "TargetOnFirstSlot",        { { 5, 7 } }, 5,  {},   5, { 5, 6, 7 } },
    { "RangesOnFirstSlot",        { { 1, 1 }, { 3, 3 } }, 1, {}, 1, { 1, 3, 2 } },
    { "WithAnEmptySlot",          { { 2, 2 } }, 9,  { 9 }, 2, { -1, 3, 4, 5, 6, 7, 8, 2 } },
    { "LastSlots",                { { 0, 1 } }, 126, {},  0, { 126, 127 }, { { 126, 0 }, { 127, 1 } } },
};

INSTANTIATE_TEST_SUITE_P (Banks, SwapCases,
                          ::testing::Combine (::testing::ValuesIn (allKinds), ::testing::ValuesIn (swapCases)),
                          caseName);

TEST (BankSwap, TargetRangeBeyondTheBankDoesNothing)
{
    BankBench bench (BankKind::tarqaSingle);
    bench.fill();
    const auto before = bench.labels();

    // Target 127 with two slots would need slot 128; the other calls use a negative target and a
    // selection that runs past the bank.
    bench.bank().swapPatches (127, selectionOf ({ { 1, 2 } }));
    bench.bank().swapPatches (-1, selectionOf ({ { 1, 2 } }));
    bench.bank().swapPatches (3, selectionOf ({ { 127, 128 } }));

    EXPECT_EQ (bench.labels(), before);
}
}
