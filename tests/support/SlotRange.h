#pragma once

#include <juce_core/juce_core.h>

/** The slots from first up to end, end not included (as juce::Range counts):
    a selection as the panes hand it to the edits and the unit sequences. */
inline juce::SparseSet<int> slotRange (int first, int end)
{
    juce::SparseSet<int> slots;
    slots.addRange ({ first, end });
    return slots;
}
