/*
 * Checks that the sysfs port source lists nothing when its root is missing or holds no USB tty,
 * and that CdcPortInfo::sameDevice compares only the port name, vid and pid.
 */
#include "platform/CdcPortSource.h"
#include "platform/SysfsCdcPortSource.h"

#include "fakes/FakeSysfs.h"

#include <gtest/gtest.h>

TEST (CdcPortEnumeration, MissingOrEmptySysfsGivesNoPorts)
{
    EXPECT_TRUE (SysfsCdcPortSource ("/nonexistent-sysfs").listUsbSerialPorts().empty());

    FakeSysfs sysfs;
    sysfs.addUsbTty ("ttyACM0", "0a67", "5023", "1-1");
    sysfs.removeTty ("ttyACM0");
    EXPECT_TRUE (SysfsCdcPortSource (sysfs.path()).listUsbSerialPorts().empty());
}

TEST (CdcPortInfo, SameDeviceComparesPortAndIdsOnly)
{
    const CdcPortInfo port { "/dev/ttyACM0", "MORDATRONE (ttyACM0)", "0a67", "5023", "MORDATRONE MRD27-1" };

    auto renumbered = port;
    renumbered.displayName = "MORDATRONE MRD27-2";
    renumbered.friendlyName = "other";
    EXPECT_TRUE (port.sameDevice (renumbered));

    // Changing each compared field in turn through a member pointer must break the match.
    for (auto field : { &CdcPortInfo::portName, &CdcPortInfo::vid, &CdcPortInfo::pid })
    {
        auto other = port;
        other.*field += "x";
        EXPECT_FALSE (port.sameDevice (other));
    }
}
