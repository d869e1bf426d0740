#include "banks/state/LinePolicy.h"

#include "banks/state/MordaLinePolicy.h"
#include "banks/state/SharedState.h"
#include "banks/state/TarqaLinePolicy.h"

const LinePolicy& LinePolicy::of (Line line)
{
    static const TarqaLinePolicy tarqa;
    static const MordaLinePolicy morda;
    return line == Line::mordatrone ? static_cast<const LinePolicy&> (morda) : tarqa;
}

const LinePolicy& LinePolicy::current()
{
    // The only read of the flag that chooses behaviour: everything else asks the policy.
    return of (g_isMordaLine.load() ? Line::mordatrone : Line::tarqatrone);
}

void LinePolicy::select (Line line)
{
    g_isMordaLine = line == Line::mordatrone;
}
