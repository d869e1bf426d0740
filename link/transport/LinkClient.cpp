/*
 * Keeps one process-wide client pointer in an atomic; setLinkClient replaces it and getLinkClient
 * reads it.
 */
#include "link/transport/LinkClient.h"

#include "link/protocol/SynthLog.h"

#include <juce_core/juce_core.h>
#include <atomic>

namespace
{
std::atomic<LinkClient*> installedClient { nullptr };
}

void setLinkClient (LinkClient* client)
{
    installedClient = client;
}

LinkClient* getLinkClient (const char* forWhat)
{
    auto* client = installedClient.load();
    // A missing client is logged with the caller's purpose and asserts in debug builds, but null
    // is still returned, so callers must check the result.
    if (client == nullptr)
    {
        SynthLog ("%s: the link is not wired (%s)\n", "getLinkClient", forWhat);
        DBG ("The instrument link is not wired: " << forWhat);
        jassertfalse;
    }
    return client;
}
