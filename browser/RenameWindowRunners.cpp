/*
 * Keeps the one shared pair of rename runners. Both default to the real patch and author rename
 * windows, and a caller may replace either function.
 */
#include "browser/RenameWindowRunners.h"

#include "browser/AuthorRenameAlertWindow.h"
#include "browser/PatchRenameAlertWindow.h"

RenameWindowRunners& renameWindowRunners()
{
    // A function-local static, built once on the first call; later calls return the same object.
    static RenameWindowRunners runners {
        [] (const juce::String& title, const std::vector<juce::String>& names, int maxLength, bool multi)
        { return runPatchRenameWindow (title, names, maxLength, multi); },
        [] (const juce::String& title, const juce::String& designer, int maxLength)
        { return runAuthorRenameWindow (title, designer, maxLength); }
    };
    return runners;
}
