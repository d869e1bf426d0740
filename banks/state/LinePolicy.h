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

    /** "tarqa" or "morda": the part of a picture name that depends on the line. */
    virtual juce::String pictureName() const = 0;

    /** The saved line choice (last_selectUI) and the line selector's entry:
        "TARQATRONE" or "MORDATRONE". */
    virtual juce::String lineTag() const = 0;

    /** The unit is reached over its USB serial port; otherwise over MIDI ports
        the user picks and the settings remember. */
    virtual bool connectsOverSerial() const = 0;

    /** Patches carry a designer name: a column of the list and a search field. */
    virtual bool hasDesigners() const = 0;

    /** The location kind of the line's single bank files; + 1 the unit's single
        banks, + 2 multi bank files, + 3 the unit's multi banks. */
    virtual int firstLocationKind() const = 0;

    /** A pane that left the unit's favourites list reopens it when it comes back. */
    virtual bool returnsToUnitFavourites() const = 0;

    /** Fill colours (ARGB) of a selected list row and of a selected tile. */
    virtual juce::uint32 selectedRowColour() const = 0;
    virtual juce::uint32 selectedTileColour() const = 0;

    /** Bank file endings without the dot, spelled as the commands write them. */
    virtual juce::String singleBankExtension() const = 0;
    virtual juce::String multiBankExtension() const = 0;

    /** Backups and restores carry the unit's arpeggio phrase. */
    virtual bool backsUpArpPhrase() const = 0;

    /** The updater sends firmware containers over the serial port; otherwise
        it burns firmware packages over USB. */
    virtual bool updatesFirmwareOverSerial() const = 0;

    /** The updater's accent colour (ARGB): warning text and progress bar. */
    virtual juce::uint32 updaterColour() const = 0;

    /** The updater's second and third steps: power up in update mode, release the buttons. */
    virtual juce::String updaterPowerUpText() const = 0;
    virtual juce::String updaterReleaseText() const = 0;
};
