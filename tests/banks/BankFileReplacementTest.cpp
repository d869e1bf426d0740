#include "BankFileTestSupport.h"

#include "banks/AtomicFile.h"
#include "banks/ZipHelpers.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace banktest;

namespace
{
    /** Makes every write beyond limitBytes of a file fail, as a full disk does.
        Works for root too, unlike a read-only folder. */
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t limitBytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limit = previous;
            limit.rlim_cur = limitBytes;
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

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
        for (int s = 0; s < 40; ++s)
        {
            const auto tarqa = tarqaPatch (s, "Big");
            const auto morda = mordaPatch (s);
            bank.setTarqaPatchData (s, tarqa.data(), (int) tarqa.size());
            bank.setMordaPatchData (s, morda.data(), (int) morda.size());
        }
    }

    struct Writer
    {
        const char* name;
        std::function<bool (const juce::File&)> write;
    };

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
                  ScopedLine line (false);
                  auto bank = std::make_unique<TarqaDat>();
                  fillBothLines (*bank);
                  return bank->saveToFile (target.getFullPathName());
              } },
            { "Mordatrone single", [] (const juce::File& target)
              {
                  ScopedLine line (true);
                  auto bank = std::make_unique<TarqaDat>();
                  fillBothLines (*bank);
                  return bank->saveToFile (target.getFullPathName());
              } },
            { "Tarqatrone multi", [] (const juce::File& target)
              {
                  ScopedLine line (false);
                  auto bank = std::make_unique<MultiTarqaDat>();
                  fillBothLines (bank->upperPart);
                  return bank->saveToFile (target.getFullPathName());
              } },
            { "Mordatrone multi", [] (const juce::File& target)
              {
                  ScopedLine line (true);
                  auto bank = std::make_unique<MultiTarqaDat>();
                  fillBothLines (bank->upperPart);
                  fillBothLines (bank->lowerPart);

                  for (int s = 0; s < 40; ++s)
                  {
                      const auto record = mordaPatch (s, 256);
                      bank->setMordaMultiData (s, record.data(), 256);
                  }

                  return bank->saveToFile (target.getFullPathName());
              } },
        };
    }
}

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
            ScopedFileSizeLimit limit (4096);
            EXPECT_FALSE (writer.write (target));
        }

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
    EXPECT_TRUE (writeZipFile (nested.getFullPathName(), builder));
    EXPECT_TRUE (nested.existsAsFile());

    // A file sits where a folder is needed: nothing can be written.
    const auto blocker = temp / "blocker";
    blocker.replaceWithText ("a file");
    juce::ZipFile::Builder second;
    addZipTextEntry (second, {}, "list.xml", "<list/>");
    EXPECT_FALSE (writeZipFile (blocker.getChildFile ("sub/x.tarqa").getFullPathName(), second));
    EXPECT_EQ (blocker.loadFileAsString(), "a file");

    juce::ZipFile::Builder third;
    EXPECT_FALSE (writeZipFile ({}, third));
}

TEST (BankFileReplacement, AtomicReplacementNeedsAnExistingFolder)
{
    TempFolder temp;
    const Bytes bytes { 1, 2, 3 };
    EXPECT_FALSE (replaceFileAtomically (temp.folder.getChildFile ("missing/x"), bytes.data(), bytes.size()));
    EXPECT_FALSE (temp.folder.getChildFile ("missing").exists());
    EXPECT_FALSE (replaceFileAtomically ({}, bytes.data(), bytes.size()));

    const auto target = temp / "x";
    EXPECT_TRUE (replaceFileAtomically (target, bytes.data(), bytes.size()));
    EXPECT_EQ (fileBytes (target), bytes);
    EXPECT_TRUE (replaceFileAtomically (target, nullptr, 0));
    EXPECT_EQ (target.getSize(), 0);
}
