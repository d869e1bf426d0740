#include "link/LinkWiring.h"

#include "link/protocol/ResponseCallbacks.h"
#include "link/dispatch/SysExMessageQueue.h"
#include "link/protocol/SynthLog.h"
#include "link/transport/DeviceDetection.h"
#include "link/transport/MidiDeviceBase.h"
#include "link/unit/TarqaInfo.h"
#include "link/unit/UnitBankRegistry.h"
#include "link/unit/UnitOperations.h"
#include "link/unit/UnitSequenceBankLink.h"
#include "banks/manager/BankDatManager.h"

LinkWiring::LinkWiring (const LinkParts& partsToWire) : parts (partsToWire)
{
    // The two null tests differ only when exactly one is set, so both null and both set fail.
    const bool oneLink = (parts.link != nullptr) != (parts.linkStandIn != nullptr);

    // The checks are chained with &&, so only the first missing part is logged and asserted.
    complete = check (parts.dispatcher != nullptr, "the dispatcher")
            && check (oneLink, "exactly one of the link and a stand-in for it")
            && check (parts.link == nullptr || &parts.link->getQueue() == &parts.dispatcher->getQueue(),
                      "the link over the dispatcher's queue")
            && check (parts.slotManager == nullptr || parts.jobRunner != nullptr, "the slot manager's job runner");

    if (! complete)
        return;

    auto& dispatcher = *parts.dispatcher;

    // Filled in the stored copy, so the caller's LinkParts keeps its null.
    if (parts.unitBanks == nullptr)
        parts.unitBanks = &UnitBankRegistry::getInstance();

    dispatcher.setLink (parts.linkStandIn != nullptr ? parts.linkStandIn : static_cast<DispatcherLink*> (this));
    dispatcher.setUnitBankFinder (parts.unitBanks);
    dispatcher.addListener (&bankListForwarder);
    MsgProc::setInstance (&dispatcher);
    // Captures the dispatcher by reference; the destructor clears this reporter, since the parts
    // need only outlive the wiring.
    setResponseErrorReporter ([&dispatcher] (const juce::String& text) { dispatcher.reportError (text); });

    if (parts.link != nullptr)
    {
        setLinkClient (this);
        g_midiDevice = parts.link;
    }

    if (parts.slotManager != nullptr)
    {
        parts.slotManager->setJobRunner (parts.jobRunner);
        parts.slotManager->setUnitBankLink (std::make_shared<UnitSequenceBankLink> (dispatcher));
    }
}

LinkWiring::~LinkWiring()
{
    if (! complete)
        return;

    // Undone in the reverse order of the joins made in the constructor.
    if (parts.slotManager != nullptr)
    {
        parts.slotManager->setUnitBankLink (nullptr);
        parts.slotManager->setJobRunner (nullptr);
    }

    if (parts.link != nullptr)
    {
        auto* self = parts.link;
        // Clears the global link only while it still points at this wiring's link, so a link
        // installed by someone else is left in place.
        g_midiDevice.compare_exchange_strong (self, nullptr);
        setLinkClient (nullptr);
    }

    setResponseErrorReporter (nullptr);
    MsgProc::setInstance (nullptr);
    parts.dispatcher->removeListener (&bankListForwarder);
    parts.dispatcher->setUnitBankFinder (nullptr);
    parts.dispatcher->setLink (nullptr);
}

bool LinkWiring::check (bool present, const char* what)
{
    if (! present)
    {
        SynthLog ("%s: missing %s\n", "LinkWiring", what);
        DBG ("LinkWiring: missing " << what);
        jassertfalse;
    }
    return present;
}

//==============================================================================
void LinkWiring::disconnectAndReset()          { ::disconnectAndReset(); }
bool LinkWiring::isDevicePresent()             { return parts.link->isDevicePresent(); }
int LinkWiring::connectedDeviceType() const    { return g_connectedDeviceType.load(); }
void LinkWiring::setConnectedDevice (const HardwareVersionRecord& record) { ::setConnectedDevice (record); }
bool LinkWiring::isAutoConnecting() const      { return g_autoConnect.load(); }
void LinkWiring::endScan()                     { endDeviceScan(); }
void LinkWiring::detectNextDevice()            { ::detectNextDevice(); }

void LinkWiring::clearRequests()               { parts.dispatcher->clearRequestsForLink(); }
// Each call builds a fresh UnitOperations over the dispatcher to queue the request.
void LinkWiring::requestHardwareVersion()      { UnitOperations (*parts.dispatcher).requestHardwareVersion(); }
TransferProgressSink* LinkWiring::progressWindow() { return parts.dispatcher->getProgressSink(); }

void LinkWiring::connectedDeviceChanged (const HardwareVersionRecord& record)
{
    parts.dispatcher->connectedDeviceChanged (record);
}

void LinkWiring::BankListForwarder::bankListReceived (int mode, const juce::StringArray& names)
{
    TarqaInfo::getInstance()->broadcastBankList (names, mode);
}

//==============================================================================
std::unique_ptr<LinkWiring> wireLink (const LinkParts& parts)
{
    return std::make_unique<LinkWiring> (parts);
}
