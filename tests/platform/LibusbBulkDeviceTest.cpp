#include "platform/LibusbBulkDevice.h"

#include <gtest/gtest.h>

// No instrument is attached where the tests run: this checks the paths that
// need none, and that nothing is left open.
TEST (LibusbBulkDevice, WithoutTheDeviceEveryCallFailsCleanly)
{
    LibusbBulkDevice device;

    if (! device.isAvailable())
        GTEST_SKIP() << "libusb has no USB support here";

    std::uint8_t packet[512] {};
    EXPECT_EQ (device.writeBulk (packet, 512, 100), -1);
    EXPECT_EQ (device.getLastError().code, PlatformErrorCode::notOpen);

    const auto found = device.scan (0x0a67, 0x8e00);

    if (! found.empty())
        GTEST_SKIP() << "an instrument in update mode is attached";

    EXPECT_FALSE (device.open (0));
    EXPECT_EQ (device.getLastError().code, PlatformErrorCode::notFound);
    EXPECT_FALSE (device.isOpen());
    EXPECT_EQ (device.readBulk (packet, 512, 100), -1);
    EXPECT_FALSE (device.getLastError().userText.empty());
}
