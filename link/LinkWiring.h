#pragma once

#include "link/dispatch/DispatcherLink.h"
#include "link/dispatch/MsgProc.h"
#include "link/transport/LinkClient.h"

#include <memory>

class BankDatManager;
class EditJobRunner;
class UnitBankFinder;
class MidiDeviceBase;

/** The objects the link wiring joins. The caller owns them; they must
    outlive the wiring. */
struct LinkParts
{
    /** The request dispatcher (with its queue and progress window). Required. */
    MsgProc* dispatcher = nullptr;

    /** The instrument link, over the dispatcher's queue. Exactly one of link
        and linkStandIn is required. */
    MidiDeviceBase* link = nullptr;

    /** Takes the link's place for the dispatcher where no real link is built
        (benches that talk to a unit without ports). */
    DispatcherLink* linkStandIn = nullptr;

    /** Where replies find the instrument-side banks they name; the
        instrument banks' registry when null. */
    UnitBankFinder* unitBanks = nullptr;

    /** The bank slot manager: given, it gets its way to the unit and the
        job runner, which is then required. */
    BankDatManager* slotManager = nullptr;
    std::shared_ptr<EditJobRunner> jobRunner {};
};

/** The one place where the link's objects are joined: the dispatcher gets its
    link (presence, disconnect, connected model, device scan) and the
    instrument banks' registry and becomes the program's dispatcher; the link
    gets its client (the dispatcher's requests, the version request, the
    progress window) and becomes the program's link; error responses are
    reported by the dispatcher; the panes' bank-name list hears the bank
    names; the slot manager gets its way to the unit and its job runner.

    A missing part is a wiring error: it asserts and logs when wired, and
    then nothing is joined, so nothing is half-joined silently. Destroying the
    wiring undoes every join, in reverse.

    Made, used and destroyed on the message thread. */
class LinkWiring final : private DispatcherLink,
                         private LinkClient
{
public:
    explicit LinkWiring (const LinkParts& parts);
    ~LinkWiring() override;

private:
    // DispatcherLink: the real link and its scan.
    void disconnectAndReset() override;
    bool isDevicePresent() override;
    int connectedDeviceType() const override;
    void setConnectedDevice (const HardwareVersionRecord& record) override;
    bool isAutoConnecting() const override;
    void endScan() override;
    void detectNextDevice() override;

    // LinkClient: what the link tells the dispatcher.
    void clearRequests() override;
    void requestHardwareVersion() override;
    void connectedDeviceChanged (const HardwareVersionRecord& record) override;
    TransferProgressSink* progressWindow() override;

    /** Hands the bank names to the panes' list (TarqaInfo). */
    struct BankListForwarder final : MsgProc::Listener
    {
        void bankListReceived (int mode, const juce::StringArray& names) override;
    };

    static bool check (bool present, const char* what);

    LinkParts parts;
    BankListForwarder bankListForwarder;
    bool complete = false;

    JUCE_DECLARE_NON_COPYABLE (LinkWiring)
};

/** Wires the parts (see LinkWiring); keep the result while they are in use. */
std::unique_ptr<LinkWiring> wireLink (const LinkParts& parts);
