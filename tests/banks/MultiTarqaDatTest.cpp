/*
 * Parameterised tests run each check once for each of the two multi-bank kinds, against a
 * BankBench that owns a MultiTarqaDat with an upper part bank and a lower part bank. A multi slot
 * counts as whole only when its multi record and both part patches are present. The fixture's
 * helpers empty one of those three pieces in a slot. The tests then check how getMultiPatch,
 * setMultiPatch, renameWithParts, the completeness counts, copying and insertPatches treat partial
 * multis. bench.fill(n) stocks the first n slots, and label/expected compare what a slot holds
 * with what fill put there.
 */
#include "BankBench.h"

#include <gtest/gtest.h>

namespace
{
class MultiBanks : public ::testing::TestWithParam<BankKind>
{
protected:
    // Members are built in declaration order, so bench exists before multi binds to the
    // MultiTarqaDat it holds.
    MultiBanks() : bench (GetParam()), multi (*bench.multi) {}

    bool morda() const { return isMorda (GetParam()); }

    // Clears the lower part's patch with the setter that fits the line, passing null data and zero
    // length, and drops its extension, so only this one piece of the multi goes missing.
    void emptyLower (int slot)
    {
        morda() ? multi.lowerPart.setMordaPatchData (slot, nullptr, 0) : multi.lowerPart.setTarqaPatchData (slot, nullptr, 0);
        multi.lowerPart.setPatchExtension (slot, nullptr);
    }

    void emptyUpper (int slot)
    {
        morda() ? multi.upperPart.setMordaPatchData (slot, nullptr, 0) : multi.upperPart.setTarqaPatchData (slot, nullptr, 0);
        multi.upperPart.setPatchExtension (slot, nullptr);
    }

    // Clears only the multi record; both part patches stay.
    void emptyRecord (int slot)
    {
        morda() ? multi.setMordaMultiData (slot, nullptr, 0) : multi.setTarqaMultiData (slot, nullptr, 0);
    }

    BankBench bench;
    MultiTarqaDat& multi;
};
}

TEST_P (MultiBanks, GetMultiPatchNeedsAllThreePieces)
{
    bench.fill (4);
    auto record = std::make_unique<MultiPatchRecord>();
    // By subtraction from the upper length checked below, slot 1's lower piece has the length
    // BankBench gives slot 126.
    const auto whole = BankBench::patchLength (morda(), 1) + BankBench::patchLength (morda(), 126)
                     + BankBench::recordLength (morda(), 1);
    EXPECT_EQ (multi.getMultiPatch (1, record.get()), whole);

    emptyLower (1);
    // A missing piece makes the call return 0, yet it still fills in the lengths of the pieces it
    // found, so a caller can tell which piece is absent.
    EXPECT_EQ (multi.getMultiPatch (1, record.get()), 0);
    EXPECT_EQ (record->upperLength, BankBench::patchLength (morda(), 1));
    EXPECT_EQ (record->lowerLength, 0);
    EXPECT_EQ (record->multiLength, BankBench::recordLength (morda(), 1));
    // Slots run 0..127, so 128 is refused.
    EXPECT_EQ (multi.getMultiPatch (128, record.get()), 0);
}

TEST_P (MultiBanks, SetMultiPatchStoresEachPieceAndEmptiesAbsentOnes)
{
    bench.fill (4);
    auto record = std::make_unique<MultiPatchRecord>();
    multi.getMultiPatch (3, record.get());
    EXPECT_GT (multi.setMultiPatch (0, record.get()), 0);
    EXPECT_EQ (bench.label (0), bench.expected (3));

    // Slot 1's record keeps its upper part and record; its lower part was absent at the source.
    record->lowerLength = 0;
    record->lowerExtension.freeExtra();
    EXPECT_EQ (multi.setMultiPatch (1, record.get()), 0);
    // Storing with the lower piece absent returns 0, yet the upper piece and the record are
    // written and the lower slot is emptied. The label therefore keeps slot 3's text up to and
    // including its last "/", and loses what follows it.
    EXPECT_EQ (bench.label (1), bench.expected (3).upToLastOccurrenceOf ("/", true, false));

    // A piece longer than its slot refuses the whole multi.
    record->lowerLength = 1;
    // The lower piece is present again; only the upper piece is one byte over its slot size.
    record->upperLength = morda() ? SlotSize::mordaPatch + 1 : SlotSize::tarqaPatch + 1;
    EXPECT_EQ (multi.setMultiPatch (2, record.get()), 0);
    // Slot 2 still holds what fill gave it, so no piece of a refused multi is written.
    EXPECT_EQ (bench.label (2), bench.expected (2));
    EXPECT_EQ (multi.setMultiPatch (128, record.get()), 0);
}

// renameWithParts takes exactly three names, for the record, the upper part (getPart(false)) and
// the lower part (getPart(true)). Each of the three banks notifies its listener once per
// successful rename.
TEST_P (MultiBanks, RenameWithPartsNamesAllThreeAndEachBankReportsOnce)
{
    bench.fill (2);
    RecordingListener multiListener, upperListener, lowerListener;
    multi.addListener (&multiListener);
    multi.getPart (false)->addListener (&upperListener);
    multi.getPart (true)->addListener (&lowerListener);

    EXPECT_EQ (multi.renameWithParts (1, { "Multi", "Upper", "Lower" }), 0);
    EXPECT_EQ (multi.getPatchName (1), "Multi");
    EXPECT_EQ (multi.upperPart.getPatchName (1), "Upper");
    EXPECT_EQ (multi.lowerPart.getPatchName (1), "Lower");
    EXPECT_EQ (multiListener.calls.size(), 1u);
    EXPECT_EQ (upperListener.calls.size(), 1u);
    EXPECT_EQ (lowerListener.calls.size(), 1u);

    EXPECT_EQ (multi.renameWithParts (1, { "Multi", "Upper" }), -1);
    EXPECT_EQ (multi.renameWithParts (1, { "A", "B", "C", "D" }), -1);
    // Only slots 0 and 1 were filled, so slot 5 is no whole multi and is refused. The empty upper
    // name checked below shows that a refused rename writes no part.
    EXPECT_EQ (multi.renameWithParts (5, { "A", "B", "C" }), -1);
    EXPECT_EQ (multi.renameWithParts (128, { "A", "B", "C" }), -1);
    EXPECT_EQ (multiListener.calls.size(), 1u);
    EXPECT_EQ (multi.upperPart.getPatchName (5), "");
}

TEST_P (MultiBanks, CompletenessCountsOnlyWholeMultis)
{
    bench.fill();
    EXPECT_TRUE (multi.isFull());
    EXPECT_EQ (multi.countComplete(), 128);

    // Two slots each lose one piece, so the count drops from 128 to 126.
    emptyRecord (10);
    emptyUpper (11);
    EXPECT_FALSE (multi.isFull());
    EXPECT_EQ (multi.countComplete(), 126);
    EXPECT_FALSE (multi.isComplete (10));
    EXPECT_FALSE (multi.isComplete (11));

    juce::SparseSet<int> selection;
    // The range 9..12 holds two whole multis, 9 and 12, which come back in slot order; 10 and 11
    // are skipped.
    selection.addRange ({ 9, 13 });
    const auto records = multi.getMultiPatches (selection);
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].multiLength, BankBench::recordLength (morda(), 9));
    EXPECT_EQ (records[1].multiLength, BankBench::recordLength (morda(), 12));

    // Only a complete multi is copied.
    multi.copyMulti (multi, 11, 20);
    EXPECT_EQ (bench.label (20), bench.expected (20));
    multi.copyMulti (multi, 12, 20);
    EXPECT_EQ (bench.label (20), bench.expected (12));

    // The records are stored in consecutive slots from 126, so 9 lands in 126 and 12 in 127.
    multi.setMultiPatches (records, 126);
    EXPECT_EQ (bench.label (126), bench.expected (9));
    EXPECT_EQ (bench.label (127), bench.expected (12));

    multi.clear();
    EXPECT_EQ (multi.countComplete(), 0);
    // clear also empties both part banks, not just the records.
    EXPECT_EQ (multi.upperPart.countPatches() + multi.lowerPart.countPatches(), 0);
}

// Multis missing a piece move piece by piece: nothing is lost, nothing doubled.
TEST_P (MultiBanks, InsertMovesIncompleteMultisWhole)
{
    bench.fill (12);
    emptyLower (2);
    emptyRecord (4);
    emptyUpper (6);
    const auto before = bench.labels();

    juce::SparseSet<int> oneRange, twoRanges;
    oneRange.addRange ({ 1, 3 });    // slots 1 and 2
    twoRanges.addRange ({ 2, 3 });   // slot 2
    twoRanges.addRange ({ 6, 7 });   // slot 6

    // Trace: the moved slots 1 and 2 land just before old slot 5, and old 3 and 4 shift down to
    // fill the gap.
    multi.insertPatches (5, oneRange);   // 1..4 become old 3, 4, 1, 2
    const std::vector<int> afterFirst { 0, 3, 4, 1, 2, 5, 6, 7, 8, 9, 10, 11 };

    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ (bench.label (slot), before[(size_t) afterFirst[(size_t) slot]]) << "slot " << slot;

    multi.insertPatches (9, twoRanges);   // moves old 4 and 6 from slots 2 and 6
    // Trace: the slots below 9 that are not moved (old 0, 3, 1, 2, 5, 7, 8) close up, and then old
    // 4 and 6 follow at slots 7 and 8. Matching labels show each incomplete multi moved with all
    // its remaining pieces.
    const std::vector<int> afterSecond { 0, 3, 1, 2, 5, 7, 8, 4, 6, 9, 10, 11 };

    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ (bench.label (slot), before[(size_t) afterSecond[(size_t) slot]]) << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P (Lines, MultiBanks, ::testing::Values (BankKind::tarqaMulti, BankKind::mordaMulti),
                          [] (const auto& param) { return std::string (kindName (param.param)); });
