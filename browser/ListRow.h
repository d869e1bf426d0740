#pragma once

#include <juce_core/juce_core.h>
#include <string>

/** One row of the list view: a slot (or a favourites position) as shown. */
struct ListRow
{
    bool selected = false;
    int number = -1;      // slot number, or position in the favourites list
    int position = -1;    // where the row stands in its array
    juce::String name;
    juce::String designer;
    std::string category;
    uint16_t colour = 0;
};

/** Whether row a sorts before row b when the list is sorted by the column of
    that name ("#", "Patch Name", "Category", "Designer", "Color"). Rows with a
    name come before empty slots in both directions, except for "#". False for
    any other column. */
bool listRowSortsBefore (const juce::String& column, bool forwards, const ListRow& a, const ListRow& b);
