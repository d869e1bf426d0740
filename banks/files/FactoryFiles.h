#pragma once

#include "banks/model/ConstantTables.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UserFolders.h"

#include <juce_core/juce_core.h>
#include <vector>

/** The factory files the program carries and the demo banks: both are put
    into the user folders at every start, on the message thread, before the
    browser panes are built. Headless: the caller shows the start-up alert. */

/** The alert text when the user folders or the Tarqatrone demo banks could not be made. */
extern const char* const startupFilesFailedText;

/** Writes an empty bank file at path; the format follows the ending (".tarqa",
    ".tarqamulti", ".Mordatrone", ".Mordatronemulti", letter case included),
    whichever line is current. An existing file is replaced only by a complete
    new one. Any other ending writes and deletes nothing and gives false. */
bool createEmptyBankFile (const juce::String& path);

/** Makes the file at path hold exactly the given bytes: true when it already
    did (same MD5 as md5Hex) or was written completely. */
bool installFactoryFile (const juce::String& path, const juce::String& md5Hex, const void* data, int size);

/** One factory table and the user folder its files go into. */
struct FactoryFileGroup
{
    const std::vector<FactoryFileRecord>* records;
    const FolderMap* folders;
    FolderKey key;
};

/** Installs every record of the groups in order; a failed file does not stop
    the others. A file whose stamp (FactoryFileStamps) shows it unchanged since
    its content was last confirmed is not read again. Returns the number of
    files that could not be installed. */
int installFactoryFiles (const std::vector<FactoryFileGroup>& groups);

/** The four factory tables into Patch/Packs and Backup of both lines. */
void installFactoryFiles();

/** The start-up step: creates the user folders, writes a demo single and
    multi bank into each line's Patch/User folder that holds no bank of that
    kind (sub-folders included), then installs the factory files. False when
    the folders or a Tarqatrone demo bank could not be made (the caller shows
    startupFilesFailedText); Mordatrone demo banks and factory files fail
    silently, as they are made again at the next start. */
bool createStartupFiles();
