#pragma once

#include "platform/DesktopFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The file choosers of the commands: Import, New Bank, Backup, Restore,
    Export and the updater's SELECT FILE. The desktop's own chooser (zenity
    or kdialog) is run by the program, which checks the chosen path's bytes
    before they become text; only where neither can start does JUCE's own
    chooser show. A chosen path that is not well-formed UTF-8, or not a full
    path, is refused: the result then holds no path and a sentence saying why.

    JUCE's own chooser lists folders with JUCE's directory iterator, which
    overruns its buffer on such a name in the folder it shows; only the
    desktop's chooser keeps the program clear of that. Message thread. */
class FileChooserDialog
{
public:
    using Mode = DesktopFileChooser::Mode;

    struct Result
    {
        juce::StringArray paths;    // empty when cancelled or refused
        juce::String refusal;       // the sentence when a chosen name was refused
    };

    /** Shows the chooser and returns once it has closed; meanwhile the
        program's windows take no input, as under any modal dialog, and a
        second call returns nothing at once. A save chooser warns before an
        existing file is chosen. */
    static Result show (Mode mode, const juce::String& title, const juce::String& patterns, const juce::File& start);

    /** Why a chosen path (each malformed byte shown as U+FFFD; empty when the
        chooser could not show it) was refused; a long path is shown with its
        middle left out. */
    static juce::String notUtf8Text (const juce::String& shownPath);

    /** Why a chosen path that does not start at the root was refused. */
    static juce::String notAbsoluteText (const juce::String& path);
};
