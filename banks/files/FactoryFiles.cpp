#include "banks/files/FactoryFiles.h"
#include "banks/files/AtomicFile.h"
#include "banks/files/FactoryFileStamps.h"
#include "banks/files/ZipHelpers.h"
#include "platform/ConstantPages.h"
#include "platform/RegularFileInputStream.h"

#include "platform/FolderSync.h"

#include <juce_cryptography/juce_cryptography.h>

const char* const startupFilesFailedText = "Failed to create factory files, please reboot and reinstall the app!";

namespace
{
enum class EmptyBankFormat { none, tarqaSingle, tarqaMulti, mordaSingle, mordaMulti };

EmptyBankFormat formatForName (const juce::String& path)
{
    if (path.endsWith (".tarqamulti"))       return EmptyBankFormat::tarqaMulti;
    if (path.endsWith (".tarqa"))            return EmptyBankFormat::tarqaSingle;
    if (path.endsWith (".Mordatronemulti"))  return EmptyBankFormat::mordaMulti;
    if (path.endsWith (".Mordatrone"))       return EmptyBankFormat::mordaSingle;
    return EmptyBankFormat::none;
}

bool createDemoBanks (const FolderMap& folders, int singleKind, const char* singleName,
                      int multiKind, const char* multiName)
{
    const auto folder = getFolderPath (folders, FolderKeys::user);
    auto written = true;

    if (getBankFilePatterns (folder, true, singleKind).isEmpty())
        written = createEmptyBankFile (joinPath (folder, singleName)) && written;

    if (getBankFilePatterns (folder, true, multiKind).isEmpty())
        written = createEmptyBankFile (joinPath (folder, multiName)) && written;

    return written;
}
} // namespace

bool createEmptyBankFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    // The ending is checked before anything is touched: a name without a bank
    // ending must not cost the user the file that is there.
    const auto format = formatForName (path);

    if (format == EmptyBankFormat::none)
        return false;

    const juce::File target (path);

    if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    juce::MemoryOutputStream bytes;

    // The empty template bank is made for the file it writes: kept for the
    // program's life it held 3 MB that are needed only when a file is new.
    switch (format)
    {
        case EmptyBankFormat::tarqaSingle:
        case EmptyBankFormat::tarqaMulti:
        {
            juce::ZipFile::Builder builder;

            if (format == EmptyBankFormat::tarqaSingle)
                std::make_unique<TarqaDat>()->addZipEntries (builder, {});
            else
                std::make_unique<MultiTarqaDat>()->addZipEntries (builder, {});

            return writeZipFile (path, builder);
        }

        case EmptyBankFormat::mordaSingle:
            std::make_unique<TarqaDat>()->writeMordaBank (bytes);
            break;

        case EmptyBankFormat::mordaMulti:
            std::make_unique<MultiTarqaDat>()->writeMordaBank (bytes);
            break;

        case EmptyBankFormat::none:
            return false;
    }

    return replaceFileAtomically (target, bytes.getData(), bytes.getDataSize());
}

namespace
{
enum class Installed { unchanged, written, failed };

/** installFactoryFile, trusting a stamp that shows the file unchanged since
    its content was last confirmed, and recording a new one after that. */
Installed installOne (const juce::String& path, const juce::String& md5Hex, const void* data, int size,
                      FactoryFileStamps* stamps, bool syncsFolder)
{
    if (! juce::File::isAbsolutePath (path) || size < 0 || (data == nullptr && size > 0))
        return Installed::failed;

    const juce::File target (path);

    if (stamps != nullptr && stamps->isUnchanged (target, md5Hex))
        return Installed::unchanged;

    if (target.exists())
    {
        // A folder, a pipe or an unreadable file gives the all-zero digest,
        // which never matches; a pipe is never opened in a way that could block.
        RegularFileInputStream installedFile (target);
        const auto installed = installedFile.failedToOpen() ? juce::MD5() : juce::MD5 (installedFile);

        if (installed.toHexString() == md5Hex)
        {
            if (stamps != nullptr)
                stamps->record (target, md5Hex);

            return Installed::unchanged;
        }

        // Only an empty folder can give way; the file is then replaced whole below.
        if (target.isDirectory() && ! target.deleteFile())
            return Installed::failed;
    }
    else
    {
        target.getParentDirectory().createDirectory();
    }

    const auto written = replaceFileAtomically (target, data, (size_t) size, syncsFolder);

    if (stamps != nullptr)
    {
        if (written)
            stamps->record (target, md5Hex);
        else
            stamps->forget (target);
    }

    return written ? Installed::written : Installed::failed;
}
} // namespace

bool installFactoryFile (const juce::String& path, const juce::String& md5Hex, const void* data, int size)
{
    return installOne (path, md5Hex, data, size, nullptr, true) != Installed::failed;
}

int installFactoryFiles (const std::vector<FactoryFileGroup>& groups)
{
    FactoryFileStamps stamps (FactoryFileStamps::defaultFile());
    juce::Array<juce::File> writtenFolders;
    int failed = 0;

    for (const auto& group : groups)
    {
        const auto folder = getFolderPath (*group.folders, group.key);

        for (const auto& record : *group.records)
        {
            const auto path = joinPath (folder, record.fileName);
            const auto installed = installOne (path, record.md5, record.data, record.size, &stamps, false);
            failed += installed == Installed::failed ? 1 : 0;

            if (installed == Installed::written)
                writtenFolders.addIfNotAlreadyThere (juce::File (path).getParentDirectory());
        }
    }

    // Each new file was synced before its rename; one sync per folder makes the renames durable.
    for (const auto& folder : writtenFolders)
        syncFolder (folder);

    stamps.save();
    return failed;
}

void installFactoryFiles()
{
    // A file that could not be written differs at the next start and is written then.
    installFactoryFiles ({ { &g_tarqaFactoryBanks, &g_tarqaFolders, FolderKeys::packs },
                           { &g_tarqaFactoryBackups, &g_tarqaFolders, FolderKeys::backup },
                           { &g_mordaFactoryBanks, &g_mordaFolders, FolderKeys::packs },
                           { &g_mordaFactoryBackups, &g_mordaFolders, FolderKeys::backup } });

    // Megabytes of embedded bytes that a first start has just copied out: not
    // read again until a file must be written anew.
    for (const auto* table : { &g_tarqaFactoryBanks, &g_tarqaFactoryBackups, &g_mordaFactoryBanks, &g_mordaFactoryBackups })
        for (const auto& record : *table)
            releaseConstantPages (record.data, (size_t) record.size);
}

bool createStartupFiles()
{
    const auto foldersMade = createDataFolders();
    const auto tarqaDemosMade = createDemoBanks (g_tarqaFolders, BankFileKind::tarqaSingle, "demo.tarqa",
                                                 BankFileKind::tarqaMulti, "demo.tarqamulti");
    createDemoBanks (g_mordaFolders, BankFileKind::mordaSingle, "demo.Mordatrone",
                     BankFileKind::mordaMulti, "demo.Mordatronemulti");
    installFactoryFiles();

    return foldersMade && tarqaDemosMade;
}
