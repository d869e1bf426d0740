#pragma once

#include <juce_core/juce_core.h>

/** One place a browser pane can show, as an entry of its location bar and as
    the form in which the pane remembers a place.

    kind: 0-3 first line, 4-7 second line (single-bank file, instrument single
    bank, multi-bank file, instrument multi bank), 8 the instrument's
    favourites list. */
struct LocationRecord
{
    int itemId = -1;        // position in the bar's list + 1; -1 when a lookup found nothing
    int kind = 0;
    juce::String path;      // full path of a bank file; empty for instrument banks and the favourites
    int bank = -1;          // instrument bank index; the number of banks for the favourites; -1 for files

    /** The values of kind: a file kind is even, the instrument's kind beside
        it is one more; the second line's kinds are the first line's plus 4. */
    enum Kind
    {
        tarqaSingleFile = 0,
        tarqaUnitSingle = 1,
        tarqaMultiFile = 2,
        tarqaUnitMulti = 3,
        mordaSingleFile = 4,
        mordaUnitSingle = 5,
        mordaMultiFile = 6,
        mordaUnitMulti = 7,
        favouritesKind = 8
    };

    static bool isFileKind (int kind) noexcept       { return kind >= 0 && kind < 8 && kind % 2 == 0; }
    static bool isUnitKind (int kind) noexcept       { return kind >= 0 && kind < 8 && kind % 2 == 1; }
    static bool isMultiKind (int kind) noexcept      { return kind >= 0 && kind < 8 && (kind & 2) != 0; }
};
