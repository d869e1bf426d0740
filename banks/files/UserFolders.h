#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <string>
#include <vector>

/** The user folders of both instrument lines under the user's documents
    folder, and the listing of bank files in them. Headless; every path is
    built with juce::File. */

using FolderKey = int;

namespace FolderKeys
{
constexpr FolderKey patch = 0;       // Patch
constexpr FolderKey packs = 1;       // Patch/Packs, the factory banks
constexpr FolderKey user = 2;        // Patch/User, the demo banks
constexpr FolderKey backup = 3;      // Backup
constexpr FolderKey downloads = 4;   // Downloads
constexpr FolderKey logs = 6;        // Logs, Mordatrone line only; there is no key 5
}

/** Key -> path relative to the documents folder, ordered by key. */
using FolderMap = std::map<FolderKey, juce::String>;

extern const FolderMap g_tarqaFolders;
extern const FolderMap g_mordaFolders;

/** The folders of the line the policy names now: g_tarqaFolders or g_mordaFolders. */
const FolderMap& getLineFolders();

/** The full path of a user folder; empty for a key the map does not hold. */
juce::String getFolderPath (const FolderMap& folders, FolderKey key);

/** Creates every missing user folder of both lines (with missing parents). */
bool createDataFolders();

/** The path of name inside folder. */
juce::String joinPath (const juce::String& folder, const juce::String& name);

/** The kinds of getBankFilePatterns; any other number lists sub-folders. */
namespace BankFileKind
{
constexpr int tarqaSingle = 0;         // *.tarqa
constexpr int subFolders = 1;          // *
constexpr int tarqaBackup = 2;         // *.tarqabackup
constexpr int tarqaMulti = 3;          // *.tarqamulti
constexpr int tarqaZentarBackup = 4;   // *.tarqaztrbackup
constexpr int mordaSingle = 5;         // *.Mordatrone
constexpr int mordaMulti = 6;          // *.Mordatronemulti
constexpr int mordaBackup = 7;         // *.Mordatronebackup
}

/** The bank file ending of a kind (".tarqa" ...), empty for kinds that list folders. */
juce::String getBankFileExtension (int kind);

/** "A file with an unreadable name in <folder> was left out." */
juce::String unreadableNameText (const juce::String& folder);

/** Says on the status line that a listing left out files whose names are
    not text (unreadablePaths, as FolderListing gives them): once for each
    folder holding such files, for the whole run. The text is posted from the
    message loop when there is one, so it follows what the caller says. */
void reportUnreadableNames (const std::vector<std::string>& unreadablePaths);

/** Full paths of the entries of folder that match kind (in all sub-folders
    when recursive), in natural name order ignoring case ("Bank 2" before
    "Bank 10"). File endings match without regard to case, as on the system
    the files come from; hidden entries (the writers' temporary files) are
    skipped. Names that are not well-formed UTF-8 are left out, and the
    status line says so (reportUnreadableNames). */
juce::StringArray getBankFilePatterns (const juce::String& folder, bool recursive, int kind);
