/*
 * Implements the manager's link to the instrument. Instrument-side banks are created here as
 * TarqaBank or MultiTarqaBank with their bank number. Each edit of such a bank is looked up in
 * UnitBankRegistry and forwarded to that bank's own operation. Reads into banks held in memory
 * that must be saved afterwards are posted here directly, framed by keep-silence and a closing
 * leave request. The leave's callback saves the target only while a shared alive flag, kept per
 * bank in saveTargets, still reads true. Releasing a bank clears that flag under the mutex and
 * then strips the bank from every queued request on the message thread.
 */
#include "link/unit/UnitSequenceBankLink.h"

#include "link/dispatch/MsgProc.h"
#include "link/protocol/ResponseCallbacks.h"
#include "link/dispatch/TransferProgressSink.h"
#include "link/protocol/RequestMessages.h"
#include "link/protocol/SysExCodes.h"
#include "link/unit/MultiTarqaBank.h"
#include "link/unit/TarqaBank.h"
#include "link/unit/UnitBankRegistry.h"
#include "link/unit/UnitOperations.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/TarqaDat.h"
#include "banks/state/UnwiredHook.h"

#include <juce_events/juce_events.h>

namespace
{
// The manager hands over only banks this link made, so the registry knows
// every one of them; one it does not know was never wired to the unit.
UnitBank* registeredBank (const BankDatBase* bank, const char* operation)
{
    // A null result is reported and returned, and every caller then skips its forward, so an
    // unknown bank gets no request.
    auto* found = UnitBankRegistry::find (bank);
    if (found == nullptr)
        reportUnwiredHook ("UnitSequenceBankLink", juce::String (operation) + ": the bank is not an instrument bank");
    return found;
}
}

UnitSequenceBankLink::UnitSequenceBankLink (MsgProc& dispatcherToUse) : dispatcher (dispatcherToUse), unit (dispatcherToUse)
{
}

std::unique_ptr<BankDatBase> UnitSequenceBankLink::createUnitBank (bool multi, int bankNumber)
{
    if (multi)
    {
        auto bank = std::make_unique<MultiTarqaBank>();
        bank->bankNumber = bankNumber;
        return bank;
    }

    auto bank = std::make_unique<TarqaBank>();
    bank->bankNumber = bankNumber;
    return bank;
}

// Every edit of an instrument-side bank is the bank's own operation: the
// registry hands the bank the manager names, and the bank, which knows its
// kind, posts its request sequence.
void UnitSequenceBankLink::requestUnitBank (BankDatBase& unitBank, bool, int bankNumber)
{
    if (auto* bank = registeredBank (&unitBank, "requestUnitBank"))
        bank->requestFromUnit (bankNumber);
}

void UnitSequenceBankLink::requestMultiPatchLists (int multiIndex, BankDatBase& unitMultiBank)
{
    if (auto* bank = registeredBank (&unitMultiBank, "requestMultiPatchLists"))
        bank->requestMultiPatchLists (multiIndex);
}

void UnitSequenceBankLink::writePatches (int bankNumber, juce::SparseSet<int> selection, BankDatBase& source,
                                         int start, bool burn, BankDatBase* unitBank)
{
    if (auto* bank = registeredBank (unitBank, "writePatches"))
        bank->writePatches (bankNumber, selection, source, start, burn);
}

void UnitSequenceBankLink::pastePatches (int bankNumber, juce::SparseSet<int> selection, BankDatBase& source,
                                         int start, int fillCount, bool burn, BankDatBase* unitBank)
{
    if (auto* bank = registeredBank (unitBank, "pastePatches"))
        bank->pastePatches (bankNumber, selection, source, start, fillCount, burn);
}

// A read that saves its target afterwards is posted here rather than by the
// sequence itself, so that its closing save can tell whether the bank still
// exists: the manager deletes a released bank at once, while the read may go
// on for seconds.
void UnitSequenceBankLink::readPatches (int bankNumber, juce::SparseSet<int> selection, TarqaDat& target, int start, bool save)
{
    // Without a save, the plain UnitOperations sequence is used; it needs no alive flag because
    // nothing is done to the target at its end.
    if (! save)
    {
        unit.unitReadPatches (bankNumber, selection, &target, start, false);
        return;
    }

    // Reading only, so the frame gets no burn request before the leave.
    dispatcher.postMessage (new ReqKeepSlienceMsg());

    // k advances once per posted upload, so the i-th selected slot lands at start + i. For
    // example, selection {3, 4, 9} with start 10 reads slot 3 into 10, slot 4 into 11 and slot 9
    // into 12.
    int k = 0;
    for (int i = 0; i < selection.size(); ++i)
        dispatcher.postMessage (new ReqUploadMsg (bankNumber, selection[i], start + k++, &target));

    postSavingLeave (target);
}

void UnitSequenceBankLink::coverPatches (int targetBank, int targetStart, juce::SparseSet<int> selection, int sourceBank,
                                         BankDatBase& unitTarget, BankDatBase& unitSource)
{
    if (auto* target = registeredBank (&unitTarget, "coverPatches"))
        target->coverPatches (targetBank, targetStart, selection, sourceBank, unitSource);
}

void UnitSequenceBankLink::writeMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& source,
                                              int start, bool burn, BankDatBase* unitMultiBank)
{
    if (auto* bank = registeredBank (unitMultiBank, "writeMultiPatches"))
        bank->writeMultiPatches (multiIndex, selection, source, start, burn);
}

void UnitSequenceBankLink::pasteMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& source,
                                              int start, int fillCount, bool burn, BankDatBase* unitMultiBank)
{
    if (auto* bank = registeredBank (unitMultiBank, "pasteMultiPatches"))
        bank->pasteMultiPatches (multiIndex, selection, source, start, fillCount, burn);
}

void UnitSequenceBankLink::readMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& target, int start, bool save)
{
    // An index outside the multi banks, or a read without a save, falls back to the plain
    // sequence. The part-bank helpers below are therefore only reached with a valid multi index.
    if (! save || ! juce::isPositiveAndBelow (multiIndex, SysExBank::multiBankCount))
    {
        unit.unitReadMultiPatches (multiIndex, selection, &target, start, false);
        return;
    }

    // Known before the first request can reach the progress window.
    if (auto* progress = dispatcher.getProgressSink())
        progress->addMultis (selection.size());

    dispatcher.postMessage (new ReqKeepSlienceMsg());

    // Each slot takes three requests in this order: the upper part into getPart (false), the lower
    // part into getPart (true), then the multi record. All three target the same destination slot,
    // start + k.
    for (int k = 0; k < selection.size(); ++k)
    {
        const auto slot = selection[k];
        dispatcher.postMessage (new ReqUploadMsg (SysExBank::upperPartBank (multiIndex), slot, start + k, target.getPart (false)));
        dispatcher.postMessage (new ReqUploadMsg (SysExBank::lowerPartBank (multiIndex), slot, start + k, target.getPart (true)));
        dispatcher.postMessage (new ReqGetMultiPatchMsg (multiIndex, slot, start + k, &target));
    }

    postSavingLeave (target);
}

UnitSequenceBankLink::Alive UnitSequenceBankLink::aliveFlagOf (const BankDatBase& bank)
{
    const std::lock_guard<std::mutex> guard (lock);
    // operator[] inserts an empty entry on first use. The flag is then created true once and
    // shared by every pending save of the same bank, so one release silences all of them.
    auto& alive = saveTargets[&bank];

    if (alive == nullptr)
        alive = std::make_shared<std::atomic<bool>> (true);

    return alive;
}

void UnitSequenceBankLink::postSavingLeave (BankDatBase& bank)
{
    auto* leave = new ReqLeaveSlienceMsg (nullptr);
    // The flag is captured by shared pointer, so it outlives the map entry erased on release. The
    // raw target reaches saveAfterLeave only while the flag reads true; otherwise nullptr is
    // passed.
    leave->responseCallback = [alive = aliveFlagOf (bank), target = &bank] (CommRespMessage* response)
    {
        return saveAfterLeave (alive->load() ? target : nullptr) (response);
    };
    dispatcher.postMessage (leave);
}

void UnitSequenceBankLink::coverMultiPatches (int targetIndex, int targetStart, juce::SparseSet<int> selection, int sourceIndex,
                                              BankDatBase& unitTarget, BankDatBase& unitSource)
{
    // The registered target bank, which knows its kind, interprets the multi indices, so the
    // single-bank path serves both.
    coverPatches (targetIndex, targetStart, selection, sourceIndex, unitTarget, unitSource);
}

void UnitSequenceBankLink::renameMultiPatchParts (int multiIndex, int slot, std::vector<juce::String> names, BankDatBase& unitMultiBank)
{
    // The bank's operation takes a StringArray; the order of names ({multi, upper, lower}) is kept
    // as given.
    juce::StringArray texts;
    for (auto& name : names)
        texts.add (name);

    if (auto* bank = registeredBank (&unitMultiBank, "renameMultiPatchParts"))
        bank->renameMultiPatchParts (multiIndex, slot, texts);
}

void UnitSequenceBankLink::bankReleased (BankDatBase& bank)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = saveTargets.find (&bank);
        if (found != saveTargets.end())
        {
            // The flag is cleared before the entry is erased, so a leave callback already holding
            // the flag sees false even after the map forgets the bank.
            found->second->store (false);
            saveTargets.erase (found);
        }
    }

    // The dispatcher's requests belong to the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        forgetBank (dispatcher, bank);
        return;
    }

    // Off the message thread, this blocks until the message thread is held, so the dispatcher's
    // request list is not changed while it is walked.
    const juce::MessageManagerLock messageThread;
    forgetBank (dispatcher, bank);
}

void UnitSequenceBankLink::forgetBank (MsgProc& proc, const BankDatBase& bank)
{
    // A multi bank held in memory lends its two part banks to the reads.
    const auto* multi = dynamic_cast<const MultiTarqaDat*> (&bank);

    for (const auto& request : proc.getRequests())
    {
        // readMultiPatches posts the part banks themselves as upload targets, so releasing a multi
        // bank must also drop references to both parts.
        request->forgetBank (bank);

        if (multi != nullptr)
        {
            request->forgetBank (multi->upperPart);
            request->forgetBank (multi->lowerPart);
        }
    }
}
