#pragma once

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

/** Where insert and swap move slots. Both bank kinds carry out these plans
    with their own unit (a patch, or a multi with its two parts). */
namespace SlotMoves
{
    enum class InsertCheck { nothing, refused, move };

    struct InsertPlan
    {
        int spanStart = 0;
        std::vector<int> sources;   // sources[k]: the old slot whose content ends at spanStart + k
    };

    /** The selected slots, in slot order, go as one block directly before the
        slot that was at target (0..128); the others of the span close up in
        their order. Refused for one range with target from first to first + n;
        nothing to do for an empty selection or a slot out of range. */
    InsertCheck planInsert (int target, const juce::SparseSet<int>& selection, InsertPlan& plan);

    /** planInsert for a bank that carries the plan out: true when there is
        something to move; a refused insert posts insertRefusedText. */
    bool planInsertOrReport (int target, const juce::SparseSet<int>& selection, InsertPlan& plan);

    /** The exchanges of a swap in their order: the i-th selected slot with
        target + i. Empty when a slot of either side is out of range. */
    std::vector<std::pair<int, int>> planSwap (int target, const juce::SparseSet<int>& selection);

    /** The status text of a refused insert. */
    extern const char* const insertRefusedText;
}
