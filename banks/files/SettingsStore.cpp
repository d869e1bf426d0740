/*
 * Keeps one process-wide SettingsStore in memory behind storeLock and moves it to and from an XML
 * file whose root is "Config". loadSettings parses the file under a size and depth cap and copies
 * lastSizeFactor and every textKeys attribute into the store. saveSettings builds the same element
 * from the store under the lock, then writes it only when the bytes differ from the file's,
 * replacing the file whole. The getters and setters touch memory only, each through the
 * member-pointer helpers get and set, so a change is lost unless saveSettings runs after it. The
 * export-folder accessors pick a field by the current line and fall back to a line folder when the
 * remembered one is gone.
 */
#include "banks/files/SettingsStore.h"
#include "banks/files/AtomicFile.h"
#include "banks/files/GuardedXml.h"
#include "banks/state/LinePolicy.h"
#include "banks/files/UserFolders.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// Every read and write of store holds this lock for the whole access, so a snapshot or a save
// never sees a half-applied change.
std::mutex storeLock;
// Starts as a default SettingsStore: lastSizeFactor -1 and empty strings, which resetSettings
// restores.
SettingsStore store;

// The text keys in the order the file holds them, after lastSizeFactor.
struct TextKey
{
    const char* attribute;
    // A pointer to member that load and save apply to store, so one loop serves every key without
    // a branch per field.
    juce::String SettingsStore::*value;
};

// Both loadSettings and saveSettings walk this table, so a new string field reaches the file only
// with an entry here; the attribute text is the file's key, and renaming it makes a value saved
// under the old name load as empty.
const TextKey textKeys[] {
    { "last_localPath_L", &SettingsStore::lastLocalPathL },
    { "last_localPath_R", &SettingsStore::lastLocalPathR },
    { "last_localPath_ML", &SettingsStore::lastLocalPathML },
    { "last_localPath_MR", &SettingsStore::lastLocalPathMR },
    { "last_ImportBankPath", &SettingsStore::lastImportBankPath },
    { "last_connectMidiInName", &SettingsStore::lastMidiInName },
    { "last_connectMidiOutName", &SettingsStore::lastMidiOutName },
    { "last_selectDat", &SettingsStore::lastSelectDat },
    { "last_selectUI", &SettingsStore::lastSelectUI },
    { "last_selectBankExport", &SettingsStore::lastBankExportDir },
    { "last_selectBankExportMordatrone", &SettingsStore::lastBankExportDirMorda },
    { "last_exportExcelDir", &SettingsStore::lastExcelExportDir },
    { "last_exportExcelDirMordatrone", &SettingsStore::lastExcelExportDirMorda },
    { "last_localPath_L_Mordatrone", &SettingsStore::lastLocalPathLMorda },
    { "last_localPath_R_Mordatrone", &SettingsStore::lastLocalPathRMorda },
    { "last_localPath_ML_Mordatrone", &SettingsStore::lastLocalPathMLMorda },
    { "last_localPath_MR_Mordatrone", &SettingsStore::lastLocalPathMRMorda },
    { "last_selectDatMordatrone", &SettingsStore::lastSelectDatMorda },
};

constexpr const char* rootName = "Config";
// Stored as an integer attribute and read back through parseLeadingInt.
constexpr const char* sizeFactorKey = "lastSizeFactor";

// The program writes this file itself: nineteen attributes of paths and
// port names, a few hundred bytes. 64 KB holds each of them as a path of
// 3 KB; a larger file is not ours. JUCE's parser copies an attribute's
// text so far for each entity reference in it, so a megabyte of them would
// hold up the start for seconds.
constexpr juce::int64 maxSettingsFileBytes = 64 * 1024;

// Read as the C library's atoi does: leading blanks, a sign, the leading digits.
int parseLeadingInt (const juce::String& text)
{
    // strtol stops at the first non-digit and gives 0 when no digit leads, so "125%" reads as 125,
    // and a missing or empty attribute as 0 rather than the start value -1.
    const auto value = std::strtol (text.toRawUTF8(), nullptr, 10);
    // Where long is wider than int, strtol can return values outside int; jlimit clamps them, so
    // "99999999999" becomes INT_MAX rather than a wrapped number.
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
}

juce::String get (juce::String SettingsStore::*value)
{
    const std::lock_guard<std::mutex> lock (storeLock);
    // The string is copied out while the lock is held, so the caller's copy stays as it was when
    // read.
    return store.*value;
}

void set (juce::String SettingsStore::*value, const juce::String& text)
{
    const std::lock_guard<std::mutex> lock (storeLock);
    store.*value = text;
}

juce::File prepareSettingsFolder()
{
    // Both loadSettings and saveSettings start here, so the settings folder exists before any read
    // or write.
    const auto file = getSettingsFile();
    file.getParentDirectory().createDirectory();
    return file;
}

// The remembered folder when it is still there, else the line's fallback folder.
juce::String existingOr (const juce::String& path, FolderKey fallbackKey)
{
    // An empty or relative path counts as gone, as does a folder removed since it was stored, and
    // both fall back.
    if (juce::File::isAbsolutePath (path) && juce::File (path).exists())
        return path;

    // The fallback comes from the current line's folders, so it differs between the two lines.
    return getFolderPath (getLineFolders(), fallbackKey);
}
} // namespace

juce::File getSettingsFile()
{
    // The file is named "xml", with no extension, inside ORVEK_Manager.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("ORVEK_Manager")
        .getChildFile ("xml");
}

void loadSettings()
{
    const auto file = prepareSettingsFolder();

    // On a first start, with no file, the store keeps its start values, lastSizeFactor -1 among
    // them.
    if (! file.existsAsFile())
        return;

    const auto root = GuardedXml::parseFile (file, GuardedXml::settingsDepth, maxSettingsFileBytes);

    // A null result or a different root tag returns before the lock, leaving every value as it
    // was.
    if (root == nullptr || ! root->hasTagName (rootName))
        return;

    // The lock is taken only after parsing, so other threads wait only for the copy, not the file
    // read.
    const std::lock_guard<std::mutex> lock (storeLock);
    store.lastSizeFactor = parseLeadingInt (root->getStringAttribute (sizeFactorKey));

    // Every key is overwritten: a key absent from the file becomes an empty string, not its
    // earlier value.
    for (const auto& key : textKeys)
        store.*key.value = root->getStringAttribute (key.attribute);
}

bool saveSettings()
{
    const auto file = prepareSettingsFolder();
    // The element is built outside the lock; only the copy of values below holds it.
    juce::XmlElement root (rootName);

    {
        // Serialising and the disk work below run after this scope ends, so a slow write never
        // blocks the getters.
        const std::lock_guard<std::mutex> lock (storeLock);
        root.setAttribute (sizeFactorKey, store.lastSizeFactor);

        for (const auto& key : textKeys)
            root.setAttribute (key.attribute, store.*key.value);
    }

    const auto text = root.toString();
    // The UTF-8 byte count matches what toRawUTF8 hands to memcmp and to the write.
    const auto numBytes = text.getNumBytesAsUTF8();

    // A save that changes nothing (every start confirms the panes' folders)
    // leaves the file alone instead of writing and syncing it again.
    if (file.existsAsFile() && file.getSize() == (juce::int64) numBytes)
    {
        // Reached only when the sizes already match, so a file of another length is replaced
        // without being read.
        juce::MemoryBlock current;

        // Equal bytes mean the file already holds these values, so true is returned with nothing
        // written.
        if (file.loadFileAsData (current) && current.getSize() == numBytes
             && std::memcmp (current.getData(), text.toRawUTF8(), numBytes) == 0)
            return true;
    }

    // Written to a temporary file beside it and moved over it, so a failed write keeps the old file.
    return replaceFileAtomically (file, text.toRawUTF8(), numBytes);
}

SettingsStore getSettingsSnapshot()
{
    const std::lock_guard<std::mutex> lock (storeLock);
    // A copy taken under the lock; later setters do not change it.
    return store;
}

void resetSettings()
{
    const std::lock_guard<std::mutex> lock (storeLock);
    // Only memory is reset; the file keeps the old values until the next saveSettings.
    store = SettingsStore();
}

int getLastSizeFactor()
{
    const std::lock_guard<std::mutex> lock (storeLock);
    return store.lastSizeFactor;
}

void setLastSizeFactor (int percent)
{
    const std::lock_guard<std::mutex> lock (storeLock);
    // Any int is stored unchecked; the value is written as is on the next save.
    store.lastSizeFactor = percent;
}

// Each accessor goes through get or set and so takes the same lock as load and save.
juce::String getLastLocalPathL()                            { return get (&SettingsStore::lastLocalPathL); }
void setLastLocalPathL (const juce::String& path)           { set (&SettingsStore::lastLocalPathL, path); }
juce::String getLastLocalPathR()                            { return get (&SettingsStore::lastLocalPathR); }
void setLastLocalPathR (const juce::String& path)           { set (&SettingsStore::lastLocalPathR, path); }
juce::String getLastLocalPathML()                           { return get (&SettingsStore::lastLocalPathML); }
void setLastLocalPathML (const juce::String& path)          { set (&SettingsStore::lastLocalPathML, path); }
juce::String getLastLocalPathMR()                           { return get (&SettingsStore::lastLocalPathMR); }
void setLastLocalPathMR (const juce::String& path)          { set (&SettingsStore::lastLocalPathMR, path); }

juce::String getLastImportBankPath()                        { return get (&SettingsStore::lastImportBankPath); }
void setLastImportBankPath (const juce::String& path)       { set (&SettingsStore::lastImportBankPath, path); }

juce::String getLastMidiInName()                            { return get (&SettingsStore::lastMidiInName); }
juce::String getLastMidiOutName()                           { return get (&SettingsStore::lastMidiOutName); }

void setLastMidiPortNames (const juce::String& inName, const juce::String& outName)
{
    // Both names change under one lock, so a snapshot or save never pairs a new input name with an
    // old output name.
    const std::lock_guard<std::mutex> lock (storeLock);
    store.lastMidiInName = inName;
    store.lastMidiOutName = outName;
}

juce::String getLastSelectDat()                             { return get (&SettingsStore::lastSelectDat); }
void setLastSelectDat (const juce::String& path)            { set (&SettingsStore::lastSelectDat, path); }

juce::String getLastSelectUI()                              { return get (&SettingsStore::lastSelectUI); }
void setLastSelectUI (const juce::String& lineTag)           { set (&SettingsStore::lastSelectUI, lineTag); }

namespace
{
using LineKey = juce::String SettingsStore::*;

// {Tarqatrone's, Mordatrone's}, as the line policy indexes them.
constexpr LineKey bankExportDirs[2] { &SettingsStore::lastBankExportDir, &SettingsStore::lastBankExportDirMorda };
// Index 0 is Tarqatrone's field and index 1 Mordatrone's; LinePolicy's pick chooses one by the
// line current at the call.
constexpr LineKey excelExportDirs[2] { &SettingsStore::lastExcelExportDir, &SettingsStore::lastExcelExportDirMorda };
}

juce::String getLastBankExportDir()
{
    // The line is read at each call, so a line switch between a set and a get reads the other
    // line's field; the fallback is the packs folder.
    return existingOr (get (LinePolicy::current().pick (bankExportDirs)), FolderKeys::packs);
}

void setLastBankExportDir (const juce::String& path)
{
    // Stored without an existence check; getLastBankExportDir checks when the path is read.
    set (LinePolicy::current().pick (bankExportDirs), path);
}

juce::String getLastExcelExportDir()
{
    // Same pattern as the bank export folder, with the patch folder as fallback.
    return existingOr (get (LinePolicy::current().pick (excelExportDirs)), FolderKeys::patch);
}

void setLastExcelExportDir (const juce::String& path)
{
    set (LinePolicy::current().pick (excelExportDirs), path);
}

// These Mordatrone fields have their own accessors and are never chosen through the line policy.
juce::String getLastLocalPathLMorda()                       { return get (&SettingsStore::lastLocalPathLMorda); }
void setLastLocalPathLMorda (const juce::String& path)      { set (&SettingsStore::lastLocalPathLMorda, path); }
juce::String getLastLocalPathRMorda()                       { return get (&SettingsStore::lastLocalPathRMorda); }
void setLastLocalPathRMorda (const juce::String& path)      { set (&SettingsStore::lastLocalPathRMorda, path); }
juce::String getLastLocalPathMLMorda()                      { return get (&SettingsStore::lastLocalPathMLMorda); }
void setLastLocalPathMLMorda (const juce::String& path)     { set (&SettingsStore::lastLocalPathMLMorda, path); }
juce::String getLastLocalPathMRMorda()                      { return get (&SettingsStore::lastLocalPathMRMorda); }
void setLastLocalPathMRMorda (const juce::String& path)     { set (&SettingsStore::lastLocalPathMRMorda, path); }

juce::String getLastSelectDatMorda()                        { return get (&SettingsStore::lastSelectDatMorda); }
void setLastSelectDatMorda (const juce::String& path)       { set (&SettingsStore::lastSelectDatMorda, path); }
