#pragma once

#include "link/unit/UnitOperations.h"

#include <juce_core/juce_core.h>
#include <functional>

/** The commands that work on whole bank files and on the whole unit: Import
    Bank, New Single and New Multi Bank, Backup Unit and Restore Unit. They
    choose files in the current line's folders with modal choosers, and
    report on the status line. Message thread. */

/** The modal questions the commands ask. A member left empty means the
    system's own: the desktop's file chooser (FileChooserDialog) and an alert
    box. Tests install scripted answers with setBankCommandDialogs. */
struct BankCommandDialogs
{
    /** Title, pattern ("*.a;*.b"), start folder -> the chosen path, empty when cancelled. */
    using FileQuestion = std::function<juce::String (const juce::String& title, const juce::String& pattern,
                                                     const juce::File& startFolder)>;
    using FilesQuestion = std::function<juce::StringArray (const juce::String& title, const juce::String& pattern,
                                                           const juce::File& startFolder)>;
    /** Title, message -> true for YES. */
    using YesNoQuestion = std::function<bool (const juce::String& title, const juce::String& message)>;

    FileQuestion chooseSaveFile;
    FileQuestion chooseExistingFile;
    FilesQuestion chooseImportFiles;
    YesNoQuestion askYesNo;
};

void setBankCommandDialogs (BankCommandDialogs dialogs);

namespace BankCommandTexts
{
    constexpr const char* fileNameTooLong = "File name cannot exceed 100 characters.";
    constexpr const char* fileMissing = "Failed to open. File does not exist. Please try again!";
    constexpr const char* alreadyImported = "Already imported previously!";
    constexpr const char* importCompleted = "Import completed!";
    constexpr const char* importFailed = "Import failed!";
    constexpr const char* copySourceMissing = "Copy source file does not exist.";
    constexpr const char* copyFailed = "File copy failed.";
}

/** "Please connect to Tarqatrone first." or the Mordatrone text. */
juce::String connectFirstText();

/** Why a file was not imported: it is no bank file of the current line. */
juce::String notABankText (const juce::String& fileName);

/** Why a restore did not start: the file holds no backup of the current
    line. reason, the sentence that says what is wrong with the file, is
    given when known (UnitBackupImage::damageText). */
juce::String unreadableBackupText (const juce::String& fileName, const juce::String& reason = {});

/** The backup file ending for a connected model ("tarqabackup", "tarqaztrbackup",
    "Mordatronebackup"), and whether that model's backups hold multi banks. */
juce::String backupExtensionFor (int deviceType);
bool backupHoldsMultis (int deviceType);

/** The chooser pattern for file endings, in the usual letter cases, since the
    files come from a system whose names ignore case. */
juce::String caseBlindPattern (const juce::StringArray& extensions);

// Chooser steps ---------------------------------------------------------------
juce::String chooseSaveFile (const juce::String& title, const juce::String& pattern, const juce::File& startFolder);
juce::String chooseExistingFile (const juce::String& title, const juce::String& pattern, const juce::File& startFolder);
juce::StringArray chooseImportFiles (const juce::String& pattern, const juce::File& startFolder);

// Commands --------------------------------------------------------------------
/** Copies chosen bank files of the current line into its Patch/Packs folder.
    A file that is not a bank of this line, or whose name is taken there, is
    not copied. True when at least one file was imported. */
bool importBank();

/** Asks for a new bank file (0 single, 1 multi) in Patch/User and writes an
    empty bank there. The chosen path, empty when cancelled. */
juce::String createBankFile (int type);

/** Reads the connected unit into the program's backup image and writes it to
    a chosen backup file. An existing file is replaced only by a complete new
    backup. outcome (tests) hears how the sequence ended. */
void backupUnit (int deviceType, SequenceOutcome outcome = {});

/** Sends a chosen backup file into the connected unit once the user says YES.
    A file that holds no backup of the current line is refused before anything
    is sent. outcome (tests) hears how the sequence ended. */
void restoreUnit (int deviceType, SequenceOutcome outcome = {});

/** The backup file to restore, or empty. */
juce::String chooseRestoreFile (int deviceType);

/** Copies source to a target that does not exist yet; the target appears
    only whole. */
bool copyFile (const juce::String& source, const juce::String& target);
