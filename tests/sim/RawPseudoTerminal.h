#pragma once

#include <atomic>
#include <cstdint>
#include <string>

/** Pseudo-terminals for the simulated units: both ends raw, so no line
    discipline echoes or translates a byte, and the master end non-blocking. */
namespace RawPseudoTerminal
{
    /** Opens a pair; false (and both fds -1) when the system has none to give. */
    bool open (int& masterFd, int& slaveFd, std::string& slavePath);

    /** Writes all bytes to a non-blocking fd, waiting for room; gives up on an
        error, or when stop is given and becomes true. */
    bool writeAll (int fd, const std::uint8_t* bytes, std::size_t length, const std::atomic<bool>* stop = nullptr);
}
