#include "FileChooserDialog.h"

#include "platform/Utf8Text.h"
#include "widgets/RepaintBehind.h"

#include <cstring>
#include <optional>

namespace
{
// One chooser at a time: the windows take no input while one is open, and a
// call that comes anyway (a click already queued) finds it taken.
bool aChooserIsOpen = false;

/** The program's windows in modal state while the desktop's chooser, a window
    of another program, stands in for a dialog of ours: clicks and keys reach
    nothing behind it until it ends. It shows nothing itself. */
struct ChooserModalState : juce::Component
{
    bool keyPressed (const juce::KeyPress&) override    { return true; }
    void inputAttemptWhenModal() override               {}
};

juce::uint64 activeWindow()
{
    if (auto* top = juce::TopLevelWindow::getActiveTopLevelWindow())
        return (juce::uint64) (juce::pointer_sized_uint) top->getWindowHandle();

    return 0;
}

/** JUCE's own chooser, not its native one: that one starts zenity or kdialog
    too, and copies their answer before anything can check it. */
juce::Array<juce::File> showFrameworkChooser (FileChooserDialog::Mode mode, const juce::String& title,
                                              const juce::String& patterns, const juce::File& start)
{
    juce::FileChooser chooser (title, start, patterns, false);
    bool chosen = false;

    switch (mode)
    {
        case FileChooserDialog::Mode::openFile:      chosen = chooser.browseForFileToOpen(); break;
        case FileChooserDialog::Mode::openFiles:     chosen = chooser.browseForMultipleFilesToOpen(); break;
        case FileChooserDialog::Mode::saveFile:      chosen = chooser.browseForFileToSave (true); break;
        case FileChooserDialog::Mode::chooseFolder:  chosen = chooser.browseForDirectory(); break;
    }

    repaintAllWindows();
    return chosen ? chooser.getResults() : juce::Array<juce::File>();
}

// A name can be 255 bytes with no space to break at: its middle is left out,
// so the sentence stays inside the box.
juce::String shortened (const juce::String& path)
{
    constexpr int longest = 64, kept = 30;

    if (path.length() <= longest)
        return path;

    return path.substring (0, kept) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) + path.substring (path.length() - kept);
}
} // namespace

FileChooserDialog::Result FileChooserDialog::show (Mode mode, const juce::String& title, const juce::String& patterns,
                                                   const juce::File& start)
{
    if (aChooserIsOpen)
        return {};

    const juce::ScopedValueSetter<bool> open (aChooserIsOpen, true);

    DesktopFileChooser::Request request;
    request.mode = mode;
    request.title = title;
    request.start = start;
    request.patterns = patterns;
    request.warnAboutOverwrite = mode == Mode::saveFile;
    request.parentWindow = activeWindow();

    // The modal state ends when the chooser's answer arrives, or when the
    // program quits meanwhile; the chooser goes before what its answer reaches.
    ChooserModalState modalState;
    std::optional<DesktopFileChooser::Result> answer;
    auto chooser = DesktopFileChooser::launch (request, [&answer, &modalState] (DesktopFileChooser::Result result)
    {
        answer = std::move (result);
        modalState.exitModalState (0);
    });

    if (chooser != nullptr)
    {
        modalState.enterModalState (false);   // it cannot take the focus: it is not on the screen
        modalState.runModalLoop();
        chooser = nullptr;

        // The chooser's window, another program's, is gone; where it was is
        // not known, so every window repaints (see RepaintBehind.h).
        repaintAllWindows();

        if (! answer.has_value())
            return {};

        switch (answer->outcome)
        {
            case DesktopFileChooser::Outcome::chosen:       return { answer->paths, {} };
            case DesktopFileChooser::Outcome::notUtf8:      return { {}, notUtf8Text (answer->refusedPath) };
            case DesktopFileChooser::Outcome::notAbsolute:  return { {}, notAbsoluteText (answer->refusedPath) };
            case DesktopFileChooser::Outcome::cancelled:
            case DesktopFileChooser::Outcome::noChooser:    return {};
        }

        return {};
    }

    // The same check on what JUCE's chooser returns, on the string's own bytes.
    Result result;

    for (const auto& file : showFrameworkChooser (mode, title, patterns, start))
    {
        const auto path = file.getFullPathName();
        const auto* bytes = path.toRawUTF8();
        const auto length = std::strlen (bytes);

        if (! Utf8Text::isWellFormed (bytes, length))
            return { {}, notUtf8Text (Utf8Text::decode (bytes, length)) };

        result.paths.add (path);
    }

    return result;
}

juce::String FileChooserDialog::notUtf8Text (const juce::String& shownPath)
{
    if (shownPath.isEmpty())
        return "The name of the chosen file or folder is not valid UTF-8, so it cannot be used. Please rename it and try again.";

    return "\"" + shortened (shownPath) + "\" cannot be used: its name is not valid UTF-8. Please rename it and try again.";
}

juce::String FileChooserDialog::notAbsoluteText (const juce::String& path)
{
    return "\"" + shortened (path) + "\" cannot be used: the chooser gave a relative path, not a full one. Please choose it again.";
}
