#pragma once

#include "banks/files/AtomicFile.h"
#include "banks/files/BankFileCheck.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/CheckedZip.h"
#include "banks/files/MordaBankImage.h"
#include "banks/state/LinePolicy.h"
#include "banks/files/ZipHelpers.h"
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
        const auto limit = isMulti ? MordaBankFormat::maxMultiBankBytes : MordaBankFormat::maxSingleBankBytes;

        // Sized once from the file's length: growing the block step by step copied it a dozen times.
        if (in.getTotalLength() > limit || ! readStreamLimited (in, bytes, limit, in.getTotalLength()))
        {
            bank.setDamageText (BankFileCheck::problemText (path, BankFileCheck::tooLargeProblem (limit)));
            return -1;
        }

        const auto problem = BankFileCheck::mordaBankProblem (bytes.getData(), bytes.getSize(), isMulti);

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
        else if (found == BankFileResult::tooLarge)
            bank.setDamageText (BankFileCheck::problemText (path, BankFileCheck::tooLargeProblem (BankFileLimits::maxBankFileBytes)));
        else if (found == BankFileResult::notZip)
            bank.setDamageText (BankFileCheck::problemText (path, BankFileCheck::notZipProblem()));
        else if (found == BankFileResult::empty)
            bank.setDamageText (BankFileCheck::problemText (path, BankFileCheck::emptyProblem()));

        if (found != 0)
            return found > 0 ? 0 : -1;

        bank.factoryFlag = isFactoryFile ? 1 : 0;

        // Without a directory record the file is cut short: JUCE's reader would
        // find no entries, but only after a search that costs far more than
        // reading the file. The readers take at most what a bank can hold.
        CheckedZip archive (bytes.getData(), bytes.getSize(),
                            isMulti ? BankFileLimits::tarqaMultiBankBytes : BankFileLimits::tarqaSingleBankBytes);

        if (archive.getZip() == nullptr)
        {
            bank.setDamageText (BankFileCheck::problemText (path, BankFileCheck::cutShortProblem()));
            return -1;
        }

        auto& zip = *archive.getZip();

        if (archive.isDamaged())
        {
            bank.setDamageText (archive.damageText (path));
            return -1;
        }

        const auto problem = BankFileCheck::tarqaArchiveProblem (zip, isMulti);

        if (problem.isNotEmpty())
        {
            bank.setDamageText (BankFileCheck::problemText (path, problem));
            return -1;
        }

        // Each entry the bank takes is checked as it is read; a damaged one
        // refuses the whole file (load then empties the bank again).
        bank.readZipEntries (zip, {}, &archive);

        if (archive.isDamaged())
        {
            bank.setDamageText (archive.damageText (path));
            return -1;
        }

        return 0;
    }

    template <class Bank>
    bool writeRecordFile (Bank& bank, const juce::String& path)
    {
        juce::MemoryOutputStream out;
        const auto written = bank.writeMordaBank (out);

        if (written == mordaBankTooLarge)
            bank.setSaveProblem (BankFileCheck::tooLargeToSaveText (path, bank.getBankInfo().type == BankInfo::multiFile));

        return written == 0 && replaceFileAtomically (bankFileAt (path), out.getData(), out.getDataSize());
    }

    template <class Bank>
    bool writeZipArchive (Bank& bank, const juce::String& path)
    {
        juce::ZipFile::Builder builder;
        bank.addZipEntries (builder, {});
        return writeZipFile (path, builder);
    }

    /** Reads the file at path into an emptied bank: 0 when read (a missing
        Tarqatrone file is a new, empty bank), -1 when refused. Entries the
        readers skip (foreign names, slots out of range, entries too long)
        are left out and the rest is read. A file that is damaged (cut short,
        an entry that is read failing its checksum, a record of a slot that
        is read lying outside the file) or of another kind (a backup, or a
        bank of the other kind, with no entry of this kind at all) is refused
        with a damage text that says what is wrong, so no partial bank of it
        is ever edited. */
    template <class Bank>
    int read (Bank& bank, const juce::String& path)
    {
        bank.setDamageText ({});
        const bool isMulti = bank.getBankInfo().type == BankInfo::multiFile;

        using Reader = int (*) (Bank&, const juce::String&, bool);
        constexpr Reader byForm[2] { &readZipArchive<Bank>, &readRecordFile<Bank> };
        return byForm[static_cast<int> (LinePolicy::current().bankFileForm())] (bank, path, isMulti);
    }

    /** load of both bank kinds: empties the bank (empty), sets its path and
        reads the file there; a refused file leaves nothing of it in the bank. */
    template <class Bank, class Empty>
    int load (Bank& bank, const juce::String& path, Empty&& empty)
    {
        empty();
        bank.path = path;
        const auto result = read (bank, path);

        if (result != 0)
            empty();

        return result;
    }

    /** Replaces the file at path with the bank, atomically; true when written. */
    template <class Bank>
    bool write (Bank& bank, const juce::String& path)
    {
        bank.setSaveProblem ({});

        if (path.isEmpty())
            return false;

        using Writer = bool (*) (Bank&, const juce::String&);
        constexpr Writer byForm[2] { &writeZipArchive<Bank>, &writeRecordFile<Bank> };
        return byForm[static_cast<int> (LinePolicy::current().bankFileForm())] (bank, path);
    }
}
