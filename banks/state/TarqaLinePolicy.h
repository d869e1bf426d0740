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
    BankFileForm bankFileForm() const override { return BankFileForm::zipArchive; }
    bool patchesCarryExtensions() const override { return false; }
    bool categoriesAreTexts() const override { return false; }
    bool backupsHoldArpPhrase() const override { return false; }
    bool unitTakesWholeMultisOnly() const override { return false; }
    Transport transport() const override { return Transport::midi; }
    juce::uint32 transferBarArgb() const override;
    juce::uint32 transferTrackArgb() const override;

    //==============================================================================
    // Windows

};
