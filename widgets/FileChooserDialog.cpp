#include "FileChooserDialog.h"

#include "platform/Utf8Text.h"
#include "widgets/RepaintBehind.h"

#include <cstring>

namespace
{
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
} // namespace

FileChooserDialog::Result FileChooserDialog::show (Mode mode, const juce::String& title, const juce::String& patterns,
                                                   const juce::File& start)
{
    DesktopFileChooser::Request request;
    request.mode = mode;
    request.title = title;
    request.start = start;
    request.patterns = patterns;
    request.warnAboutOverwrite = mode == Mode::saveFile;
    request.parentWindow = activeWindow();

    const auto desktop = DesktopFileChooser::run (request);

    // The chooser's window is gone; what it covered is repainted (see RepaintBehind.h).
    if (desktop.outcome != DesktopFileChooser::Outcome::noChooser)
        repaintAllWindows();

    switch (desktop.outcome)
    {
        case DesktopFileChooser::Outcome::chosen:     return { desktop.paths, {} };
        case DesktopFileChooser::Outcome::cancelled:  return {};
        case DesktopFileChooser::Outcome::notUtf8:    return { {}, notUtf8Text (desktop.refusedPath) };
        case DesktopFileChooser::Outcome::noChooser:  break;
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

    // A name can be 255 bytes with no space to break at: its middle is left
    // out, so the sentence stays inside the box.
    constexpr int longest = 64, kept = 30;
    const auto shown = shownPath.length() <= longest
                           ? shownPath
                           : shownPath.substring (0, kept) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))
                                 + shownPath.substring (shownPath.length() - kept);

    return "\"" + shown + "\" cannot be used: its name is not valid UTF-8. Please rename it and try again.";
}
