/*
 * Builds the patch rename window and collects its answers. A single patch gets one name editor; a
 * multi gets three editors plus a toggle that locks the two part editors and fills them from the
 * multi name. collectNames reads the editors' texts back into names. runPatchRenameWindow builds
 * the window and hands it to runNameWindow, which runs it modally.
 */
#include "PatchRenameAlertWindow.h"

#include "RunNameWindow.h"
#include "banks/model/StringFunctions.h"

#include <cstring>

PatchRenameAlertWindow::PatchRenameAlertWindow (const juce::String& title, const juce::String& message,
                                                std::vector<juce::String> names, int maximumLength, bool isMulti)
    : MyAlertWindow (title, message, maximumLength),
      multi (isMulti),
      initialNames (std::move (names))
{
    // The alert window writes a custom component's name above it; the toggle has its own text.
    partsToggle.setName ({});
    partsToggle.setBounds (0, 0, 200, 40);
    partsToggle.setToggleState (false, juce::dontSendNotification);
    partsToggle.addListener (this);

    // A missing initial name gives empty text, so a multi with fewer than three names still gets
    // all three editors.
    auto initial = [this] (size_t index) { return index < initialNames.size() ? initialNames[index] : juce::String(); };

    if (multi)
    {
        addNameEditor ("Multi Name", initial (0), "Multi Name:");
        addNameEditor ("Upper Name", initial (1), "Upper Name:");
        addNameEditor ("Lower Name", initial (2), "Lower Name:");
        addCustomComponent (&partsToggle);
    }
    else
    {
        // A single patch also uses the editor named "Multi Name", so collectNames reads its one
        // name from the same editor for both kinds.
        addNameEditor ("Multi Name", initial (0), "Single Name:");
    }

    addEnterKeyListener();
}

void PatchRenameAlertWindow::collectNames()
{
    auto textOf = [this] (const char* editorName)
    {
        auto* editor = getTextEditor (editorName);
        return editor != nullptr ? editor->getText() : juce::String();
    };

    names.clear();
    names.push_back (textOf ("Multi Name"));
    // Part names are returned only when exactly three initial names were given; a multi opened
    // with fewer returns just its multi name.
    if (multi && initialNames.size() == 3)
    {
        names.push_back (textOf ("Upper Name"));
        names.push_back (textOf ("Lower Name"));
    }
}

void PatchRenameAlertWindow::buttonClicked (juce::Button* button)
{
    if (button != &partsToggle)
        return;

    const bool on = partsToggle.getToggleState();
    auto* multiEditor = getTextEditor ("Multi Name");
    const auto multiName = multiEditor != nullptr ? multiEditor->getText() : juce::String();

    const std::pair<const char*, const char*> parts[] = { { "Upper Name", "-U" }, { "Lower Name", "-L" } };
    for (const auto& [editorName, tail] : parts)
    {
        auto* editor = getTextEditor (editorName);
        if (editor == nullptr)
            continue;

        // A grey background marks the part editors as locked; switching off restores the
        // look-and-feel colour but keeps the filled text.
        if (on)
            editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff808080));
        else
            editor->setColour (juce::TextEditor::backgroundColourId,
                               getLookAndFeel().findColour (juce::TextEditor::backgroundColourId));
        editor->setReadOnly (on);

        // The name is shortened so that the tail still fits: with maxLength 16, the multi name is
        // limited to 14 and then "-U" or "-L" is appended. The parts are filled once, at the
        // moment the toggle is switched on.
        if (on)
            editor->setText (limitUtf8Length (multiName, maxLength - (int) std::strlen (tail)) + tail, true);
    }
}

std::vector<juce::String> runPatchRenameWindow (const juce::String& title, std::vector<juce::String> initialNames,
                                                int maxLength, bool multi)
{
    PatchRenameAlertWindow window (title, {}, std::move (initialNames), maxLength, multi);
    return runNameWindow (window);
}
