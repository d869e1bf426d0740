#pragma once

#include <string>

/** Why a platform call failed, as the layers above may act on it. */
enum class PlatformErrorCode
{
    none,
    notFound,       // no such port or device
    noPermission,   // the user may not open it
    busy,           // another program holds it
    unsupported,    // not a serial port, or it refuses the line settings
    notOpen,        // used before a successful open
    deviceGone,     // unplugged or switched off while open
    timedOut,       // the device did not take or give data in time
    failed          // any other system error
};

/** A failed platform call: a code for logic and tests, one plain sentence for
    the user and the system's own wording for the log. */
struct PlatformError
{
    PlatformErrorCode code = PlatformErrorCode::none;
    std::string userText;
    std::string detail;
};

/** Builds the error with the user text for its code. deviceNoun names the
    thing in the text: "port" or "USB device". */
PlatformError makePlatformError (PlatformErrorCode code, const std::string& deviceNoun, const std::string& detail);

/** For the platform layer only: turns the system's error number of a failed
    open, lock or settings call into our error, so it goes no further up. */
PlatformError platformErrorFromOs (int osError, const std::string& deviceNoun, const std::string& action,
                                   const std::string& path);
