/*
 * Checks that each bank writer in writers() replaces its target through a temporary file. The
 * tests also check what is left behind. On success the target holds new bytes and its folder holds
 * nothing else. On a failed write the old file stays as it was: this covers the file size limit, a
 * folder in the target's place and a read-only target. Further tests cover following links,
 * keeping permissions, removing temporaries that interrupted saves left, and saves that are killed
 * or run at once from two processes, each made with fork.
 */
#include "BankFileTestSupport.h"

#include "banks/export/XlsxWorkbook.h"
#include "banks/files/AtomicFile.h"
#include "banks/files/ZipHelpers.h"
#include "platform/LockedNewFile.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace banktest;

namespace
{
    /** Makes every write beyond limitBytes of a file fail, as a full disk does.
        Works for root too, unlike a read-only folder. */
    struct ScopedFileSizeLimit
    {
        // Passing the limit raises SIGXFSZ, whose default action ends the process, so the signal
        // is ignored and the write fails with an error instead. Only the soft limit changes; the
        // hard limit stays, so the destructor can put the old soft limit back.
        explicit ScopedFileSizeLimit (rlim_t limitBytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limit = previous;
            limit.rlim_cur = limitBytes;
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        // The limit is lifted before the old handler returns, so no write can pass the limit while
        // the default action is in force.
        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        // Saved by the constructor, together with the handler below, for the destructor to
        // restore.
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // Lists one level with no filter on hidden names, so dot-prefixed temporaries show up. The
    // sort ignores nothing, case included, so the result can be compared with a sorted expected
    // array whatever order the directory gives.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    /** A bank big enough that writing it crosses the file size limit. */
    void fillBothLines (TarqaDat& bank)
    {
        // Fills slots 0 to 39 of both lines, so the data is large whichever line a writer saves.
        // The 4096-byte limit in FailedWriteKeepsTheOldFile relies on that.
        for (int s = 0; s < 40; ++s)
        {
            const auto tarqa = tarqaPatch (s, "Big");
            const auto morda = mordaPatch (s);
            bank.setTarqaPatchData (s, tarqa.data(), (int) tarqa.size());
            bank.setMordaPatchData (s, morda.data(), (int) morda.size());
        }
    }

    // Pairs a label for SCOPED_TRACE with a write that returns true only on success.
    struct Writer
    {
        const char* name;
        std::function<bool (const juce::File&)> write;
    };

    // Each lambda builds its bank inside the call, so the work happens in the scope of whatever
    // the test has set around write(), such as the file size limit.
    std::vector<Writer> writers()
    {
        return {
            { "writeZipFile", [] (const juce::File& target)
              {
                  juce::ZipFile::Builder builder;
                  auto bank = std::make_unique<TarqaDat>();
                  fillBothLines (*bank);
                  bank->addZipEntries (builder, {});
                  return writeZipFile (target.getFullPathName(), builder);
              } },
            { "Tarqatrone single", [] (const juce::File& target)
              {
                  LineScope line (false);
                  auto bank = std::make_unique<TarqaDat>();
                  fillBothLines (*bank);
                  return bank->saveToFile (target.getFullPathName());
              } },
            { "Mordatrone single", [] (const juce::File& target)
              {
                  LineScope line (true);
                  auto bank = std::make_unique<TarqaDat>();
                  fillBothLines (*bank);
                  return bank->saveToFile (target.getFullPathName());
              } },
            { "Tarqatrone multi", [] (const juce::File& target)
              {
                  LineScope line (false);
                  auto bank = std::make_unique<MultiTarqaDat>();
                  fillBothLines (bank->upperPart);
                  return bank->saveToFile (target.getFullPathName());
              } },
            { "Mordatrone multi", [] (const juce::File& target)
              {
                  LineScope line (true);
                  auto bank = std::make_unique<MultiTarqaDat>();
                  fillBothLines (bank->upperPart);
                  fillBothLines (bank->lowerPart);

                  // The multi bank of this line also gets a 256-byte multi record for each of
                  // slots 0 to 39.
                  for (int s = 0; s < 40; ++s)
                  {
                      const auto record = mordaPatch (s, 256);
                      bank->setMordaMultiData (s, record.data(), 256);
                  }

                  return bank->saveToFile (target.getFullPathName());
              } },
            { "spreadsheet workbook", [] (const juce::File& target)
              {
                  // Writes "Patch 0" to "Patch 127" into column 1 of a single sheet before saving
                  // to the target.
                  XlsxWorkbook book (target);
                  book.addSheet ("Bank Info");

                  for (int row = 0; row < 128; ++row)
                      book.writeText (row, 1, "Patch " + juce::String (row), -1);

                  return book.save();
              } },
        };
    }
}

// The target starts as "old content". A success must change that content and leave no temporary
// beside it.
TEST (BankFileReplacement, WritersReplaceTheOldFileAndLeaveNothingElse)
{
    for (auto& writer : writers())
    {
        SCOPED_TRACE (writer.name);
        TempFolder temp;
        const auto target = temp / "bank";
        target.replaceWithText ("old content");

        ASSERT_TRUE (writer.write (target));
        EXPECT_NE (target.loadFileAsString(), "old content");
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "bank" }));   // hidden temporary files included
    }
}

TEST (BankFileReplacement, FailedWriteKeepsTheOldFile)
{
    for (auto& writer : writers())
    {
        SCOPED_TRACE (writer.name);
        TempFolder temp;
        const auto target = temp / "bank";
        target.replaceWithText ("old content");

        {
            // The limit counts for every file the process writes, the temporary included. It ends
            // with the block, so the checks below read without it.
            ScopedFileSizeLimit limit (4096);
            EXPECT_FALSE (writer.write (target));
        }

        // A failed save must neither touch the target nor leave its partial temporary behind.
        EXPECT_EQ (target.loadFileAsString(), "old content");
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "bank" }));
    }
}

TEST (BankFileReplacement, TargetThatCannotBeReplacedIsLeftAlone)
{
    for (auto& writer : writers())
    {
        SCOPED_TRACE (writer.name);
        TempFolder temp;

        // A folder with content where the file should go.
        const auto folderTarget = temp / "bank";
        // create() on the child also makes the folder "bank", so the target path names a folder
        // with a file in it. Writers must refuse and leave the folder's contents alone.
        folderTarget.getChildFile ("inside").create();
        EXPECT_FALSE (writer.write (folderTarget));
        EXPECT_TRUE (folderTarget.getChildFile ("inside").existsAsFile());
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "bank" }));
    }
}

TEST (BankFileReplacement, ZipFileCreatesMissingFoldersButNotThroughAFile)
{
    TempFolder temp;
    juce::ZipFile::Builder builder;
    addZipTextEntry (builder, {}, "list.xml", "<list/>");

    const auto nested = temp.folder.getChildFile ("Patch/User/new.tarqa");
    // The folders "Patch" and "User" do not exist yet; writeZipFile must create them.
    EXPECT_TRUE (writeZipFile (nested.getFullPathName(), builder));
    EXPECT_TRUE (nested.existsAsFile());

    // A file sits where a folder is needed: nothing can be written.
    const auto blocker = temp / "blocker";
    blocker.replaceWithText ("a file");
    juce::ZipFile::Builder second;
    addZipTextEntry (second, {}, "list.xml", "<list/>");
    // "blocker" is a regular file, so "blocker/sub" cannot be made. The write fails and the file
    // keeps its text.
    EXPECT_FALSE (writeZipFile (blocker.getChildFile ("sub/x.tarqa").getFullPathName(), second));
    EXPECT_EQ (blocker.loadFileAsString(), "a file");

    juce::ZipFile::Builder third;
    // An empty path fails, even with an empty builder.
    EXPECT_FALSE (writeZipFile ({}, third));
}

TEST (BankFileReplacement, AtomicReplacementNeedsAnExistingFolder)
{
    TempFolder temp;
    const Bytes bytes { 1, 2, 3 };
    // Unlike writeZipFile, replaceFileAtomically creates no folders: it fails and "missing" must
    // still not exist afterwards.
    EXPECT_FALSE (replaceFileAtomically (temp.folder.getChildFile ("missing/x"), bytes.data(), bytes.size()));
    EXPECT_FALSE (temp.folder.getChildFile ("missing").exists());
    EXPECT_FALSE (replaceFileAtomically ({}, bytes.data(), bytes.size()));

    const auto target = temp / "x";
    EXPECT_TRUE (replaceFileAtomically (target, bytes.data(), bytes.size()));
    EXPECT_EQ (fileBytes (target), bytes);
    // A null pointer with size 0 is accepted and leaves an empty file.
    EXPECT_TRUE (replaceFileAtomically (target, nullptr, 0));
    EXPECT_EQ (target.getSize(), 0);
}

namespace
{
    // stat follows links, so a link yields its target's mode. Masking with 0777 keeps only the
    // permission bits and drops the file type.
    mode_t modeOf (const juce::File& file)
    {
        struct stat info {};
        ::stat (file.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 0777;
    }
}

// The chain is chain, then link, then store/real.bank. A write through chain must resolve the
// whole chain and replace real.bank's content. Neither link may be swapped for a regular file, and
// nothing extra may be left in real.bank's folder.
TEST (BankFileReplacement, LinkedBankReplacesTheLinkedFileAndStaysALink)
{
    for (auto& writer : writers())
    {
        SCOPED_TRACE (writer.name);
        TempFolder temp;
        const auto real = temp.folder.getChildFile ("store/real.bank");
        ASSERT_TRUE (real.getParentDirectory().createDirectory());
        ASSERT_TRUE (real.replaceWithText ("old content"));
        const auto link = temp / "link.bank";
        ASSERT_TRUE (real.createSymbolicLink (link, true));
        const auto chain = temp / "chain.bank";   // a link to the link
        ASSERT_TRUE (link.createSymbolicLink (chain, true));

        ASSERT_TRUE (writer.write (chain));
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (chain.isSymbolicLink());
        EXPECT_NE (real.loadFileAsString(), "old content");
        EXPECT_EQ (namesIn (real.getParentDirectory()), juce::StringArray ({ "real.bank" }));
    }
}

TEST (BankFileReplacement, FileKeepsItsPermissions)
{
    for (auto& writer : writers())
    {
        // The replacement must keep the old file's mode exactly. The trace label shows the mode in
        // hex: 0600 is 384, printed "180"; 0640 prints "1a0"; 0664 prints "1b4".
        for (mode_t mode : { (mode_t) 0600, (mode_t) 0640, (mode_t) 0664 })
        {
            SCOPED_TRACE (juce::String (writer.name) + " " + juce::String::toHexString ((int) mode));
            TempFolder temp;
            const auto target = temp / "bank";
            ASSERT_TRUE (target.replaceWithText ("old content"));
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);

            ASSERT_TRUE (writer.write (target));
            EXPECT_NE (target.loadFileAsString(), "old content");
            EXPECT_EQ (modeOf (target), mode);
        }
    }
}

TEST (BankFileReplacement, ReadOnlyFileIsRefusedAndLeftAlone)
{
    for (auto& writer : writers())
    {
        SCOPED_TRACE (writer.name);
        TempFolder temp;
        const auto target = temp / "bank";
        ASSERT_TRUE (target.replaceWithText ("old content"));
        // Mode 0444 gives no write bit to anyone, so isReadOnlyFile must report it before any
        // writer runs.
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);
        EXPECT_TRUE (isReadOnlyFile (target));

        // Through a link too: the linked file is what counts.
        const auto link = temp / "link";
        ASSERT_TRUE (target.createSymbolicLink (link, true));

        // Both writes must fail. The file must keep its text and its mode 0444, and "link" must
        // remain beside it.
        EXPECT_FALSE (writer.write (target));
        EXPECT_FALSE (writer.write (link));
        EXPECT_EQ (target.loadFileAsString(), "old content");
        EXPECT_EQ (modeOf (target), (mode_t) 0444);
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "bank", "link" }));
    }
}

TEST (BankFileReplacement, StaleTemporaryFilesOfTheBankAreRemoved)
{
    TempFolder temp;
    const auto target = temp / "Bank 1.tarqa";
    ASSERT_TRUE (target.replaceWithText ("old content"));

    // What interrupted saves of this bank leave behind, and what must stay:
    // our temporary files of other files, names only like ours, and the
    // framework's temporary files (".<name>_temp<hex><extension>"), which
    // other writers use without a lock.
    const juce::StringArray stale { ".Bank 1.tarqa.orvek-4242-1a2b3c4d.tmp", ".Bank 1.tarqa.orvek-1-ffffffff.tmp" };
    // Each entry differs from the two stale names in one way. The ways are: 7 hex digits, "x1" or
    // an empty pid, uppercase hex, another bank or extension, no leading dot, a trailing "~", the
    // framework's "_temp" form, or a plain second bank.
    const juce::StringArray others { ".Bank 1.tarqa.orvek-4242-1a2b3c4.tmp", ".Bank 1.tarqa.orvek-x1-1a2b3c4d.tmp",
                                     ".Bank 1.tarqa.orvek--1a2b3c4d.tmp", ".Bank 1.tarqa.orvek-4242-1A2B3C4D.tmp",
                                     ".Bank 2.tarqa.orvek-4242-1a2b3c4d.tmp", ".Bank 1.tarqamulti.orvek-4242-1a2b3c4d.tmp",
                                     "Bank 1.tarqa.orvek-4242-1a2b3c4d.tmp", ".Bank 1.tarqa.orvek-4242-1a2b3c4d.tmp~",
                                     ".Bank 1_temp1a2b3c.tarqa", ".Bank 1_tempffffffff.tarqa", "Bank 2.tarqa" };

    for (const auto& name : stale)
        ASSERT_TRUE (temp.folder.getChildFile (name).replaceWithText ("half"));

    for (const auto& name : others)
        ASSERT_TRUE (temp.folder.getChildFile (name).replaceWithText ("keep"));

    const Bytes bytes { 4, 5, 6 };
    // The save itself does the cleanup: only the two stale names must be gone afterwards.
    ASSERT_TRUE (replaceFileAtomically (target, bytes.data(), bytes.size()));

    auto expected = others;
    expected.add ("Bank 1.tarqa");
    expected.sort (false);
    EXPECT_EQ (namesIn (temp.folder), expected);
    EXPECT_EQ (fileBytes (target), bytes);
}

TEST (BankFileReplacement, TemporaryFileCarriesTheFileNameAndTheProcess)
{
    TempFolder temp;
    const auto target = temp / "Bank 1.tarqa";
    // Constructing the AtomicFile creates its temporary on disk and holds its lock while the
    // object lives.
    AtomicFile file (target);
    ASSERT_TRUE (file.isValid());

    const auto name = file.getTemporaryFile().getFileName();
    // The name is a dot, the full target name, ".orvek-", this process's id and "-", so the
    // cleanup rule in isTemporaryFileOf matches it.
    EXPECT_TRUE (name.startsWith (".Bank 1.tarqa.orvek-" + juce::String ((int) ::getpid()) + "-")) << name;
    EXPECT_TRUE (isTemporaryFileOf (target, name)) << name;
    EXPECT_TRUE (file.getTemporaryFile().existsAsFile());
    EXPECT_FALSE (removeFileUnlessLocked (file.getTemporaryFile())) << "locked while it lives";
}

TEST (BankFileReplacement, KilledSavesLeaveAWholeFileAndTheirTemporariesGoWithTheNextSave)
{
    TempFolder temp;
    const auto target = temp / "killed.Mordatrone";
    // Both sizes are large enough that a kill can land mid-write. With different lengths and
    // bytes, a partial or mixed file matches neither.
    const Bytes first (200000, 'a'), second (300000, 'b');
    ASSERT_TRUE (replaceFileAtomically (target, first.data(), first.size()));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
    // The fixed seed makes the kill delays repeat from run to run.
    juce::Random random (24);

    for (int kill = 0; kill < 60; ++kill)
    {
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // The child never returns: it alternates the two contents until SIGKILL. Each kill can
            // leave a temporary carrying that child's pid.
            for (int i = 0;; ++i)
            {
                const auto& bytes = (i % 2 == 0) ? second : first;
                replaceFileAtomically (target, bytes.data(), bytes.size());
            }
        }

        // A delay of 1 to 8 ms, since nextInt(8) gives 0 to 7.
        juce::Thread::sleep (1 + random.nextInt (8));
        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);

        const auto now = fileBytes (target);
        // After every kill the target must hold one whole version and keep its 0600 mode.
        ASSERT_TRUE (now == first || now == second) << "after kill " << kill;
        ASSERT_EQ (modeOf (target), (mode_t) 0600);
    }

    // This save must remove every temporary the 60 killed children left.
    ASSERT_TRUE (replaceFileAtomically (target, first.data(), first.size()));
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "killed.Mordatrone" }));
}

TEST (BankFileReplacement, TwoProgramsSavingOneBankBothSucceedAndTheFileIsAlwaysWhole)
{
    // Each program's save first clears temporary files that interrupted saves
    // left; the other program's live temporary file must never be one of them.
    LineScope line (true);
    TempFolder temp;
    const auto target = temp / "shared.Mordatrone";
    constexpr int saves = 300;

    auto bankOf = [] (int writer)
    {
        auto bank = std::make_unique<TarqaDat>();

        for (int slot = 0; slot < 16; ++slot)
        {
            const auto patch = mordaPatch (writer * 1000 + slot);
            bank->setMordaPatchData (slot, patch.data(), (int) patch.size());
        }

        return bank;
    };

    // Each bank is saved alone once and its bytes recorded, so the loop below can tell which whole
    // version it reads.
    const auto ours = bankOf (1), theirs = bankOf (2);
    ASSERT_TRUE (theirs->saveToFile (target.getFullPathName()));
    const auto theirBytes = fileBytes (target);
    ASSERT_TRUE (ours->saveToFile (target.getFullPathName()));
    const auto ourBytes = fileBytes (target);

    const auto other = ::fork();
    ASSERT_GE (other, 0);

    if (other == 0)
    {
        int failed = 0;

        for (int i = 0; i < saves; ++i)
            if (! theirs->saveToFile (target.getFullPathName()))
                ++failed;

        ::_exit (juce::jmin (failed, 255));
    }

    int failed = 0, notWhole = 0;

    for (int i = 0; i < saves; ++i)
    {
        if (! ours->saveToFile (target.getFullPathName()))
            ++failed;

        const auto now = fileBytes (target);

        // Reading between saves must always find one whole version, never a mix of the two.
        if (now != ourBytes && now != theirBytes)
            ++notWhole;
    }

    int status = 0;
    ASSERT_EQ (::waitpid (other, &status, 0), other);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "saves that failed in the other program";
    EXPECT_EQ (failed, 0);
    EXPECT_EQ (notWhole, 0);
    // With both processes finished, neither one's temporaries may remain.
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "shared.Mordatrone" }));
}

TEST (BankFileReplacement, CleanupTakesOnlyTemporaryFilesThatNoWriterHolds)
{
    TempFolder temp;
    const auto target = temp / "held.tarqa";
    // Both names have the temporary form for held.tarqa. Only "live" is held by a writer while the
    // save below runs.
    const auto live = temp / ".held.tarqa.orvek-4242-001a2b3c.tmp";
    const auto stale = temp / ".held.tarqa.orvek-4242-004d5e6f.tmp";
    ASSERT_TRUE (stale.replaceWithText ("left by a save that was killed"));

    {
        // A save in progress, as another program's would be.
        LockedNewFile writing (live);
        ASSERT_TRUE (writing.isLocked());
        // A second LockedNewFile for the same name does not get the lock while the first holds it.
        EXPECT_FALSE (LockedNewFile (live).isLocked());    // its name is taken

        const Bytes bytes { 1, 2, 3 };
        // The save removes the unheld stale file and must keep the held one.
        ASSERT_TRUE (replaceFileAtomically (target, bytes.data(), bytes.size()));
        EXPECT_TRUE (live.existsAsFile());
        EXPECT_FALSE (stale.exists());
        EXPECT_FALSE (removeFileUnlessLocked (live));
    }

    // Its writer gone, the file is stale.
    EXPECT_TRUE (removeFileUnlessLocked (live));
    EXPECT_FALSE (live.exists());
}
