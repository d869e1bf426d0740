#pragma once

#include <juce_core/juce_core.h>

/** Everything that differs between the Tarqatrone and the Mordatrone line,
    asked of one object per line instead of branching on g_isMordaLine.
    current() answers for the line the flag names at the moment of the call
    (link threads ask too); select() is the one place the line is switched.
    A third line would be a third implementation of this class. */
class LinePolicy
{
public:
    enum class Line
    {
        tarqatrone,
        mordatrone
    };

    virtual ~LinePolicy() = default;

    /** The policy of the line g_isMordaLine names now. */
    static const LinePolicy& current();

    /** The policy of one line, whichever is selected. */
    static const LinePolicy& of (Line line);

    /** Switches the program to a line (sets g_isMordaLine). */
    static void select (Line line);

    virtual Line line() const = 0;

    /** "Tarqatrone" or "Mordatrone", as texts show it. */
    virtual juce::String displayName() const = 0;

    //==============================================================================
    // Bank files, settings and the unit (banks/, link/, firmware/)


    //==============================================================================
    // Windows (browser/, app/, widgets/)

};
