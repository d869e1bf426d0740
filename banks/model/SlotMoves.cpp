/*
 * Plans slot moves without touching any bank. planInsert lists the slots of a span in their new
 * order, and planSwap pairs each selected slot with its target slot; callers then read and write
 * whole records.
 */
#include "banks/model/SlotMoves.h"
#include "banks/model/PatchSlots.h"
#include "banks/state/StatusText.h"

namespace SlotMoves
{
const char* const insertRefusedText = "Insert failed. Insert position not allowed!";

namespace
{
bool isWithinBank (const juce::SparseSet<int>& selection)
{
    // The total range's end is exclusive, so a selection ending at slot 127 passes.
    const auto total = selection.getTotalRange();
    return total.getStart() >= 0 && total.getEnd() <= SlotSize::slotsPerBank;
}
}

InsertCheck planInsert (int target, const juce::SparseSet<int>& selection, InsertPlan& plan)
{
    const auto count = selection.size();

    if (count <= 0 || ! isWithinBank (selection) || target < 0 || target > SlotSize::slotsPerBank)
        return InsertCheck::nothing;

    const auto first = selection.getTotalRange().getStart();
    const auto last = selection.getTotalRange().getEnd() - 1;

    // One range does not move when the target touches it.
    if (last - first + 1 == count && target >= first && target <= first + count)
        return InsertCheck::refused;

    const auto spanStart = juce::jmin (first, target);
    const auto spanEnd = juce::jmax (last + 1, target);

    std::vector<int> below, block, above;

    // For selection {2,3} and target 6, the span is 2 to 5, below is {4,5}, and sources becomes
    // 4,5,2,3, placing the block just before slot 6.
    for (int slot = spanStart; slot < spanEnd; ++slot)
    {
        if (selection.contains (slot))
            block.push_back (slot);
        else if (slot < target)
            below.push_back (slot);
        else
            above.push_back (slot);
    }

    plan.spanStart = spanStart;
    plan.sources = below;
    plan.sources.insert (plan.sources.end(), block.begin(), block.end());
    plan.sources.insert (plan.sources.end(), above.begin(), above.end());
    return InsertCheck::move;
}

bool planInsertOrReport (int target, const juce::SparseSet<int>& selection, InsertPlan& plan)
{
    const auto check = planInsert (target, selection, plan);

    if (check == InsertCheck::refused)
        postStatusText (insertRefusedText);

    return check == InsertCheck::move;
}

std::vector<std::pair<int, int>> planSwap (int target, const juce::SparseSet<int>& selection)
{
    const auto count = selection.size();

    // Every target slot from target to target + count - 1 must lie inside the bank.
    if (count <= 0 || ! isWithinBank (selection) || target < 0 || target + count > SlotSize::slotsPerBank)
        return {};

    std::vector<std::pair<int, int>> exchanges;

    // The i-th selected slot in ascending order is paired with target + i.
    for (int i = 0; i < count; ++i)
        exchanges.emplace_back (selection[i], target + i);

    return exchanges;
}
}
