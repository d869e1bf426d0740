#pragma once

#include "browser/BankCommands.h"

/** Answers the bank commands' choosers and YES/NO box by script while it
    lives, and records every question as "title|pattern|start folder" (or
    "title|message"). */
struct ScriptedBankDialogs
{
    ScriptedBankDialogs()
    {
        BankCommandDialogs dialogs;
        dialogs.chooseSaveFile = [this] (const juce::String& title, const juce::String& pattern, const juce::File& start)
        {
            asked.add (title + "|" + pattern + "|" + start.getFullPathName());
            return answer;
        };
        dialogs.chooseExistingFile = dialogs.chooseSaveFile;
        dialogs.chooseImportFiles = [this] (const juce::String& title, const juce::String& pattern, const juce::File& start)
        {
            asked.add (title + "|" + pattern + "|" + start.getFullPathName());
            return importAnswer;
        };
        dialogs.askYesNo = [this] (const juce::String& title, const juce::String& message)
        {
            asked.add (title + "|" + message);
            return yes;
        };
        setBankCommandDialogs (dialogs);
    }

    ~ScriptedBankDialogs() { setBankCommandDialogs ({}); }

    juce::StringArray asked;
    juce::String answer;                // the file a save or open chooser returns
    juce::StringArray importAnswer;     // the files the import chooser returns
    bool yes = true;                    // the YES/NO box's answer

    JUCE_DECLARE_NON_COPYABLE (ScriptedBankDialogs)
};
