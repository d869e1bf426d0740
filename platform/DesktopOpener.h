#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Opens a folder or a web page with the desktop's opener (xdg-open). JUCE's
    own way starts the opener and never waits for it, so every click leaves a
    dead child process behind, and nobody learns that nothing opened. Here
    the opener's end is waited for on a thread of its own, and the result
    comes back on the message thread. */
class DesktopOpener
{
public:
    /** Called on the message thread: true when the opener ran and said it
        opened the target. */
    using Done = std::function<void (bool opened)>;

    /** Starts program (found on the PATH) with target as its one argument and
        returns at once. done may be empty. */
    static void open (const juce::String& target, Done done, const juce::String& program = "xdg-open");
};
