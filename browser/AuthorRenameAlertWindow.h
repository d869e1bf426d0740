#pragma once

#include "widgets/MyAlertWindow.h"

#include <vector>

/** Changes the designer of a patch. Message thread only. */
class AuthorRenameAlertWindow : public MyAlertWindow
{
public:
    AuthorRenameAlertWindow (const juce::String& title, const juce::String& message, int maxLength,
                             const juce::String& designer);

    void collectNames() override;

private:
    juce::String initialDesigner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuthorRenameAlertWindow)
};

/** Runs the designer window modally and returns [designer], or an empty
    vector when the user cancelled. */
std::vector<juce::String> runAuthorRenameWindow (const juce::String& title, const juce::String& designer, int maxLength);
