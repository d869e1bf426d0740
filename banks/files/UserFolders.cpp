#include "banks/files/UserFolders.h"
#include "banks/state/SharedState.h"

#include <algorithm>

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
    return g_isMordaLine ? g_mordaFolders : g_tarqaFolders;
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

    auto entries = juce::File (folder).findChildFiles (whatToList, recursive, "*",
                                                       juce::File::FollowSymlinks::noCycles);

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
