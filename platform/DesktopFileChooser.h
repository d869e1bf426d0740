#pragma once

#include <juce_core/juce_core.h>

/** The desktop's own file chooser: zenity, or kdialog in a KDE session or
    where zenity is missing, run as a child process whose answer is read as
    bytes. JUCE starts the same programs for its native chooser, but turns
    their answer into juce::String and juce::File at once, and a chosen name
    that is not well-formed UTF-8 (an overlong form such as C0 80) overruns
    its string copy there, before the caller sees the path. Here a path
    becomes text only when its bytes are well-formed UTF-8.

    Message thread: run() keeps the message loop going while the chooser is
    open, as JUCE's modal choosers do. */
class DesktopFileChooser
{
public:
    enum class Mode
    {
        openFile,
        openFiles,
        saveFile,
        chooseFolder
    };

    struct Request
    {
        Mode mode = Mode::openFile;
        juce::String title;
        juce::File start;                   // the folder to open in, or a file to suggest
        juce::String patterns;              // "*.a;*.b"; empty or "*" for every file
        bool warnAboutOverwrite = false;    // save mode
        juce::uint64 parentWindow = 0;      // the X window to stay above, 0 for none
    };

    enum class Outcome
    {
        chosen,         // paths holds what the user chose
        cancelled,      // nothing chosen, or the chooser failed
        notUtf8,        // a chosen path is not well-formed UTF-8: refusedPath shows it, when known
        noChooser       // neither program could be started
    };

    struct Result
    {
        Outcome outcome = Outcome::cancelled;
        juce::StringArray paths;
        /** The refused path as text, each malformed byte shown as U+FFFD. */
        juce::String refusedPath;
    };

    /** Shows the chooser and returns once it has closed. Should the message
        loop be told to quit meanwhile, the chooser is ended and the result
        is cancelled. */
    static Result run (const Request& request);
};
