#include "platform/InstrumentPorts.h"
#include "platform/DeviceWatcher.h"
#include "platform/SysfsPollingDeviceWatcher.h"
#include "platform/SystemRoots.h"

#include "fakes/FakeSysfs.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{
/** Sets (or, with nullptr, unsets) an environment variable for one test. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const char* value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};
}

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

TEST (SystemRoots, MovedRootsFindAUnitBehindAPseudoTerminalAndWatchTheMovedTree)
{
    FakeSysfs tree;
    tree.addUsbTty ("ttyACM0", "0a67", "5023", "1-1", "MORDATRONE", "pts/7");
    tree.addUsbTty ("ttyACM1", "2341", "0043", "1-2", "Arduino Uno");

    {
        ScopedEnvironment sysfs ("ORVEK_SYSFS_ROOT", tree.path().c_str());
        ScopedEnvironment dev ("ORVEK_DEV_ROOT", nullptr);

        const auto units = enumerateCdcPorts (0);
        ASSERT_EQ (units.size(), 1u);
        EXPECT_EQ (units[0].portName, "/dev/pts/7");
        EXPECT_EQ (units[0].displayName, "MORDATRONE MRD27-1");

        // udev hears only the real devices: the moved tree is looked at instead.
        EXPECT_NE (dynamic_cast<SysfsPollingDeviceWatcher*> (createDeviceWatcher().get()), nullptr);

        ScopedEnvironment movedDev ("ORVEK_DEV_ROOT", "/tmp/units");
        EXPECT_EQ (enumerateCdcPorts (0).at (0).portName, "/tmp/units/pts/7");
    }

    // Unset again, the system's own tree is read: it has no such unit.
    for (const auto& port : enumerateCdcPorts (0))
        EXPECT_NE (port.portName, "/dev/pts/7");
}
