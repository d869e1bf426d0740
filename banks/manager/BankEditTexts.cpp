/*
 * Holds the fixed status sentences of the bank edits and builds the file-related ones by putting
 * the bank file's name, cut from its path, into a fixed sentence. It keeps no state: callers only
 * read the constants or call the builders, in any order.
 */
#include "banks/manager/BankEditTexts.h"

namespace
{
    // Keeps what follows the last "/", for example "/banks/A.tarqa" gives "A.tarqa"; a path
    // without "/", such as one split only by backslashes, comes back whole because
    // fromLastOccurrenceOf returns the full text when the separator is missing.
    juce::String fileName (const juce::String& path)
    {
        return path.fromLastOccurrenceOf ("/", false, false);
    }
}

namespace BankEditTexts
{
    const char* const insertPositionNotAllowed = "Insert failed. Insert position not allowed!";
    const char* const insertEmptyItem = "Insert failed. It is not possible to insert an empty item.";
    const char* const swapRangeExceeded = "Swap failed. Slot range exceeded!";
    const char* const swapPositionNotAllowed = "Swap failed. Position not allowed!";
    const char* const copyRangeExceeded = "Copy failed. Slot range exceeded!";
    const char* const selectSlotToPaste = "Please select a slot to paste.";
    const char* const nothingInClipboard = "Nothing in clipboard.";
    const char* const pasteRangeExceeded = "Paste failed. Slot range exceeded!";
    const char* const deleteTarqaUnitPatch = "It is not possible to delete an internal Tarqatrone patch.";
    const char* const deleteMordaUnitPatch = "It is not possible to delete an internal Mordatrone patch.";
    const char* const sortSucceeded = "Patch list sort succeed!";

    juce::String unreadable (const juce::String& path)
    {
        return "Could not read the bank file " + fileName (path)
             + ". It is shown read-only and stays as it is.";
    }

    juce::String saveFailed (const juce::String& path)
    {
        return "Save failed. Could not write the bank file " + fileName (path) + ".";
    }

    // The damage text is used as given, not passed through fileName, because it already names the
    // file and the bad entry; only the read-only sentence is appended after a space.
    juce::String damaged (const juce::String& damageText)
    {
        return damageText + " It is shown read-only; nothing of it is sent to the unit or saved over it.";
    }

    juce::String readOnlyFile (const juce::String& path)
    {
        return "The bank file " + fileName (path) + " is read-only. It is shown read-only and stays as it is.";
    }
}
