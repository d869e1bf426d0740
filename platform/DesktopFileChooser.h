#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The desktop's own file chooser: zenity, or kdialog in a KDE session or
    where zenity is missing, run as a child process whose answer is read as
    bytes. JUCE starts the same programs for its native chooser, but turns
    their answer into juce::String and juce::File at once, and a chosen name
    that is not well-formed UTF-8 (an overlong form such as C0 80) overruns
    its string copy there, before the caller sees the path. Here a path
    becomes text only when its bytes are well-formed UTF-8.

    The chooser is the program's child for as long as it is open: it ends
    when its owner lets it go, and with the program, however that ends.
    Message thread. */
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
        notAbsolute,    // a chosen path does not start at the root: refusedPath holds it
        noChooser       // neither program could be started
    };

    struct Result
    {
        Outcome outcome = Outcome::cancelled;
        juce::StringArray paths;
        /** The refused path as text, each malformed byte shown as U+FFFD. */
        juce::String refusedPath;
    };

    /** Shows the chooser and returns at once; onClosed hears the result on
        the message thread when the chooser has closed, unless the returned
        object has gone first (which ends the chooser). Null when neither
        program could be started. */
    static std::unique_ptr<DesktopFileChooser> launch (const Request& request, std::function<void (Result)> onClosed);

    ~DesktopFileChooser();

    struct Running;     // the process and its answer, shared with the thread that reads it

private:
    explicit DesktopFileChooser (std::shared_ptr<Running>);

    std::shared_ptr<Running> running;

    JUCE_DECLARE_NON_COPYABLE (DesktopFileChooser)
};
