/*
 * Shows a modal window with one field, prefilled with the current designer, and returns what the
 * user entered through runNameWindow; collectNames rebuilds names from that field on every check.
 */
#include "AuthorRenameAlertWindow.h"

#include "RunNameWindow.h"

AuthorRenameAlertWindow::AuthorRenameAlertWindow (const juce::String& title, const juce::String& message,
                                                  int maximumLength, const juce::String& designer)
    : MyAlertWindow (title, message, maximumLength),
      initialDesigner (designer)
{
    addNameEditor ("New Author", initialDesigner, "New Author:");
    addEnterKeyListener();
}

void AuthorRenameAlertWindow::collectNames()
{
    // Each check starts afresh: names kept from a refused try would refuse every later one.
    names.clear();
    auto* editor = getTextEditor ("New Author");
    // A missing editor still pushes an empty string, so names always holds exactly one entry.
    names.push_back (editor != nullptr ? editor->getText() : juce::String());
}

std::vector<juce::String> runAuthorRenameWindow (const juce::String& title, const juce::String& designer, int maxLength)
{
    AuthorRenameAlertWindow window (title, {}, maxLength, designer);
    return runNameWindow (window);
}
