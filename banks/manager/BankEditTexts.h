#pragma once

#include <juce_core/juce_core.h>

/** The status texts of the bank edits. */
namespace BankEditTexts
{
    extern const char* const insertPositionNotAllowed;
    extern const char* const insertEmptyItem;
    extern const char* const swapRangeExceeded;
    extern const char* const swapPositionNotAllowed;
    extern const char* const copyRangeExceeded;
    extern const char* const selectSlotToPaste;
    extern const char* const nothingInClipboard;
    extern const char* const pasteRangeExceeded;
    extern const char* const deleteTarqaUnitPatch;
    extern const char* const deleteMordaUnitPatch;
    extern const char* const sortSucceeded;

    /** A bank file that could not be read, so it is held read-only. */
    juce::String unreadable (const juce::String& path);

    /** A bank file that could not be written. */
    juce::String saveFailed (const juce::String& path);

    /** A damaged bank file (damageText names it), so it is held read-only. */
    juce::String damaged (const juce::String& damageText);

    /** A bank file whose permissions forbid writing, so it is held read-only. */
    juce::String readOnlyFile (const juce::String& path);
}
