#pragma once

#include "banks/state/LinePolicy.h"

// Tests choose the instrument line as the program does, through
// LinePolicy::select. Header only: the suites that use it link the banks layer.

/** Selects the Mordatrone line for true, the Tarqatrone line for false. */
inline void selectLine (bool morda)
{
    LinePolicy::select (morda ? LinePolicy::Line::mordatrone : LinePolicy::Line::tarqatrone);
}

/** Selects a line for a scope, and the line selected before when it ends. */
class LineScope
{
public:
    explicit LineScope (bool morda) : previous (LinePolicy::current().line())   { selectLine (morda); }
    ~LineScope()                                                               { LinePolicy::select (previous); }

    LineScope (const LineScope&) = delete;
    LineScope& operator= (const LineScope&) = delete;

private:
    const LinePolicy::Line previous;
};
