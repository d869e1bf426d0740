#pragma once

#include <juce_core/juce_core.h>

/** Identifies a bank: its kind, its instrument bank number and its file. */
struct BankInfo
{
    enum Type { none = -1, singleFile = 0, unitSingle = 1, multiFile = 2, unitMulti = 3 };

    int type = -1;        // 0 single-bank file, 1 instrument single bank, 2 multi-bank file, 3 instrument multi bank
    int index = -1;       // instrument bank number; -1 for files
    juce::String path;    // the bank file; empty for instrument banks

    bool operator== (const BankInfo& other) const { return type == other.type && index == other.index && path == other.path; }
    bool operator!= (const BankInfo& other) const { return ! operator== (other); }
};
