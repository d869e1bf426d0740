/*
 * Provides the comparison for sorting the list view by a column. "#" orders by slot number alone.
 * The text columns put rows with a name before empty slots in both directions and break ties by
 * slot number. Colour compares the stored numbers, with no tie-break. Unknown columns make every
 * pair compare equal.
 */
#include "browser/ListRow.h"
#include "banks/model/PatchFields.h"

namespace
{
/** Character by character after upper-casing; a text that ends first sorts first. */
int compareIgnoringCase (const juce::String& a, const juce::String& b)
{
    // Stops at the first differing character or at the shared terminator. For example, "ab"
    // against "ABC" meets 0 against 'C', and since 0 < 'C' it returns -1.
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();

    for (;;)
    {
        const auto c = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
        const auto d = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());

        if (c != d)
            return c < d ? -1 : 1;

        if (c == 0)
            return 0;
    }
}

/** Text order, ties by slot number, both in the direction of the sort. */
bool byText (int difference, bool forwards, const ListRow& a, const ListRow& b)
{
    // For example, with forwards false a difference of -1 gives false, so the larger text comes
    // first.
    if (difference != 0)
        return forwards ? difference < 0 : difference > 0;

    return forwards ? a.number < b.number : a.number > b.number;
}
}

bool listRowSortsBefore (const juce::String& column, bool forwards, const ListRow& a, const ListRow& b)
{
    if (column == "#")
        return forwards ? a.number < b.number : a.number > b.number;

    if (column != "Patch Name" && column != "Category" && column != "Designer" && column != "Color")
        return false;

    // Empty slots go to the end whichever way the list is sorted.
    if (a.name.isNotEmpty() != b.name.isNotEmpty())
        return a.name.isNotEmpty();

    if (column == "Patch Name")
    {
        // Both names are empty here, so empty slots compare equal, with no slot-number tie-break.
        if (a.name.isEmpty())
            return false;

        return byText (compareIgnoringCase (a.name, b.name), forwards, a, b);
    }

    if (column == "Category")
        return byText (compareIgnoringCase (PatchFields::textOf (a.category),
                                            PatchFields::textOf (b.category)), forwards, a, b);

    if (column == "Designer")
    {
        // An empty designer counts as the smallest value: it comes first when sorting forwards and
        // last when sorting backwards.
        if (a.designer.isEmpty() != b.designer.isEmpty())
            return forwards ? a.designer.isEmpty() : b.designer.isEmpty();

        if (a.designer.isEmpty())
            return false;

        return byText (compareIgnoringCase (a.designer, b.designer), forwards, a, b);
    }

    return forwards ? a.colour < b.colour : a.colour > b.colour;
}
