#pragma once

#include "HardwareVersionRecord.h"
#include "TransferProgressSink.h"

#include <functional>

/** Where the instrument link reaches the objects above it: the request
    dispatcher, the unit operation that asks for the model, the main editor's
    connection displays and the transfer progress window. The program installs
    them once those objects exist; tests install recorders. A hook that is not
    set does nothing.

    Set and called on the message thread. */
struct LinkHooks
{
    /** Drops every request the dispatcher holds (MsgProc::clearRequests). */
    std::function<void()> clearRequests;

    /** Queues the hardware-version request that confirms a connection. */
    std::function<void()> requestHardwareVersion;

    /** The connected model changed: the editor updates its connection display
        and the version panel. */
    std::function<void (const HardwareVersionRecord&)> connectedDeviceChanged;

    /** The transfer progress window a reset closes; ProgressDialog's instance
        when not set. */
    std::function<TransferProgressSink*()> progressWindow;
};

void setLinkHooks (LinkHooks hooks);
LinkHooks getLinkHooks();
