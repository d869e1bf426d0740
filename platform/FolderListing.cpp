/*
 * Walks a folder with opendir and readdir and turns each entry's raw name into a juce::File only
 * when nameFromBytes accepts its bytes; for each rejected name it records the full byte path
 * instead. Lister carries the request's find flags, the growing Result and the device and inode
 * pairs of folders already entered, so a linked folder reached twice is listed once. Sub-folders
 * are gathered during one pass and descended only after the parent's stream is closed, so one
 * directory stream is open at a time.
 */
#include "FolderListing.h"

#include "Utf8Text.h"

#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace
{
    using FolderId = std::pair<dev_t, ino_t>;

    struct Lister
    {
        // A mask of juce::File find flags as given to list; only findFiles, findDirectories and
        // ignoreHiddenFiles are tested here.
        int whatToFind;
        bool recursive;
        FolderListing::Result result;
        // Device and inode of every folder entered so far; a folder whose pair is already here
        // yields nothing, which ends a loop of links after one pass.
        std::set<FolderId> visited;

        // path is the byte form used for system calls and folder the same place as a juce::File
        // used to build children, so both must name one folder. A path that cannot be stat'ed, is
        // not a folder or was visited before adds nothing.
        void listFolder (const std::string& path, const juce::File& folder)
        {
            struct stat info {};

            // stat follows links, so a link to a folder is entered under the target's device and
            // inode.
            if (::stat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode)
                || ! visited.insert ({ info.st_dev, info.st_ino }).second)
                return;

            auto* dir = ::opendir (path.c_str());

            if (dir == nullptr)
                return;

            // Held until the stream is closed, so the recursion below never opens a second stream
            // while this one is open.
            std::vector<std::pair<std::string, juce::File>> subFolders;

            while (const auto* entry = ::readdir (dir))
            {
                const auto length = std::strlen (entry->d_name);

                if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                    continue;

                // Built from the raw bytes, not from name, so a rejected entry is reported under
                // its exact path.
                auto childPath = path + "/" + std::string (entry->d_name, length);
                const auto name = FolderListing::nameFromBytes (entry->d_name, length);

                // Empty means the bytes are not a usable name; the entry is neither listed nor
                // descended.
                if (name.isEmpty())
                {
                    result.unreadablePaths.push_back (std::move (childPath));
                    continue;
                }

                if ((whatToFind & juce::File::ignoreHiddenFiles) != 0 && name.startsWithChar ('.'))
                    continue;

                // Followed like JUCE does: a link to a folder is a folder, a broken link a file.
                // Asked only when the answer matters (the device watcher lists
                // whole sysfs folders of both every half second).
                const auto both = juce::File::findFiles | juce::File::findDirectories;
                struct stat child {};
                // The stat is skipped only when both kinds are wanted and there is no recursion;
                // isFolder is then false and the entry still goes in through the findFiles test.
                const bool isFolder = ((whatToFind & both) != both || recursive)
                                   && ::stat (childPath.c_str(), &child) == 0 && S_ISDIR (child.st_mode);
                // Not getChildFile: it reads a name starting with a tilde as a home folder.
                const juce::File file (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);

                // With findDirectories alone, a regular file gives isFolder false, the test checks
                // findFiles, which is clear, and the file is left out.
                if ((whatToFind & (isFolder ? juce::File::findDirectories : juce::File::findFiles)) != 0)
                    result.entries.add (file);

                if (isFolder && recursive)
                    subFolders.emplace_back (std::move (childPath), file);
            }

            ::closedir (dir);

            // Sub-folders are descended in the order readdir gave them, after every entry of the
            // parent has been added.
            for (const auto& [subPath, subFolder] : subFolders)
                listFolder (subPath, subFolder);
        }
    };
}

FolderListing::Result FolderListing::list (const juce::File& folder, int whatToFind, bool recursive)
{
    // Fresh state on each call, so separate calls share nothing.
    Lister lister { whatToFind, recursive, {}, {} };
    lister.listFolder (folder.getFullPathName().toStdString(), folder);
    return std::move (lister.result);
}

juce::String FolderListing::nameFromBytes (const char* bytes, std::size_t length)
{
    // Null, empty, malformed UTF-8 and any name holding a slash give an empty string; the bytes a,
    // slash, b do.
    if (bytes == nullptr || length == 0 || ! Utf8Text::isWellFormed (bytes, length)
        || std::memchr (bytes, '/', length) != nullptr)
        return {};

    const std::string name (bytes, length);

    // An exact compare, so a name such as three dots passes.
    if (name == "." || name == "..")
        return {};

    return juce::String::fromUTF8 (bytes, (int) length);
}
