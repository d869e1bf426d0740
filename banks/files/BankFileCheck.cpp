#include "banks/files/BankFileCheck.h"

#include "banks/files/BankFileSupport.h"
#include "banks/files/MordaBankImage.h"

namespace
{
const char* const cutShort = "is cut short or damaged";
const char* const holdsBackup = "holds a unit backup, not a bank";
const char* const notMordaBank = "is not a Mordatrone bank file";

bool isBackupEntry (const juce::String& name)
{
    // "A/" to "H/" and "M1/" to "M5/": read letter by letter, as a bank
    // archive is checked entry by entry.
    const auto first = name[0];

    if (first >= 'A' && first <= 'H' && name[1] == '/')
        return true;

    if (first == 'M' && name[1] >= '1' && name[1] <= '5' && name[2] == '/')
        return true;

    return name == "tarqatrone.tarqafav" || name == "timestamp" || name.startsWith ("microtuning/");
}

bool isMultiEntry (const juce::String& name)
{
    return slotFromEntryName (name, {}, "U_") >= 0 || slotFromEntryName (name, {}, "L_") >= 0
        || slotFromEntryName (name, {}, "M_") >= 0;
}

bool isSingleEntry (const juce::String& name)
{
    return name == "list.xml" || slotFromEntryName (name, {}, "") >= 0;
}
}

namespace BankFileCheck
{
juce::String tarqaArchiveProblem (juce::ZipFile& zip, bool isMulti)
{
    int singles = 0, multis = 0, backups = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry == nullptr)
            return cutShort;

        // Every other entry is one the readers skip: it is left out.
        const auto& name = entry->filename;

        if (isBackupEntry (name))        ++backups;
        else if (isMultiEntry (name))    ++multis;
        else if (isSingleEntry (name))   ++singles;
    }

    // Only a file with no entry of its kind at all, but entries of another,
    // is taken for that other kind.
    if ((isMulti ? multis : singles) > 0)
        return {};

    if (backups > 0)
        return holdsBackup;

    if (isMulti && singles > 0)
        return "holds a single bank, not a multi bank";

    if (! isMulti && multis > 0)
        return "holds a multi bank, not a single bank";

    return {};
}

juce::String mordaBankProblem (const void* bytes, size_t size, bool isMulti)
{
    using namespace MordaBankFormat;

    const auto* data = static_cast<const char*> (bytes);

    if (size == 0)
        return emptyProblem();

    if (size >= 2 && data[0] == 'P' && data[1] == 'K')
        return "is a zip archive (a unit backup or a Tarqatrone file), not a Mordatrone bank";

    // The tag is the text up to the first zero byte, or all 16 bytes; a file
    // cut inside it shows only its start.
    const auto available = juce::jmin (size, (size_t) tagBytes);
    size_t tagLength = 0;

    while (tagLength < available && data[tagLength] != 0)
        ++tagLength;

    const std::string tag (data, tagLength);
    const std::string wanted = isMulti ? multiTag : singleTag;
    const std::string other = isMulti ? singleTag : multiTag;
    const bool tagEnded = size >= (size_t) tagBytes || tagLength < available;

    if (tag == other)
        return isMulti ? "holds a single bank, not a multi bank" : "holds a multi bank, not a single bank";

    if (tag != wanted)
    {
        const bool cutInTag = ! tagEnded && (wanted.compare (0, tagLength, tag) == 0 || other.compare (0, tagLength, tag) == 0);
        return cutInTag ? cutShort : notMordaBank;
    }

    if (size < (size_t) headerBytes)
        return cutShort;

    juce::MemoryInputStream in (bytes, size, false);
    MordaBankImage image;

    if (! image.read (in, isMulti))
    {
        // The header itself is sound when only the index does not fit.
        const auto count = readInt32LE (reinterpret_cast<const uint8_t*> (data) + countOffset);
        const bool headerSound = readInt32LE (reinterpret_cast<const uint8_t*> (data) + versionOffset) < 1
                              && (uint8_t) data[flagOffset] <= 1 && count >= 0;
        return headerSound ? cutShort : notMordaBank;
    }

    // Entries the readers skip (a slot out of range, a multi record of no or
    // more than 256 bytes) may point anywhere; a record that is read must lie
    // inside the file.
    for (int i = 0; i < image.getCount(); ++i)
        if (image.takesEntry (i) && ! image.holdsEntry (i))
            return cutShort;

    const auto entries = image.entriesToRead();

    if (! image.extensionsFit (entries))
        return "is damaged (its patches share their extension blocks)";

    if (! image.bankFits (entries))
        return "is damaged (its patches share their bytes)";

    return {};
}

juce::String cutShortProblem()
{
    return cutShort;
}

juce::String tooLargeProblem (juce::int64 limit)
{
    return "is larger than any bank file of its kind (more than " + byteCountText (limit) + ")";
}

juce::String emptyProblem()
{
    return "is empty (it holds no bytes)";
}

juce::String tooLargeToSaveText (const juce::String& path, bool isMulti)
{
    using namespace MordaBankFormat;
    return "Save failed. The bank " + shownFileName (path) + " would be too large for a bank file (more than "
         + byteCountText (isMulti ? maxMultiBankBytes : maxSingleBankBytes) + "); the file stays as it was.";
}

juce::String notZipProblem()
{
    return "is not a Tarqatrone bank file (it is not a zip archive)";
}

juce::String problemText (const juce::String& path, const juce::String& problem)
{
    return "The bank file " + shownFileName (path) + " " + problem + ".";
}
}
