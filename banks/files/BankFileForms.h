#pragma once

#include "banks/files/AtomicFile.h"
#include "banks/files/BankFileCheck.h"
#include "banks/files/BankFileSupport.h"
#include "banks/state/LinePolicy.h"
#include "banks/files/ZipHelpers.h"
#include "banks/files/ZipIntegrity.h"
#include "platform/RegularFileInputStream.h"

#include <juce_core/juce_core.h>

/** load and saveToFile of both bank kinds (TarqaDat, MultiTarqaDat), which
    differ only in their entries: the line policy's bank file form picks a
    record file or a zip archive. */
namespace BankFileForms
{
    /** A bank file of the record form into an emptied bank; see read. */
    template <class Bank>
    int readRecordFile (Bank& bank, const juce::String& path, bool isMulti)
    {
        RegularFileInputStream in (bankFileAt (path));

        if (in.isNotRegularFile())
            bank.setDamageText (notRegularFileText (path));

        if (in.failedToOpen())
            return -1;

        juce::MemoryBlock bytes;

        // Sized once from the file's length: growing the block step by step copied it a dozen times.
        if (in.getTotalLength() > BankFileLimits::maxBankFileBytes
             || ! readStreamLimited (in, bytes, BankFileLimits::maxBankFileBytes, in.getTotalLength()))
            return -1;

        const auto problem = BankFileCheck::mordaBankProblem (bytes, isMulti);

        if (problem.isNotEmpty())
        {
            bank.setDamageText (BankFileCheck::problemText (path, problem));
            return -1;
        }

        juce::MemoryInputStream image (bytes, false);
        return bank.readMordaBank (image);
    }

    /** A bank file of the zip form into an emptied bank; see read. */
    template <class Bank>
    int readZipArchive (Bank& bank, const juce::String& path, bool isMulti)
    {
        bank.factoryFlag = 0;
        juce::MemoryBlock bytes;
        bool isFactoryFile = false;
        const auto found = readTarqaBankFile (path, bytes, isFactoryFile);

        if (found == BankFileResult::notRegularFile)
            bank.setDamageText (notRegularFileText (path));

        if (found != 0)
            return found > 0 ? 0 : -1;

        bank.factoryFlag = isFactoryFile ? 1 : 0;

        // Without a directory record the file is cut short: JUCE's reader would
        // find no entries, but only after a search that costs far more than
        // reading the file.
        const auto archive = ZipIntegrity::openInMemory (bytes.getData(), bytes.getSize());

        if (archive == nullptr)
        {
            bank.setDamageText (BankFileCheck::problemText (path, BankFileCheck::cutShortProblem()));
            return -1;
        }

        auto& zip = *archive;

        // A damaged entry refuses the whole file: nothing of it is read.
        juce::MemoryInputStream checkStream (bytes, false);
        juce::String damagedEntry;
        std::vector<juce::MemoryBlock> entries;

        if (! ZipIntegrity::checkEntries (checkStream, zip, damagedEntry, &entries))
        {
            bank.setDamageText (ZipIntegrity::damagedFileText (path, damagedEntry));
            return -1;
        }

        const auto problem = BankFileCheck::tarqaArchiveProblem (bytes, zip, isMulti);

        if (problem.isNotEmpty())
        {
            bank.setDamageText (BankFileCheck::problemText (path, problem));
            return -1;
        }

        // Each entry was inflated once, for its checksum; the bank takes those bytes.
        return bank.readZipEntries (zip, {}, &entries);
    }

    template <class Bank>
    bool writeRecordFile (Bank& bank, const juce::String& path)
    {
        juce::MemoryOutputStream out;
        return bank.writeMordaBank (out) == 0
            && replaceFileAtomically (bankFileAt (path), out.getData(), out.getDataSize());
    }

    template <class Bank>
    bool writeZipArchive (Bank& bank, const juce::String& path)
    {
        juce::ZipFile::Builder builder;
        bank.addZipEntries (builder, {});
        return writeZipFile (path, builder);
    }

    /** Reads the file at path into an emptied bank: 0 when read (a missing
        Tarqatrone file is a new, empty bank), -1 when refused. A file that is
        not one whole bank of the bank's kind is refused with a damage text
        that says what is wrong, so no partial bank of it is ever edited. */
    template <class Bank>
    int read (Bank& bank, const juce::String& path)
    {
        bank.setDamageText ({});
        const bool isMulti = bank.getBankInfo().type == BankInfo::multiFile;

        using Reader = int (*) (Bank&, const juce::String&, bool);
        constexpr Reader byForm[2] { &readZipArchive<Bank>, &readRecordFile<Bank> };
        return byForm[static_cast<int> (LinePolicy::current().bankFileForm())] (bank, path, isMulti);
    }

    /** Replaces the file at path with the bank, atomically; true when written. */
    template <class Bank>
    bool write (Bank& bank, const juce::String& path)
    {
        if (path.isEmpty())
            return false;

        using Writer = bool (*) (Bank&, const juce::String&);
        constexpr Writer byForm[2] { &writeZipArchive<Bank>, &writeRecordFile<Bank> };
        return byForm[static_cast<int> (LinePolicy::current().bankFileForm())] (bank, path);
    }
}
