#pragma once

#include "support/ScopedEnvironment.h"

#include <juce_core/juce_core.h>

#include <string>

/** A stand-in for the desktop's file chooser while it lives: a script named
    zenity (or kdialog) in a folder of its own, put first on PATH, that
    prints the given bytes as its answer and ends with the given exit code.
    It records the arguments it got. Lines of shell in before run first
    (with $dir the script's folder). KDE_FULL_SESSION is unset meanwhile, so
    zenity is the one tried first. With onlyThese, PATH holds nothing else,
    so no chooser of the machine is found either. */
class StandInChooser
{
public:
    explicit StandInChooser (const std::string& answer, int exitCode = 0, const char* program = "zenity",
                             const std::string& before = {}, bool onlyThese = false)
        : path ("PATH", (folder.getFullPathName() + (onlyThese ? juce::String() : ":" + juce::String (std::getenv ("PATH"))))
                            .toRawUTF8())
    {
        folder.createDirectory();
        folder.getChildFile ("answer").replaceWithData (answer.data(), answer.size());

        if (program != nullptr)
            add (program, exitCode, before);
    }

    ~StandInChooser()   { folder.deleteRecursively(); }

    /** One more chooser program in the folder. */
    void add (const char* program, int exitCode = 0, const std::string& before = {})
    {
        const auto dir = folder.getFullPathName();
        const auto script = folder.getChildFile (program);
        juce::String text;
        text << "#!/bin/sh\n"
             << "dir='" << dir << "'\n"
             << "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \"$dir/" << program << ".arguments\"\n"
             << juce::String (before) << "\n"
             << "/bin/cat \"$dir/answer\"\n"
             << "exit " << exitCode << "\n";
        script.replaceWithText (text, false, false, "\n");
        script.setExecutePermission (true);
    }

    /** The arguments the program got, one an entry; empty when it never ran. */
    juce::StringArray arguments (const char* program = "zenity") const
    {
        juce::StringArray lines;
        lines.addLines (folder.getChildFile (juce::String (program) + ".arguments").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    const juce::File folder = juce::File::createTempFile ("chooser");

private:
    ScopedEnvironment path;
    ScopedEnvironment kde { "KDE_FULL_SESSION", nullptr };
};
