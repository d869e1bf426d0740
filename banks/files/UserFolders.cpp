#include "banks/files/UserFolders.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/StatusText.h"
#include "platform/FolderListing.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

const FolderMap g_tarqaFolders {
    { FolderKeys::patch, "ORVEK/Tarqatrone/Patch" },
    { FolderKeys::packs, "ORVEK/Tarqatrone/Patch/Packs" },
    { FolderKeys::user, "ORVEK/Tarqatrone/Patch/User" },
    { FolderKeys::backup, "ORVEK/Tarqatrone/Backup" },
    { FolderKeys::downloads, "ORVEK/Tarqatrone/Downloads" },
};

const FolderMap g_mordaFolders {
    { FolderKeys::patch, "ORVEK/Mordatrone/Patch" },
    { FolderKeys::packs, "ORVEK/Mordatrone/Patch/Packs" },
    { FolderKeys::user, "ORVEK/Mordatrone/Patch/User" },
    { FolderKeys::backup, "ORVEK/Mordatrone/Backup" },
    { FolderKeys::downloads, "ORVEK/Mordatrone/Downloads" },
    { FolderKeys::logs, "ORVEK/Mordatrone/Logs" },
};

const FolderMap& getLineFolders()
{
    static const FolderMap* const perLine[2] { &g_tarqaFolders, &g_mordaFolders };
    return *LinePolicy::current().pick (perLine);
}

juce::String getFolderPath (const FolderMap& folders, FolderKey key)
{
    const auto entry = folders.find (key);

    if (entry == folders.end())
        return {};

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.getChildFile (entry->second).getFullPathName();
}

bool createDataFolders()
{
    for (const auto* folders : { &g_tarqaFolders, &g_mordaFolders })
    {
        for (const auto& [key, relativePath] : *folders)
        {
            const auto path = getFolderPath (*folders, key);

            // A folder that cannot be made shows later, when a file in it cannot be written.
            if (path.isNotEmpty() && ! juce::File (path).exists())
                juce::File (path).createDirectory();
        }
    }

    return true;
}

juce::String joinPath (const juce::String& folder, const juce::String& name)
{
    if (! juce::File::isAbsolutePath (folder))
        return {};

    return juce::File (folder).getChildFile (name).getFullPathName();
}

juce::String unreadableNameText (const juce::String& folder)
{
    return "A file with an unreadable name in " + folder + " was left out.";
}

void reportUnreadableNames (const std::vector<std::string>& unreadablePaths)
{
    // Folders are listed again and again (start-up, every location change):
    // each folder holding such a file is named once in the run.
    static std::mutex lock;
    static std::set<std::string> reportedFolders;
    juce::StringArray newFolders;

    {
        const std::lock_guard<std::mutex> guard (lock);

        for (const auto& path : unreadablePaths)
        {
            // The listing never enters a folder whose own name is not text, so this part is.
            const auto folder = path.substr (0, path.rfind ('/'));

            if (reportedFolders.insert (folder).second)
                newFolders.add (juce::String::fromUTF8 (folder.data(), (int) folder.size()));
        }
    }

    for (const auto& folder : newFolders)
    {
        // Said from the message loop, after what the step that listed the
        // folder says itself (at start-up: whether a unit was found), which
        // would otherwise replace it at once.
        const auto text = unreadableNameText (folder);

        if (! juce::MessageManager::callAsync ([text] { postStatusText (text); }))
            postStatusText (text);
    }
}

juce::String getBankFileExtension (int kind)
{
    switch (kind)
    {
        case BankFileKind::tarqaSingle:       return ".tarqa";
        case BankFileKind::tarqaBackup:       return ".tarqabackup";
        case BankFileKind::tarqaMulti:        return ".tarqamulti";
        case BankFileKind::tarqaZentarBackup: return ".tarqaztrbackup";
        case BankFileKind::mordaSingle:       return ".Mordatrone";
        case BankFileKind::mordaMulti:        return ".Mordatronemulti";
        case BankFileKind::mordaBackup:       return ".Mordatronebackup";
        default:                              return {};
    }
}

juce::StringArray getBankFilePatterns (const juce::String& folder, bool recursive, int kind)
{
    if (! juce::File::isAbsolutePath (folder) || ! juce::File (folder).isDirectory())
        return {};

    const auto extension = getBankFileExtension (kind);
    const auto listFiles = extension.isNotEmpty();
    const auto whatToList = (listFiles ? juce::File::findFiles : juce::File::findDirectories)
                            | juce::File::ignoreHiddenFiles;

    auto listing = FolderListing::list (juce::File (folder), whatToList, recursive);
    reportUnreadableNames (listing.unreadablePaths);
    auto& entries = listing.entries;

    // The files come from a system whose names ignore letter case, so "X.TARQA" is a bank too.
    if (listFiles)
        entries.removeIf ([&extension] (const juce::File& file)
                          {
                              const auto name = file.getFileName();
                              return name.length() <= extension.length() || ! name.endsWithIgnoreCase (extension);
                          });

    std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFileName().compareNatural (b.getFileName(), false);
        return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
    });

    juce::StringArray paths;

    for (const auto& entry : entries)
        paths.add (entry.getFullPathName());

    return paths;
}
