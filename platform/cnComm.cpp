/*
 * Drives one bulk USB device found by vendor and product id: scanning fills names and indices, and
 * openDevice closes whatever was open, then opens the device at a list position and on success
 * sets handle to that position and the write and read pipes to 1 and 0. Transfers run only when
 * openState is 2, which only openFirst sets. Before each transfer reopenIfNeeded rescans and
 * reopens position 0 if the handles or the device itself are closed. Every call into the device
 * happens under CUsbIF's recursive lock, so locked methods can call one another.
 */
#include "cnComm.h"

#include <cstring>

namespace
{
// Appended to the warning shown when a device is present but cannot be opened.
const char* const pipeFailureTail = "\n\nApplication is aborting.\nReset hardware and try again.";

using UsbLock = std::lock_guard<std::recursive_mutex>;
}

cnComm::cnComm (UsbDeviceIds deviceIds)
    : ids (deviceIds), device (CUsbIF::getInstance().makeDevice())
{
    // Only lists the devices, so positions for openDevice are valid from the start; nothing is
    // opened here.
    scanDevices();
}

cnComm::~cnComm()
{
    const UsbLock l (CUsbIF::getInstance().getLock());
    device->close();
}

void cnComm::setTimeouts (int writeMs, int readMs) noexcept
{
    writeTimeoutMs = writeMs;
    readTimeoutMs = readMs;
}

void cnComm::scanDevices()
{
    const UsbLock l (CUsbIF::getInstance().getLock());
    names.clear();
    indices.clear();

    const auto found = device->scan (ids.vendorId, ids.productId);

    for (size_t j = 0; j < found.size(); ++j)
    {
        names.add (juce::String::fromUTF8 (found[j].name.c_str()));
        // A list position maps to the scan result at the same index.
        indices.push_back ((unsigned) j);
    }
}

void cnComm::markClosed() noexcept
{
    // Any one of the three being invalid makes isOpen false.
    handle = writePipe = readPipe = invalidHandle;
}

void cnComm::reset()
{
    const UsbLock l (CUsbIF::getInstance().getLock());

    // A handle left open keeps the interface claimed, and every later open would fail as busy.
    device->close();
    markClosed();
    scanDevices();
}

bool cnComm::openDevice (int position)
{
    const UsbLock l (CUsbIF::getInstance().getLock());

    // With an empty list every position fails here, before anything is closed.
    if (position < 0 || position >= (int) indices.size())
        return false;

    device->close();
    markClosed();

    if (! device->open ((int) indices[(size_t) position]))
    {
        const auto code = device->getLastError().code;

        // A device that is simply gone is no news; one that is there but cannot be claimed is.
        if (code != PlatformErrorCode::notFound && code != PlatformErrorCode::deviceGone)
            CUsbIF::getInstance().postWarning (juce::String ("Error opening Write device: PIPE01") + pipeFailureTail);

        return false;
    }

    handle = position;
    writePipe = 1;
    readPipe = 0;
    return true;
}

bool cnComm::openFirst()
{
    const UsbLock l (CUsbIF::getInstance().getLock());
    interfaceIndex = 0;
    reset();
    // 2 is the only state in which writePacket and readPacket transfer anything.
    openState = openDevice (0) ? 2 : 0;
    return openState == 2;
}

bool cnComm::isOpen() const noexcept
{
    return handle != invalidHandle && writePipe != invalidHandle && readPipe != invalidHandle;
}

bool cnComm::reopenIfNeeded()
{
    // Both checks are needed: the handles can look valid after the device itself has dropped.
    if (isOpen() && device->isOpen())
        return true;

    reset();
    return openDevice (0);
}

bool cnComm::writePacket (const void* buffer, int numBytes)
{
    const UsbLock l (CUsbIF::getInstance().getLock());

    if (openState != 2 || ! reopenIfNeeded())
        return false;

    const int written = device->writeBulk (buffer, numBytes, writeTimeoutMs);

    // A time-out returns false like a short write; any other error throws 2.
    if (written < 0 && device->getLastError().code != PlatformErrorCode::timedOut)
        throw 2;

    return written == numBytes;
}

bool cnComm::readPacket (void* buffer)
{
    const UsbLock l (CUsbIF::getInstance().getLock());
    std::memset (buffer, 0, replyBytes);

    if (openState != 2)
        return false;

    if (! reopenIfNeeded())
    {
        CUsbIF::getInstance().postWarning ("USB device not found!");
        return false;
    }

    const int got = device->readBulk (buffer, replyBytes, readTimeoutMs);

    if (got < 0 && device->getLastError().code != PlatformErrorCode::timedOut)
        throw 1;

    // A short read counts as a failure, and its partial bytes are wiped so callers see only zeros.
    if (got != replyBytes)
    {
        std::memset (buffer, 0, replyBytes);
        return false;
    }

    return true;
}

void cnComm::close()
{
    const UsbLock l (CUsbIF::getInstance().getLock());
    device->close();
    markClosed();
}

void cnComm::closeIfOpen()
{
    if (openState == 2 && isOpen())
        close();
}
