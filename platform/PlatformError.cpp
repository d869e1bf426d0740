/*
 * Builds the user-facing PlatformError for each code, naming the device in its sentence, and maps
 * system error numbers onto those codes. platformErrorFromOs picks a code from errno and hands it
 * to makePlatformError together with a detail line of action, path and the system's message;
 * makePlatformError adds the user text.
 */
#include "PlatformError.h"

#include <cerrno>
#include <cstring>

namespace
{
// The serial ports belong to dialout, the update mode's USB device to plugdev (the udev rule's groups).
std::string groupFor (const std::string& deviceNoun)
{
    // Any noun other than "port" gets plugdev.
    return deviceNoun == "port" ? "dialout" : "plugdev";
}
}

PlatformError makePlatformError (PlatformErrorCode code, const std::string& deviceNoun, const std::string& detail)
{
    // With "port" this reads "The instrument's port".
    const auto thing = "The instrument's " + deviceNoun;
    std::string text;

    switch (code)
    {
        // none leaves the user text empty.
        case PlatformErrorCode::none:         break;
        case PlatformErrorCode::notFound:     text = thing + " was not found. Check the USB cable and that the instrument is switched on."; break;
        case PlatformErrorCode::noPermission: text = "You may not use the instrument's " + deviceNoun + ": install the udev rule, join the "
                                                     + groupFor (deviceNoun) + " group and log in again (see the README)."; break;
        case PlatformErrorCode::busy:         text = thing + " is in use by another program."; break;
        case PlatformErrorCode::unsupported:  text = thing + " does not accept the instrument's settings. Check that the right device is connected."; break;
        case PlatformErrorCode::notOpen:      text = thing + " is not open. Connect to the instrument first."; break;
        case PlatformErrorCode::deviceGone:   text = "The instrument was disconnected. Check the USB cable and connect again."; break;
        case PlatformErrorCode::timedOut:     text = "The instrument did not respond in time. Check the connection and try again."; break;
        case PlatformErrorCode::failed:       text = thing + " reported an error. Unplug the instrument, plug it in again and retry."; break;
    }

    return { code, text, detail };
}

PlatformError platformErrorFromOs (int osError, const std::string& deviceNoun, const std::string& action,
                                   const std::string& path)
{
    auto code = PlatformErrorCode::failed;

    switch (osError)
    {
        // A missing node, a node with no device behind it or no such address all read as not
        // found.
        case ENOENT: case ENODEV: case ENXIO:      code = PlatformErrorCode::notFound; break;
        case EACCES: case EPERM:                   code = PlatformErrorCode::noPermission; break;
        // A non-blocking flock that another process holds fails with EWOULDBLOCK, so a taken lock
        // reads as busy.
        case EBUSY:  case EWOULDBLOCK:             code = PlatformErrorCode::busy; break;
        // ENOTTY comes from a terminal ioctl on something that is not a terminal, EINVAL from
        // settings the driver refuses.
        case ENOTTY: case EINVAL:                  code = PlatformErrorCode::unsupported; break;
        case EIO:                                  code = PlatformErrorCode::deviceGone; break;
        case ETIMEDOUT:                            code = PlatformErrorCode::timedOut; break;
        default: break;
    }

    // action "open", path "/dev/ttyACM0" and EACCES give noPermission with the detail "open
    // /dev/ttyACM0: " and the system's text for EACCES.
    return makePlatformError (code, deviceNoun, action + " " + path + ": " + std::strerror (osError));
}
