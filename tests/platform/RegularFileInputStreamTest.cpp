/*
 * Tests RegularFileInputStream on a plain file, a missing path, a directory and a FIFO. The first
 * test checks the length, a short read at the tail and a full read after seeking back. The second
 * checks that failedToOpen and isNotRegularFile together tell a missing path apart from one that
 * exists but is no regular file.
 */
#include "platform/RegularFileInputStream.h"

#include "tests/support/FifoWatchdog.h"

#include <gtest/gtest.h>

namespace
{
    // Each test's temporary directory is deleted with its contents when Folder goes out of scope,
    // even after a failed ASSERT ends the test early.
    struct Folder
    {
        Folder() : folder (juce::File::createTempFile ("regular"))  { folder.createDirectory(); }
        ~Folder()                                                  { folder.deleteRecursively(); }
        juce::File folder;
    };
}

TEST (RegularFileInputStream, ReadsAndSeeksLikeAFileStream)
{
    Folder temp;
    const auto file = temp.folder.getChildFile ("bank.bin");
    juce::MemoryBlock bytes (200000);

    // Bytes repeat the digits every 10 positions, so the tail read from 199990, a multiple of 10,
    // must give "0123456789".
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) ('0' + i % 10);

    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    RegularFileInputStream in (file);
    ASSERT_FALSE (in.failedToOpen());
    EXPECT_FALSE (in.isNotRegularFile());
    EXPECT_EQ (in.getTotalLength(), 200000);

    // A zip reader seeks to the end and back; reads deliver all that is asked for.
    ASSERT_TRUE (in.setPosition (199990));
    char tail[16] = {};
    // Only 200000 - 199990 = 10 bytes remain, so asking for 16 returns 10.
    EXPECT_EQ (in.read (tail, 16), 10);
    EXPECT_EQ (juce::String (tail, 10), "0123456789");
    EXPECT_TRUE (in.isExhausted());

    ASSERT_TRUE (in.setPosition (0));
    juce::MemoryBlock all;
    EXPECT_EQ (in.readIntoMemoryBlock (all), 200000u);
    EXPECT_EQ (all, bytes);
    EXPECT_FALSE (in.setPosition (-1));
}

TEST (RegularFileInputStream, OnlyRegularFilesAreOpened)
{
    Folder temp;
    const auto missing = temp.folder.getChildFile ("missing");
    const auto fifo = temp.folder.getChildFile ("pipe");
    ASSERT_TRUE (makeFifo (fifo));

    RegularFileInputStream none (missing);
    EXPECT_TRUE (none.failedToOpen());
    // A missing path fails to open but is not flagged as non-regular.
    EXPECT_FALSE (none.isNotRegularFile());

    RegularFileInputStream folder (temp.folder);
    EXPECT_TRUE (folder.failedToOpen());
    EXPECT_TRUE (folder.isNotRegularFile());

    // The watchdog is armed before the stream touches the FIFO and finished after the read.
    // fired() reporting true is taken as the open having blocked.
    FifoWatchdog watchdog (fifo);
    RegularFileInputStream pipe (fifo);
    char byte = 0;
    EXPECT_EQ (pipe.read (&byte, 1), 0);
    watchdog.finish();
    EXPECT_FALSE (watchdog.fired()) << "opening the FIFO blocked";
    EXPECT_TRUE (pipe.failedToOpen());
    EXPECT_TRUE (pipe.isNotRegularFile());
    EXPECT_EQ (pipe.getTotalLength(), 0);
}
