#pragma once

#include "link/protocol/HardwareVersionRecord.h"

class TransferProgressSink;

/** What the instrument link tells the objects above it: the request
    dispatcher, the unit sequence that asks for the model, the connection
    displays and the transfer progress window. The link wiring installs the
    real one with setLinkClient; tests install a recorder. A link that has to
    reach its client while none is installed asserts and logs.

    Installed and called on the message thread. */
class LinkClient
{
public:
    virtual ~LinkClient() = default;

    /** Drops every request the dispatcher holds. */
    virtual void clearRequests() = 0;

    /** Queues the hardware-version request that confirms a connection. */
    virtual void requestHardwareVersion() = 0;

    /** The connected model changed (model -1: none). */
    virtual void connectedDeviceChanged (const HardwareVersionRecord& record) = 0;

    /** The transfer progress window a reset closes; null when there is none. */
    virtual TransferProgressSink* progressWindow() = 0;
};

/** Makes client the link's; null uninstalls. The client must outlive its use. */
void setLinkClient (LinkClient* client);

/** The installed client; when none is, asserts, logs what was to be done and returns null. */
LinkClient* getLinkClient (const char* forWhat);
