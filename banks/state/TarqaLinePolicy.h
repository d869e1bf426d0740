/*
 * Holds the Tarqatrone answers to LinePolicy; every flag and number is defined inline here, and
 * only the texts and transfer colours live in the .cpp. LinePolicy::of keeps one static instance
 * of this class, and current() hands it out while g_isMordaLine is false, which is the startup
 * value. The class holds no fields.
 */
#pragma once

#include "banks/state/LinePolicy.h"

/** The Tarqatrone line: zip bank files, MIDI transport. */
class TarqaLinePolicy final : public LinePolicy
{
public:
    Line line() const override { return Line::tarqatrone; }
    juce::String displayName() const override;

    //==============================================================================
    // Bank files, settings and the unit

    RecordSet recordSet() const override { return RecordSet::tarqa; }
    // Bank files and backups are zip archives of entries.
    BankFileForm bankFileForm() const override { return BankFileForm::zipArchive; }
    // With this false, TarqaDat's copies move patch bytes only and leave slot extensions where
    // they are.
    bool patchesCarryExtensions() const override { return false; }
    bool categoriesAreTexts() const override { return false; }
    bool backupsHoldArpPhrase() const override { return false; }
    bool unitTakesWholeMultisOnly() const override { return false; }
    Transport transport() const override { return Transport::midi; }
    juce::uint32 transferBarArgb() const override;
    juce::uint32 transferTrackArgb() const override;

    //==============================================================================
    // Windows

    juce::String pictureName() const override;
    juce::String lineTag() const override;
    bool hasDesigners() const override                   { return false; }
    // Location kinds 0 to 3, just below the Mordatrone line's 4 to 7.
    int firstLocationKind() const override               { return 0; }
    bool returnsToUnitFavourites() const override        { return true; }
    juce::uint32 selectedRowColour() const override      { return 0xff683c2b; }
    juce::uint32 selectedTileColour() const override     { return 0xff683c2b; }
    juce::String singleBankExtension() const override;
    juce::String multiBankExtension() const override;
    bool updatesFirmwareOverSerial() const override      { return false; }
    juce::uint32 updaterColour() const override          { return 0xffe57224; }
    juce::String updaterPowerUpText() const override;
    juce::String updaterReleaseText() const override;
};
