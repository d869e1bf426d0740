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


    //==============================================================================
    // Windows

};
