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


    //==============================================================================
    // Windows

};
