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
    BankFileForm bankFileForm() const override { return BankFileForm::recordFile; }
    bool patchesCarryExtensions() const override { return true; }
    bool categoriesAreTexts() const override { return true; }
    bool backupsHoldArpPhrase() const override { return true; }
    bool unitTakesWholeMultisOnly() const override { return true; }
    Transport transport() const override { return Transport::serial; }
    juce::uint32 transferBarArgb() const override;
    juce::uint32 transferTrackArgb() const override;

    //==============================================================================
    // Windows

};
