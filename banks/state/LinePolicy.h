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

    /** Every bank object keeps both lines' records side by side (its tarqa...
        and morda... arrays and functions); this names the set that holds this
        line's. Per-line tables of the bank model and the link are indexed by
        it: {Tarqatrone's, Mordatrone's}. */
    enum class RecordSet
    {
        tarqa = 0,
        morda = 1
    };

    virtual RecordSet recordSet() const = 0;

    /** This line's entry of a per-line table {Tarqatrone's, Mordatrone's}. */
    template <class Entry>
    const Entry& pick (const Entry (&perLine)[2]) const
    {
        return perLine[static_cast<int> (recordSet())];
    }

    /** How a bank file holds its bank, and how a backup file holds its banks:
        a zip archive of entries (banks as folders of entries), or the line's
        record file (banks as whole-file entries). Tables of the two forms'
        readers and writers are indexed by it. */
    enum class BankFileForm
    {
        zipArchive = 0,
        recordFile = 1
    };

    virtual BankFileForm bankFileForm() const = 0;

    /** Single patches carry an extension block after their bytes, kept per
        slot beside them, and sent to the unit after them. */
    virtual bool patchesCarryExtensions() const = 0;

    /** Records keep their category as a text, else as an index into a fixed list. */
    virtual bool categoriesAreTexts() const = 0;

    /** Backup files hold the unit's arpeggiator phrase. */
    virtual bool backupsHoldArpPhrase() const = 0;

    /** A multi goes to the unit only whole (record and both parts); else from
        its upper part on, with what there is. */
    virtual bool unitTakesWholeMultisOnly() const = 0;

    /** How the unit is reached: MIDI port pairs (the saved pair tried first),
        or the serial ports. */
    enum class Transport
    {
        midi,
        serial
    };

    virtual Transport transport() const = 0;

    /** The transfer progress bar and its track, as 0xAARRGGBB. */
    virtual juce::uint32 transferBarArgb() const = 0;
    virtual juce::uint32 transferTrackArgb() const = 0;

    //==============================================================================
    // Windows (browser/, app/, widgets/)

    /** "tarqa" or "morda": the part of a picture name that depends on the line. */
    virtual juce::String pictureName() const = 0;

    /** The saved line choice (last_selectUI) and the line selector's entry:
        "TARQATRONE" or "MORDATRONE". */
    virtual juce::String lineTag() const = 0;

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

    /** The updater sends firmware containers over the serial port; otherwise
        it burns firmware packages over USB. */
    virtual bool updatesFirmwareOverSerial() const = 0;

    /** The updater's accent colour (ARGB): warning text and progress bar. */
    virtual juce::uint32 updaterColour() const = 0;

    /** The updater's second and third steps: power up in update mode, release the buttons. */
    virtual juce::String updaterPowerUpText() const = 0;
    virtual juce::String updaterReleaseText() const = 0;
};
