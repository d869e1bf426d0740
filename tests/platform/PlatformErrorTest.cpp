#include "platform/PlatformError.h"

#include <gtest/gtest.h>
#include <cerrno>

// A refused open tells the user what grants the device: the serial ports
// belong to dialout, the update mode's USB device to plugdev, as the udev rule sets them.
TEST (PlatformError, ARefusedOpenSaysWhatWouldLetTheUserIn)
{
    struct Case
    {
        int osError;
        const char* noun;
        PlatformErrorCode code;
        const char* userText;
    };
    const Case cases[] = {
        { EACCES, "port", PlatformErrorCode::noPermission,
          "You may not use the instrument's port: install the udev rule, join the dialout group and log in again (see the README)." },
        { EPERM, "USB device", PlatformErrorCode::noPermission,
          "You may not use the instrument's USB device: install the udev rule, join the plugdev group and log in again (see the README)." },
        { EBUSY, "port", PlatformErrorCode::busy, "The instrument's port is in use by another program." },
        { EWOULDBLOCK, "port", PlatformErrorCode::busy, "The instrument's port is in use by another program." },
    };

    for (const auto& c : cases)
    {
        const auto error = platformErrorFromOs (c.osError, c.noun, "open", "/dev/ttyACM0");
        EXPECT_EQ (error.code, c.code) << c.osError;
        EXPECT_EQ (error.userText, c.userText) << c.osError;
        EXPECT_NE (error.detail.find ("/dev/ttyACM0"), std::string::npos) << "the log names the node";
    }
}
