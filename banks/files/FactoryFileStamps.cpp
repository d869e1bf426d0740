/*
 * Keeps, for each absolute path, a stamp made of a file's MD5 digest and its stat data (size,
 * inode, modification and change times), so that a factory file whose stat data still matches the
 * recorded digest need not be hashed again. The constructor loads tab-separated lines from the
 * stamp file; isUnchanged compares against them, record and forget edit the map and mark it
 * changed, and save writes the whole map back only after a change.
 */
#include "banks/files/FactoryFileStamps.h"

#include "banks/files/SettingsStore.h"

#include <sys/stat.h>

namespace
{
    // Far more than the program's factory files ever need.
    constexpr juce::int64 maxStampFileBytes = 256 * 1024;

    juce::String stampOf (const juce::String& md5Hex, const juce::String& look)
    {
        return md5Hex + " " + look;
    }
}

FactoryFileStamps::FactoryFileStamps (juce::File file) : stampFile (std::move (file))
{
    // A missing or oversized stamp file leaves the map empty, so every file counts as changed.
    if (! stampFile.existsAsFile() || stampFile.getSize() > maxStampFileBytes)
        return;

    juce::StringArray lines;
    stampFile.readLines (lines);

    for (const auto& line : lines)
    {
        // A line without a tab yields an empty stamp and is dropped below, as is any relative
        // path.
        const auto path = line.upToFirstOccurrenceOf ("\t", false, false);
        const auto stamp = line.fromFirstOccurrenceOf ("\t", false, false);

        if (juce::File::isAbsolutePath (path) && stamp.isNotEmpty())
            stamps[path] = stamp;
    }
}

juce::String FactoryFileStamps::lookOf (const juce::File& file)
{
    struct stat info {};

    // A failed stat or a non-regular file gives an empty look, which isUnchanged treats as changed
    // and record turns into a forget.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    // The change time cannot be set back by anyone, unlike the modification time.
    return juce::String ((juce::int64) info.st_size) + " " + juce::String ((juce::int64) info.st_ino)
         + " " + juce::String ((juce::int64) info.st_mtim.tv_sec) + "." + juce::String ((juce::int64) info.st_mtim.tv_nsec)
         + " " + juce::String ((juce::int64) info.st_ctim.tv_sec) + "." + juce::String ((juce::int64) info.st_ctim.tv_nsec);
}

bool FactoryFileStamps::isUnchanged (const juce::File& file, const juce::String& md5Hex) const
{
    const auto found = stamps.find (file.getFullPathName());

    // An unknown path or an empty digest is never unchanged.
    if (found == stamps.end() || md5Hex.isEmpty())
        return false;

    const auto look = lookOf (file);
    return look.isNotEmpty() && found->second == stampOf (md5Hex, look);
}

void FactoryFileStamps::record (const juce::File& file, const juce::String& md5Hex)
{
    const auto look = lookOf (file);

    if (look.isEmpty() || md5Hex.isEmpty())
    {
        forget (file);
        return;
    }

    auto& stamp = stamps[file.getFullPathName()];
    const auto now = stampOf (md5Hex, look);
    // Recording the same stamp again leaves changed as it was, so save does not rewrite the file
    // for it.
    changed = changed || stamp != now;
    stamp = now;
}

void FactoryFileStamps::forget (const juce::File& file)
{
    // erase returns how many entries went, so forgetting an unknown path marks nothing changed.
    changed = stamps.erase (file.getFullPathName()) > 0 || changed;
}

bool FactoryFileStamps::save()
{
    if (! changed)
        return true;

    juce::String text;

    for (const auto& [path, stamp] : stamps)
        text << path << "\t" << stamp << "\n";

    // Replaced by a rename but not synced: a stamp file lost in a crash only
    // means the files are hashed again.
    changed = ! (stampFile.getParentDirectory().createDirectory() && stampFile.replaceWithText (text));
    // A failed write leaves changed set, so the next save tries again.
    return ! changed;
}

juce::File FactoryFileStamps::defaultFile()
{
    return getSettingsFile().getSiblingFile ("factory_stamps");
}
