#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

/** How the patch table model asks the user for new names: the two modal
    rename windows. Each returns the entered names, or an empty vector when the
    user cancelled. The program's runners are the rename windows; tests put
    scripted answers here. */
struct RenameWindowRunners
{
    /** title, initial names {patch or multi, upper part, lower part}, maximum
        length, multi -> {name} or {multi, upper, lower}. */
    std::function<std::vector<juce::String> (const juce::String&, const std::vector<juce::String>&, int, bool)> patch;

    /** title, current designer, maximum length -> {designer}. */
    std::function<std::vector<juce::String> (const juce::String&, const juce::String&, int)> author;
};

/** The runners every model uses; message thread only. */
RenameWindowRunners& renameWindowRunners();
