/*
 * Tests selectInstrumentPorts and enumerateCdcPorts over FakeSysfs trees and a replaceable port
 * source. Ports match on the vid, and on product ids that depend on a mode argument, ignoring the
 * case of hex digits. Matching units are numbered in port-name order, and that number is part of
 * their display name. enumerateCdcPorts reads the source set by setCdcPortSource, or else the
 * system trees, whose roots ORVEK_SYSFS_ROOT and ORVEK_DEV_ROOT can move.
 */
#include "platform/InstrumentPorts.h"
#include "platform/DeviceWatcher.h"
#include "platform/SysfsCdcPortSource.h"
#include "platform/SysfsPollingDeviceWatcher.h"

#include "fakes/FakeCdcPortSource.h"
#include "fakes/FakeSysfs.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// Collects one string field of each port through a member pointer, in port order.
std::vector<std::string> namesOf (const std::vector<CdcPortInfo>& ports, std::string CdcPortInfo::* field)
{
    std::vector<std::string> names;

    for (const auto& port : ports)
        names.push_back (port.*field);

    return names;
}

// mode selects which product ids count; matches says whether the single port should be found.
struct MatchCase { const char* vid; const char* pid; int mode; bool matches; };

class InstrumentPortMatching : public ::testing::TestWithParam<MatchCase> {};
}

TEST_P (InstrumentPortMatching, FollowsVendorAndTheModesProductIds)
{
    FakeSysfs sysfs;
    sysfs.addUsbTty ("ttyACM0", GetParam().vid, GetParam().pid, "1-1");

    const auto found = selectInstrumentPorts (SysfsCdcPortSource (sysfs.path()).listUsbSerialPorts(), GetParam().mode);

    ASSERT_EQ (found.size(), GetParam().matches ? 1u : 0u);

    if (GetParam().matches)
    {
        EXPECT_EQ (found[0].portName, "/dev/ttyACM0");
        EXPECT_EQ (found[0].displayName, "MORDATRONE MRD27-1");
        EXPECT_EQ (found[0].vid, GetParam().vid);
        EXPECT_EQ (found[0].pid, GetParam().pid);
    }
}

// From these cases: 5023 and 5123 match in mode 0, 8f62 matches in mode 1 only, hex case is
// ignored, mode 7 still matches 5023, and -1 rejects 8f62.
INSTANTIATE_TEST_SUITE_P (Ids, InstrumentPortMatching, ::testing::Values (
    MatchCase { "0a67", "5023", 0, true },   MatchCase { "0a67", "5123", 0, true },
    MatchCase { "0a67", "8f62", 0, false },  MatchCase { "0a67", "8f62", 1, true },
    MatchCase { "0a67", "5023", 1, false },  MatchCase { "0A67", "5023", 0, true },
    MatchCase { "0a67", "8F62", 1, true },   MatchCase { "0a68", "5023", 0, false },
    MatchCase { "0a67", "5024", 0, false },  MatchCase { "0a67", "5023", 7, true },
    MatchCase { "0a67", "8f62", -1, false }));

TEST (CdcPortEnumeration, NumbersTwoUnitsInNameOrderAndLeavesOtherDevicesOut)
{
    FakeSysfs sysfs;
    sysfs.addUsbTty ("ttyACM10", "0a67", "5123", "1-3");
    // The empty last argument leaves this port without a product string, so its friendly name
    // falls back to the generic one checked below.
    sysfs.addUsbTty ("ttyACM2", "0a67", "5023", "1-1", "");
    sysfs.addUsbTty ("ttyACM5", "2341", "0043", "1-2", "Arduino Uno");
    sysfs.addOtherTty ("ttyS0", "platform/serial8250");
    sysfs.addOtherTty ("tty0", "virtual");

    const SysfsCdcPortSource source (sysfs.path(), "/dev");
    const auto all = source.listUsbSerialPorts();
    // Ports sort by name with numbers compared as numbers (ttyACM2, ttyACM5, ttyACM10); the ttys
    // with no USB device are left out.
    EXPECT_EQ (namesOf (all, &CdcPortInfo::portName),
               (std::vector<std::string> { "/dev/ttyACM2", "/dev/ttyACM5", "/dev/ttyACM10" }));
    EXPECT_EQ (namesOf (all, &CdcPortInfo::friendlyName),
               (std::vector<std::string> { "USB serial port (ttyACM2)", "Arduino Uno (ttyACM5)", "MORDATRONE (ttyACM10)" }));

    const auto units = selectInstrumentPorts (all, 0);
    EXPECT_EQ (namesOf (units, &CdcPortInfo::portName), (std::vector<std::string> { "/dev/ttyACM2", "/dev/ttyACM10" }));
    // Numbering follows that order, so ttyACM2 is unit 1 and ttyACM10 unit 2.
    EXPECT_EQ (namesOf (units, &CdcPortInfo::displayName),
               (std::vector<std::string> { "MORDATRONE MRD27-1", "MORDATRONE MRD27-2" }));
    EXPECT_TRUE (selectInstrumentPorts (all, 1).empty());
}

TEST (CdcPortEnumeration, GoesThroughAReplacedSource)
{
    auto fake = std::make_shared<FakeCdcPortSource>();
    fake->setPorts ({ FakeCdcPortSource::port ("/dev/pts/7"), FakeCdcPortSource::port ("/dev/pts/8", "0a67", "8f62") });
    // The source is reset to nullptr before any assert, so a failing check cannot leave the
    // replaced source in place for later tests.
    setCdcPortSource (fake);

    const auto normal = enumerateCdcPorts (0);
    const auto update = enumerateCdcPorts (1);
    setCdcPortSource (nullptr);

    ASSERT_EQ (normal.size(), 1u);
    EXPECT_EQ (normal[0].portName, "/dev/pts/7");
    ASSERT_EQ (update.size(), 1u);
    EXPECT_EQ (update[0].displayName, "MORDATRONE MRD27-1");
}

TEST (SystemRoots, MovedRootsFindAUnitBehindAPseudoTerminalAndWatchTheMovedTree)
{
    FakeSysfs tree;
    // The sixth argument ties this unit's tty to pts/7, so its port is found under the dev root as
    // pts/7.
    tree.addUsbTty ("ttyACM0", "0a67", "5023", "1-1", "MORDATRONE", "pts/7");
    tree.addUsbTty ("ttyACM1", "2341", "0043", "1-2", "Arduino Uno");

    {
        ScopedEnvironment sysfs ("ORVEK_SYSFS_ROOT", tree.path().c_str());
        // With ORVEK_DEV_ROOT unset, ports are named under /dev.
        ScopedEnvironment dev ("ORVEK_DEV_ROOT", nullptr);

        const auto units = enumerateCdcPorts (0);
        ASSERT_EQ (units.size(), 1u);
        EXPECT_EQ (units[0].portName, "/dev/pts/7");
        EXPECT_EQ (units[0].displayName, "MORDATRONE MRD27-1");

        // udev hears only the real devices: the moved tree is looked at instead.
        EXPECT_NE (dynamic_cast<SysfsPollingDeviceWatcher*> (createDeviceWatcher().get()), nullptr);

        // Moving the dev root changes only the prefix of the port path.
        ScopedEnvironment movedDev ("ORVEK_DEV_ROOT", "/tmp/units");
        EXPECT_EQ (enumerateCdcPorts (0).at (0).portName, "/tmp/units/pts/7");
    }

    // Unset again, the system's own tree is read: it has no such unit.
    for (const auto& port : enumerateCdcPorts (0))
        EXPECT_NE (port.portName, "/dev/pts/7");
}
