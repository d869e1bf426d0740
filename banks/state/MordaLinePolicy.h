/*
 * Holds the Mordatrone answers to LinePolicy; every flag and number is defined inline here, and
 * only the texts and transfer colours live in the .cpp. LinePolicy::of keeps one static instance
 * of this class, and current() hands it out while g_isMordaLine is true. The class holds no
 * fields, so link threads that ask it read only constants.
 */
#pragma once

#include "banks/state/LinePolicy.h"

/** The Mordatrone line: record bank files, serial transport. */
class MordaLinePolicy final : public LinePolicy
{
public:
    Line line() const override { return Line::mordatrone; }
    juce::String displayName() const override;

    //==============================================================================
    // Bank files, settings and the unit

    RecordSet recordSet() const override { return RecordSet::morda; }
    // Bank files and backups are read and written in the Mordatrone record form rather than as zip
    // archives.
    BankFileForm bankFileForm() const override { return BankFileForm::recordFile; }
    // This true answer is what makes TarqaDat's copies, inserts and swaps move a slot's extension
    // together with its patch bytes.
    bool patchesCarryExtensions() const override { return true; }
    bool categoriesAreTexts() const override { return true; }
    bool backupsHoldArpPhrase() const override { return true; }
    bool unitTakesWholeMultisOnly() const override { return true; }
    Transport transport() const override { return Transport::serial; }
    juce::uint32 transferBarArgb() const override;
    juce::uint32 transferTrackArgb() const override;

    //==============================================================================
    // Windows

    juce::String pictureName() const override;
    juce::String lineTag() const override;
    bool hasDesigners() const override                   { return true; }
    // Location kinds 4 to 7: single bank files, the unit's single banks, multi bank files and the
    // unit's multi banks.
    int firstLocationKind() const override               { return 4; }
    bool returnsToUnitFavourites() const override        { return false; }
    juce::uint32 selectedRowColour() const override      { return 0x7f00bbb4; }
    juce::uint32 selectedTileColour() const override     { return 0xff005d59; }
    juce::String singleBankExtension() const override;
    juce::String multiBankExtension() const override;
    bool updatesFirmwareOverSerial() const override      { return true; }
    juce::uint32 updaterColour() const override          { return 0xff00c8c8; }
    juce::String updaterPowerUpText() const override;
    juce::String updaterReleaseText() const override;
};
