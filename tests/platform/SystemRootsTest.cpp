/*
 * Checks that SystemRoots falls back to /sys and /dev when ORVEK_SYSFS_ROOT is unset or
 * ORVEK_DEV_ROOT is empty. Otherwise it uses the variables, dropping a trailing slash.
 * ScopedEnvironment holds each setting for its scope.
 */
#include "platform/SystemRoots.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

TEST (SystemRoots, AreTheSystemsUnlessTheEnvironmentMovesThem)
{
    {
        ScopedEnvironment sysfs ("ORVEK_SYSFS_ROOT", nullptr);
        ScopedEnvironment dev ("ORVEK_DEV_ROOT", "");
        EXPECT_EQ (SystemRoots::sysfsRoot(), "/sys");
        EXPECT_EQ (SystemRoots::deviceRoot(), "/dev");
        EXPECT_FALSE (SystemRoots::isSysfsRootMoved());
    }

    ScopedEnvironment sysfs ("ORVEK_SYSFS_ROOT", "/tmp/fake-sys/");
    ScopedEnvironment dev ("ORVEK_DEV_ROOT", "/tmp/fake-dev");
    EXPECT_EQ (SystemRoots::sysfsRoot(), "/tmp/fake-sys");
    EXPECT_EQ (SystemRoots::deviceRoot(), "/tmp/fake-dev");
    EXPECT_TRUE (SystemRoots::isSysfsRootMoved());
}
