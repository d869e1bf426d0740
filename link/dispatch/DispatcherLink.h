#pragma once

#include "link/protocol/HardwareVersionRecord.h"

/** What the request dispatcher and the unit sequences need of the instrument
    link and its device scan. The link wiring gives the real one; tests give a
    recorder.

    Message thread, except connectedDeviceType and isAutoConnecting, which the
    sequences read on their caller's thread. */
class DispatcherLink
{
public:
    virtual ~DispatcherLink() = default;

    /** Closes the ports and records that no unit is connected. The dispatcher
        has closed the progress window and emptied both queues before. */
    virtual void disconnectAndReset() = 0;

    /** Whether the link still reaches the unit (after a Cancel). */
    virtual bool isDevicePresent() = 0;

    /** The connected model, 1 to 6, or -1. */
    virtual int connectedDeviceType() const = 0;

    /** Records the model and versions of a unit that answered the version request. */
    virtual void setConnectedDevice (const HardwareVersionRecord& record) = 0;

    /** True while an automatic device scan runs. */
    virtual bool isAutoConnecting() const = 0;

    /** The scan found its unit: clears the scan flag and both scan positions. */
    virtual void endScan() = 0;

    /** The scan's candidate did not answer: tries the next one. */
    virtual void detectNextDevice() = 0;
};
