#pragma once

#include "widgets/MyAlertWindow.h"

#include <vector>

/** Renames a patch, or a multi together with its two part patches. For a
    multi the toggle "Name parts with Multi Name" fills both part names from the
    multi name (with "-U" and "-L") and locks them. Message thread only. */
class PatchRenameAlertWindow : public MyAlertWindow,
                               public juce::Button::Listener
{
public:
    /** initialNames: the patch or multi name, then for a multi the upper and
        the lower part name. */
    PatchRenameAlertWindow (const juce::String& title, const juce::String& message,
                            std::vector<juce::String> initialNames, int maxLength, bool multi);

    void collectNames() override;
    void buttonClicked (juce::Button* button) override;

    juce::ToggleButton partsToggle { "Name parts with Multi Name" };

private:
    bool multi;
    std::vector<juce::String> initialNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchRenameAlertWindow)
};

/** Runs the rename window modally (inside the main window when there is one)
    and returns the accepted names: [name] or, for a multi, [multi, upper,
    lower]. Empty when the user cancelled. */
std::vector<juce::String> runPatchRenameWindow (const juce::String& title, std::vector<juce::String> initialNames,
                                                int maxLength, bool multi);
