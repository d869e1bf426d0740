/*
 * Checks that a LockedNewFile keeps its file locked while the object lives: a second LockedNewFile
 * on the same path and removeFileUnlessLocked both fail until the writer's scope ends.
 */
#include "platform/LockedNewFile.h"

#include "tests/support/FifoWatchdog.h"

#include <gtest/gtest.h>

TEST (LockedNewFile, IsCreatedOnlyNewAndRemovableOnlyOnceItsWriterIsGone)
{
    const auto folder = juce::File::createTempFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile (".bank_temp1.tarqa");
    const auto fifo = folder.getChildFile (".bank_temp2.tarqa");
    ASSERT_TRUE (makeFifo (fifo));

    {
        LockedNewFile writer (file);
        ASSERT_TRUE (writer.isLocked());
        EXPECT_TRUE (file.existsAsFile());
        // The path already exists, so a second writer is refused rather than sharing the file.
        EXPECT_FALSE (LockedNewFile (file).isLocked());
        EXPECT_FALSE (removeFileUnlessLocked (file));
    }

    // The writer's scope has ended, which releases its lock and lets the file be removed.
    EXPECT_TRUE (removeFileUnlessLocked (file));
    EXPECT_FALSE (file.exists());

    // Only a writer's regular file is ever removed.
    EXPECT_FALSE (removeFileUnlessLocked (fifo));
    EXPECT_TRUE (isFifo (fifo));
    EXPECT_FALSE (removeFileUnlessLocked (folder));
    folder.deleteRecursively();
}
