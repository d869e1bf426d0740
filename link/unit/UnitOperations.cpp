/*
 * Turns the bank panes' edits, reads and backups into sequences of requests posted to the MsgProc
 * dispatcher. Most sequences open with a keep request and end with a leave request, and a burn
 * request goes before the leave when the result is to be stored. The unnamed-namespace helpers
 * turn selections into slot lists, and they turn slots into the byte payloads that the current
 * LinePolicy calls for. planUnitInsert splits a multi-range insert into blocks the unit can move
 * one by one. OutcomeGuard and reportingOutcome report once how a backup or restore ended.
 */
#include "link/unit/UnitOperations.h"

#include "link/dispatch/MsgProc.h"
#include "link/protocol/RequestMessages.h"
#include "link/protocol/ResponseCallbacks.h"
#include "link/protocol/ResponseMessages.h"
#include "link/protocol/SynthLog.h"
#include "link/protocol/SysExCodes.h"
#include "link/dispatch/TransferProgressSink.h"
#include "link/unit/TarqaInfo.h"
#include "banks/files/FavFile.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/PatchSlots.h"
#include "banks/state/LinePolicy.h"
#include "banks/model/SlotMoves.h"
#include "banks/state/StatusText.h"
#include "banks/model/TarqaDat.h"
#include "banks/files/UnitBackupImage.h"

#include <atomic>
#include <memory>

namespace
{
constexpr int slotsPerBank = SlotSize::slotsPerBank;

// Every method that takes a multi index returns early, posting nothing, when this is false.
bool isMultiIndex (int index) noexcept
{
    return index >= 0 && index < SysExBank::multiBankCount;
}

// SparseSet ranges are half-open, so the selection {[2,4), [7,8)} gives 2, 3, 7 in ascending
// order. The same helper also flattens sets of bank and table indices.
std::vector<int> slotsOf (const juce::SparseSet<int>& selection)
{
    std::vector<int> slots;
    for (int r = 0; r < selection.getNumRanges(); ++r)
    {
        const auto range = selection.getRange (r);
        for (int slot = range.getStart(); slot < range.getEnd(); ++slot)
            slots.push_back (slot);
    }
    return slots;
}

juce::SparseSet<int> allSlots()
{
    juce::SparseSet<int> slots;
    // Covers slots 0 to slotsPerBank - 1, which is a whole bank; backup and restore use it.
    slots.addRange ({ 0, slotsPerBank });
    return slots;
}

// A patch as it goes to the unit: the line's bytes and, when the line's
// patches carry one, the slot's extension block after its 5120 patch bytes.
// Empty when the slot holds nothing.
std::vector<uint8_t> patchBytesOf (BankDatBase& source, int slot)
{
    const auto& line = LinePolicy::current();
    constexpr int capacities[2] { SlotSize::tarqaPatch, SlotSize::mordaPatch };
    // The buffer is sized by the line's pick between the Tarqa and Morda capacities. A negative
    // length from getLinePatchData is clamped to zero, so a failed read yields an empty vector,
    // just as an empty slot does.
    std::vector<uint8_t> bytes (static_cast<std::size_t> (line.pick (capacities)));
    bytes.resize (static_cast<std::size_t> (std::max (0, source.getLinePatchData (slot, bytes.data(), line))));

    if (! line.patchesCarryExtensions())
        return bytes;

    // The block follows exactly 5120 patch bytes; after any other length the
    // unit would read it as patch data.
    auto* dat = dynamic_cast<TarqaDat*> (&source);
    // Only a TarqaDat source can carry an extension block; for any other source the patch bytes go
    // out alone.
    PatchExtension block;
    if (dat != nullptr && bytes.size() == static_cast<std::size_t> (SlotSize::mordaFilePatch)
        && dat->getPatchExtension (slot, &block) > 0 && block.isPresent())
    {
        // Each of the three 32-bit words is appended low byte first, so a blockLength of 16 adds
        // the bytes 16, 0, 0, 0; the block's extraLength extra bytes follow.
        for (auto word : { block.blockLength, block.word1, block.word2 })
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back (static_cast<uint8_t> ((word >> shift) & 0xFF));
        bytes.insert (bytes.end(), block.extra.get(), block.extra.get() + block.extraLength);
    }

    return bytes;
}

std::vector<uint8_t> multiRecordOf (MultiTarqaDat& source, int slot)
{
    const auto& line = LinePolicy::current();
    constexpr int capacities[2] { SlotSize::tarqaMulti, SlotSize::mordaMulti };
    std::vector<uint8_t> record (static_cast<std::size_t> (line.pick (capacities)));
    // As with patches, a negative length becomes an empty record.
    const auto length = source.getLineMultiData (slot, record.data(), line);
    record.resize (static_cast<std::size_t> (std::max (0, length)));
    return record;
}

bool canWriteMulti (MultiTarqaDat& source, int slot)
{
    // A multi is writable only when the part paired with the upper part bank holds a patch. Where
    // the line takes whole multis only, the other part and the multi record must also be present.
    if (patchBytesOf (*source.getPart (false), slot).empty())
        return false;

    return ! LinePolicy::current().unitTakesWholeMultisOnly()
        || (! patchBytesOf (*source.getPart (true), slot).empty() && ! multiRecordOf (source, slot).empty());
}

// Reports a sequence's end once: from its closing callback, or as a failure
// when the closing request is released unanswered (queues cleared, Cancel).
class OutcomeGuard
{
public:
    explicit OutcomeGuard (SequenceOutcome f) : outcome (std::move (f)) {}
    // The destructor runs when the last shared copy is released. It reports failure only if
    // nothing was reported before.
    ~OutcomeGuard() { report (false); }

    void report (bool succeeded)
    {
        if (! outcome)
            return;

        // The callback is moved out and cleared before it is called, so a second report, including
        // one from the destructor, finds nothing to do.
        auto f = std::move (outcome);
        outcome = nullptr;

        // The outcome always runs on the message thread: directly when already there, and
        // otherwise through a queued copy of the callback.
        if (juce::MessageManager::existsAndIsCurrentThread())
            f (succeeded);
        else
            juce::MessageManager::callAsync ([f, succeeded] { f (succeeded); });
    }

private:
    SequenceOutcome outcome;
    JUCE_DECLARE_NON_COPYABLE (OutcomeGuard)
};

// The inner callback runs first and its result is returned unchanged. A null response or an error
// reports failure; a finished response reports success; an unfinished, error-free response leaves
// the guard waiting for the next one.
ResponseCallback reportingOutcome (ResponseCallback inner, std::shared_ptr<OutcomeGuard> guard)
{
    return [inner = std::move (inner), guard] (CommRespMessage* response)
    {
        const bool finished = inner (response);

        if (response == nullptr || response->error != 0)
            guard->report (false);
        else if (finished)
            guard->report (true);

        return finished;
    };
}

}

//==============================================================================
UnitOperations::UnitOperations (MsgProc& dispatcherToUse) noexcept : proc (&dispatcherToUse)
{
}

void UnitOperations::post (ComnReqMessage* request) const
{
    proc->postMessage (request);
}

void UnitOperations::postKeep() const  { post (new ReqKeepSlienceMsg()); }
void UnitOperations::postBurn() const  { post (new ReqBurnPatchMsg()); }
void UnitOperations::postLeave() const { post (new ReqLeaveSlienceMsg()); }

void UnitOperations::tellProgressOfMultis (int count) const
{
    // When no progress sink is installed, the count is simply not passed on.
    if (auto* progress = proc->getProgressSink())
        progress->addMultis (count);
}

void UnitOperations::postWrite (int bank, int slot, const std::vector<uint8_t>& bytes, TarqaBank* bankObject) const
{
    // bankObject may be null, as it is for the part writes of a multi.
    post (new ReqDownloadMsg (bank, slot, bytes.data(), static_cast<int> (bytes.size()), bankObject));
}

void UnitOperations::postInserts (int bank, int insertionSlot, const juce::SparseSet<int>& selection,
                                  TarqaBank* single, MultiTarqaBank* multi) const
{
    // An empty plan from a non-empty selection means the insertion slot splits a block. The user
    // is then told the insert is refused, and nothing at all is posted; an empty selection is
    // ignored without a word.
    const auto steps = planUnitInsert (insertionSlot, selection);
    if (steps.empty())
    {
        if (! selection.isEmpty())
            postStatusText (SlotMoves::insertRefusedText);
        return;
    }

    postKeep();
    for (const auto& step : steps)
    {
        // The TarqaBank form is used when a single bank is given or when both are null; the
        // MultiTarqaBank form only when just multi is given.
        if (single != nullptr || multi == nullptr)
            post (new ReqInsertPatchMsg (bank, step.slot, step.slots, single));
        else
            post (new ReqInsertPatchMsg (bank, step.slot, step.slots, multi));
    }
    postBurn();
    postLeave();
}

//==============================================================================
void UnitOperations::unitRequestMultiPatchLists (int multiIndex, MultiTarqaBank* bank) const
{
    if (! isMultiIndex (multiIndex))
        return;

    postKeep();
    // The lists for the two parts and the multi record of one multi all report to the same
    // MultiTarqaBank.
    post (new ReqGetPatchListMsg (SysExBank::upperPartBank (multiIndex), nullptr, bank));
    post (new ReqGetPatchListMsg (SysExBank::lowerPartBank (multiIndex), nullptr, bank));
    post (new ReqGetPatchListMsg (SysExBank::multiRecordBank (multiIndex), nullptr, bank));
    postLeave();
}

void UnitOperations::unitReadPatches (int bank, const juce::SparseSet<int>& selection, TarqaDat* target, int startSlot, bool save) const
{
    postKeep();

    int k = 0;
    // The k-th selected slot lands in target slot startSlot + k; with the selection {3, 5} and
    // startSlot 10, slot 3 goes to 10 and slot 5 to 11.
    for (auto slot : slotsOf (selection))
        post (new ReqUploadMsg (bank, slot, startSlot + k++, target));

    // The leave request carries the target only when save is set, and carries null otherwise.
    post (new ReqLeaveSlienceMsg (static_cast<BankDatBase*> (save ? target : nullptr)));
}

void UnitOperations::unitReadMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* target,
                                           int startSlot, bool save) const
{
    if (! isMultiIndex (multiIndex) || target == nullptr)
        return;

    // Known before the first request can reach the progress window.
    tellProgressOfMultis (selection.size());
    postKeep();

    int k = 0;
    for (auto slot : slotsOf (selection))
    {
        const auto t = startSlot + k++;
        // Each selected slot takes three requests, all landing in the same target slot t: the slot
        // from the upper part bank, the slot from the lower part bank, and its multi record.
        post (new ReqUploadMsg (SysExBank::upperPartBank (multiIndex), slot, t, target->getPart (false)));
        post (new ReqUploadMsg (SysExBank::lowerPartBank (multiIndex), slot, t, target->getPart (true)));
        post (new ReqGetMultiPatchMsg (multiIndex, slot, t, target));
    }

    post (new ReqLeaveSlienceMsg (static_cast<BankDatBase*> (save ? target : nullptr)));
}

//==============================================================================
void UnitOperations::unitWritePatches (int targetBank, const juce::SparseSet<int>& selection, BankDatBase* source,
                                       int startSlot, bool burn, TarqaBank* bankObject) const
{
    postKeep();

    // Empty source slots are skipped and later ones close up. With the selection {1, 2, 3}, slot 2
    // empty and startSlot 0, slot 1 goes to 0 and slot 3 to 1. Keep and leave are posted even when
    // source is null.
    int written = 0;
    if (source != nullptr)
        for (auto slot : slotsOf (selection))
        {
            const auto bytes = patchBytesOf (*source, slot);
            if (! bytes.empty())
                postWrite (targetBank, startSlot + written++, bytes, bankObject);
        }

    // Burning is skipped when nothing was written.
    if (burn && written > 0)
        postBurn();
    postLeave();
}

void UnitOperations::unitPastePatches (int targetBank, const juce::SparseSet<int>& selection, BankDatBase* source,
                                       int startSlot, int fillCount, bool burn, TarqaBank* bankObject) const
{
    const auto slots = slotsOf (selection);
    if (slots.empty())
        return;

    postKeep();

    int written = 0;
    if (source != nullptr)
        for (int p = 0; p < fillCount; ++p)
        {
            // The fill cycles through the selection. With the slots {4, 6} and a fillCount of 5,
            // the sources are 4, 6, 4, 6, 4, written to startSlot through startSlot + 4. An empty
            // source leaves its target slot unwritten instead of closing up.
            const auto bytes = patchBytesOf (*source, slots[static_cast<std::size_t> (p) % slots.size()]);
            if (! bytes.empty())
            {
                postWrite (targetBank, startSlot + p, bytes, bankObject);
                ++written;
            }
        }

    if (burn && written > 0)
        postBurn();
    postLeave();
}

bool UnitOperations::unitWriteMultiPatch (MultiTarqaDat* source, int sourceSlot, MultiTarqaBank* bankObject,
                                          int multiIndex, int targetSlot) const
{
    // Posts no keep or leave of its own; callers bracket it. It returns false, posting nothing,
    // when the source or index is invalid or the multi is not writable.
    if (source == nullptr || ! isMultiIndex (multiIndex) || ! canWriteMulti (*source, sourceSlot))
        return false;

    // The Tarqatrone line posts the lower part even when it is empty; the
    // dispatcher sends nothing for it.
    postWrite (SysExBank::upperPartBank (multiIndex), targetSlot, patchBytesOf (*source->getPart (false), sourceSlot), nullptr);
    postWrite (SysExBank::lowerPartBank (multiIndex), targetSlot, patchBytesOf (*source->getPart (true), sourceSlot), nullptr);

    const auto record = multiRecordOf (*source, sourceSlot);
    // Only the multi record request carries bankObject, so only its answer reaches the multi bank.
    post (new ReqSetMultiPatchMsg (multiIndex, targetSlot, record.data(), static_cast<int> (record.size()), bankObject));
    return true;
}

void UnitOperations::unitWriteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* source,
                                            int startSlot, bool burn, MultiTarqaBank* bankObject) const
{
    if (! isMultiIndex (multiIndex) || source == nullptr)
        return;

    // Writable slots are found first, so the progress count matches the multis actually written;
    // they are then packed from startSlot.
    std::vector<int> sources;
    for (auto slot : slotsOf (selection))
        if (canWriteMulti (*source, slot))
            sources.push_back (slot);

    tellProgressOfMultis (static_cast<int> (sources.size()));
    postKeep();

    int written = 0;
    for (auto slot : sources)
        if (unitWriteMultiPatch (source, slot, bankObject, multiIndex, startSlot + written))
            ++written;

    if (burn && written > 0)
        postBurn();
    postLeave();
}

void UnitOperations::unitPasteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* source,
                                            int startSlot, int fillCount, bool burn, MultiTarqaBank* bankObject) const
{
    const auto slots = slotsOf (selection);
    if (slots.empty() || ! isMultiIndex (multiIndex) || source == nullptr)
        return;

    // The count walks the same cycle as the writes below, so progress is told the number of multis
    // that will really be written; an unwritable source leaves a gap in the target.
    int toWrite = 0;
    for (int p = 0; p < fillCount; ++p)
        toWrite += canWriteMulti (*source, slots[static_cast<std::size_t> (p) % slots.size()]) ? 1 : 0;

    tellProgressOfMultis (toWrite);
    postKeep();

    int written = 0;
    for (int p = 0; p < fillCount; ++p)
        if (unitWriteMultiPatch (source, slots[static_cast<std::size_t> (p) % slots.size()], bankObject,
                                 multiIndex, startSlot + p))
            ++written;

    if (burn && written > 0)
        postBurn();
    postLeave();
}

//==============================================================================
void UnitOperations::unitCoverPatches (int targetBank, int targetStartSlot, const juce::SparseSet<int>& selection,
                                       int sourceBank, TarqaBank* target, BankDatBase* source) const
{
    postKeep();

    // The ranges land one after the other from the target start.
    int offset = 0;
    // Each range becomes one cover request.
    for (int r = 0; r < selection.getNumRanges(); ++r)
    {
        auto* request = new ReqCoverPatchMsg();
        request->targetBank = targetBank;
        request->targetSlot = targetStartSlot + offset;
        request->slots.addRange (selection.getRange (r));
        request->sourceBank = sourceBank;
        request->singleTarget = target;
        request->singleSource = source;
        post (request);
        // With the ranges [2,4) and [8,11) and a target start of 20, the first range lands at 20
        // and the second at 22.
        offset += selection.getRange (r).getLength();
    }

    // Unlike a write, a cover posts its burn whether or not any range was sent.
    postBurn();
    postLeave();
}

void UnitOperations::unitCoverMultiPatches (int targetIndex, int targetStartSlot, const juce::SparseSet<int>& selection,
                                            int sourceIndex, MultiTarqaBank* target, BankDatBase* source) const
{
    if (! isMultiIndex (targetIndex) || ! isMultiIndex (sourceIndex))
        return;

    postKeep();

    int offset = 0;
    for (int r = 0; r < selection.getNumRanges(); ++r)
    {
        auto* request = new ReqCoverPatchMsg();
        // Only the multi record banks are named, for both target and source; the part banks get no
        // cover request.
        request->targetBank = SysExBank::multiRecordBank (targetIndex);
        request->targetSlot = targetStartSlot + offset;
        request->slots.addRange (selection.getRange (r));
        request->sourceBank = SysExBank::multiRecordBank (sourceIndex);
        request->multiTarget = target;
        request->multiSource = source;
        post (request);
        offset += selection.getRange (r).getLength();
    }

    postBurn();
    postLeave();
}

std::vector<InsertStep> planUnitInsert (int insertionSlot, const juce::SparseSet<int>& selection)
{
    const auto t = insertionSlot;
    const auto count = selection.getNumRanges();

    if (count == 0)
        return {};

    // A single range moves as one block to t, whatever its position.
    if (count == 1)
        return { { t, selection } };

    // A unit request moves one block; a range cut in two by the insertion slot
    // cannot be moved as one.
    for (int r = 0; r < count; ++r)
    {
        const auto range = selection.getRange (r);
        // A length-one range can never satisfy this test, since no whole slot lies strictly inside
        // it.
        if (range.getLength() > 1 && range.getStart() < t && t < range.getEnd())
            return {};
    }

    std::vector<InsertStep> steps;
    const auto step = [&steps] (int slot, int first, int end)
    {
        InsertStep s;
        s.slot = slot;
        s.slots.addRange ({ first, end });
        steps.push_back (std::move (s));
    };

    // When every range lies at or above t, each one lands after those already moved. With t = 2
    // and the ranges [5,7) and [9,10), the steps are (2, [5,7)) and then (4, [9,10)).
    if (t <= selection.getRange (0).getStart())
    {
        int before = 0;
        for (int r = 0; r < count; ++r)
        {
            const auto range = selection.getRange (r);
            step (t + before, range.getStart(), range.getEnd());
            before += range.getLength();
        }
        return steps;
    }

    // Each range taken from below the insertion slot shifts the later ones
    // down by its size; each one from above lands after the ones before it.
    int u = 0, v = 0;
    // Take t = 10 and the ranges [3,5), [10,12) and [15,16). This gives the step (10, [3,5)) with
    // u = 2, no request for the range that starts at t with v = 2, and then the step (12,
    // [15,16)).
    for (int r = 0; r < count; ++r)
    {
        const auto range = selection.getRange (r);
        const auto a = range.getStart();
        const auto s = range.getLength();

        if (a < t)
        {
            step (t, a - u, range.getEnd() - u);
            u += s;
        }
        else if (a > t)
        {
            step (t + v, a, range.getEnd());
            v += s;
        }
        else
        {
            // A range that already starts at t needs no request, but later ranges from above must
            // land after it.
            v += s;
        }
    }
    return steps;
}

void UnitOperations::unitInsertPatches (int bank, int insertionSlot, const juce::SparseSet<int>& selection, TarqaBank* bankObject) const
{
    postInserts (bank, insertionSlot, selection, bankObject, nullptr);
}

void UnitOperations::unitInsertMultiPatches (int multiIndex, int insertionSlot, const juce::SparseSet<int>& selection,
                                             MultiTarqaBank* bankObject) const
{
    // Only the multi record bank is changed; the parts are not moved.
    if (isMultiIndex (multiIndex))
        postInserts (SysExBank::multiRecordBank (multiIndex), insertionSlot, selection, nullptr, bankObject);
}

void UnitOperations::unitSwapPatches (int bank, int targetSlot, const juce::SparseSet<int>& selection, TarqaBank* bankObject) const
{
    postKeep();
    // One request carries the whole selection; the unit swaps it with the block at targetSlot.
    post (new ReqSwapPatchMsg (bank, targetSlot, selection, bankObject));
    postBurn();
    postLeave();
}

void UnitOperations::unitSwapMultiPatches (int multiIndex, int targetSlot, const juce::SparseSet<int>& selection,
                                           MultiTarqaBank* bankObject) const
{
    if (! isMultiIndex (multiIndex))
        return;

    postKeep();
    post (new ReqSwapPatchMsg (SysExBank::multiRecordBank (multiIndex), targetSlot, selection, bankObject));
    postBurn();
    postLeave();
}

void UnitOperations::unitRenamePatch (int bank, int slot, juce::String name, TarqaBank* bankObject) const
{
    postKeep();
    post (new ReqRenameMsg (bank, slot, std::move (name), bankObject));
    postBurn();
    postLeave();
}

void UnitOperations::unitRenameMultiPatch (int multiIndex, int slot, juce::String name, MultiTarqaBank* bankObject) const
{
    if (! isMultiIndex (multiIndex))
        return;

    postKeep();
    post (new ReqRenameMsg (SysExBank::multiRecordBank (multiIndex), slot, std::move (name), bankObject));
    postBurn();
    postLeave();
}

void UnitOperations::unitRenameMultiPatchParts (int multiIndex, int slot, juce::StringArray names, MultiTarqaBank* bankObject) const
{
    // names[0] renames the multi record, names[1] the upper part and names[2] the lower part; any
    // count other than three posts nothing.
    if (names.size() != 3 || ! isMultiIndex (multiIndex))
        return;

    postKeep();
    post (new ReqRenameMsg (SysExBank::upperPartBank (multiIndex), slot, names[1], bankObject));
    post (new ReqRenameMsg (SysExBank::lowerPartBank (multiIndex), slot, names[2], bankObject));
    post (new ReqRenameMsg (SysExBank::multiRecordBank (multiIndex), slot, names[0], bankObject));
    postBurn();
    postLeave();
}

//==============================================================================
void UnitOperations::unitBackup (const juce::SparseSet<int>& singleBanks, const juce::SparseSet<int>& multiBanks,
                                 bool withArpPhrase, UnitBackupImage* image, SequenceOutcome outcome) const
{
    // Cut off (unplug, a unit that stops answering, Cancel) the sequence ends
    // with its requests released unanswered; the user must hear of it. A
    // failed write has said so itself.
    auto writeTried = std::make_shared<std::atomic<bool>> (false);
    // The guard's callback posts the incomplete-backup text only for a failure that happens before
    // any write was tried, and then passes the result on to the caller's outcome when one is set.
    auto guard = std::make_shared<OutcomeGuard> ([writeTried, outcome = std::move (outcome)] (bool succeeded)
    {
        if (! succeeded && ! writeTried->load())
            postStatusText (CompletionText::backupIncomplete);

        if (outcome)
            outcome (succeeded);
    });

    // A null image returns here, so the guard's only owner is dropped. Its destructor reports
    // failure, which posts the incomplete-backup text and calls outcome with false.
    if (image == nullptr)
        return;

    // The k-th selected bank goes to image bank k; more than the image holds is left out.
    int k = 0;
    for (auto bank : slotsOf (singleBanks))
        if (k < UnitBackupImage::numBanks)
            unitReadPatches (bank, allSlots(), &image->banks[k++], 0, false);

    k = 0;
    for (auto index : slotsOf (multiBanks))
        if (k < UnitBackupImage::numMultis)
            unitReadMultiPatches (index, allSlots(), &image->multis[k++], 0, false);

    // Each bank and multi read above has its own keep and leave; this bracket covers the
    // favourites, micro tunings and arp phrase.
    postKeep();
    post (new ReqGetFavMsg (&image->favourites));

    juce::SparseSet<int> tables;
    tables.addRange ({ 0, UnitBackupImage::numMicroTunings });
    unitGetMicroTunings (tables, image->microTunings);

    if (withArpPhrase)
        post (new ReqGetArpPhrase (&image->arpPhrase));

    auto* leave = new ReqLeaveSlienceMsg (image);
    // The guard stays alive as long as the leave request's callback holds it. The inner callback
    // marks that a write was tried before it reports whether the write succeeded.
    leave->responseCallback = reportingOutcome (writeBackupAfterLeave (image, [guard, writeTried] (bool written)
                                                {
                                                    writeTried->store (true);
                                                    guard->report (written);
                                                }),
                                                guard);
    post (leave);
}

void UnitOperations::unitRestore (bool withArpPhrase, UnitBackupImage& image, SequenceOutcome outcome) const
{
    auto guard = std::make_shared<OutcomeGuard> (std::move (outcome));

    // Banks the image does not hold whole are left as they are in the unit.
    for (int k = 0; k < UnitBackupImage::numBanks; ++k)
        if (image.banks[k].isFull())
            unitWritePatches (k, allSlots(), &image.banks[k], 0, false, nullptr);

    for (int k = 0; k < UnitBackupImage::numMultis; ++k)
        if (image.multis[k].isFull())
            unitWriteMultiPatches (k, allSlots(), &image.multis[k], 0, false, nullptr);

    postKeep();
    post (new ReqSetFavMsg (image.favourites.ids));

    for (int k = 0; k < UnitBackupImage::numMicroTunings; ++k)
    {
        const auto& table = image.microTunings[k];
        if (table.length > 0)
            post (new ReqSetMicroTuning (table.data, static_cast<int> (std::min<uint32_t> (table.length, MicroTuningRecord::capacityBytes)), k));
    }

    if (withArpPhrase)
        unitSetArpPhrase (image.arpPhrase);

    // The newer models store a restore only with the burn's argument 1.
    auto* link = proc->getLink ("read the connected model");
    // Without a link, argument 0 is used.
    post (new ReqBurnPatchMsg (link != nullptr && link->connectedDeviceType() >= 5 ? 1 : 0));
    auto* leave = new ReqLeaveSlienceMsg();
    // The sequence counts as finished when the leave request is answered without error.
    leave->responseCallback = reportingOutcome (checkResponse, guard);
    post (leave);
}

void UnitOperations::unitRestore (bool withArpPhrase) const
{
    unitRestore (withArpPhrase, theBackupImage());
}

void UnitOperations::unitSetArpPhrase (const std::vector<uint8_t>& phrase) const
{
    // An empty phrase posts nothing.
    if (! phrase.empty())
        post (new ReqSetArpPhrase (phrase));
}

void UnitOperations::unitGetMicroTunings (const juce::SparseSet<int>& indices, MicroTuningRecord* records) const
{
    // Every request for these indices is given the same records pointer.
    for (auto index : slotsOf (indices))
        post (new ReqGetMicroTuning (index, records));
}

void UnitOperations::unitSendFavourites (std::vector<uint16_t> ids, bool burn) const
{
    // Without burn, the favourites go out alone, with no keep or leave bracket.
    if (! burn)
    {
        post (new ReqSetFavMsg (std::move (ids)));
        return;
    }

    postKeep();
    post (new ReqSetFavMsg (std::move (ids)));
    // Favourites are stored with the burn argument 2, unlike patch edits.
    post (new ReqBurnPatchMsg (2));
    postLeave();
}

void UnitOperations::unitGetFavourites (FavFile* favourites) const
{
    post (new ReqGetFavMsg (favourites));
}

void UnitOperations::unitRequestPatchLists (FavFile* favourites, int bankCount) const
{
    postKeep();

    // The count comes from the unit: there are never more than 18 patch
    // banks and 5 multi banks to ask for.
    if (bankCount <= SysExBank::singleBankCount)
    {
        for (int bank = 0; bank < bankCount; ++bank)
            post (new ReqGetPatchListMsg (bank, nullptr, nullptr, 1, favourites));
    }
    else
    {
        for (int bank = 0; bank < SysExBank::partBankCount; ++bank)
            post (new ReqGetPatchListMsg (bank, nullptr, nullptr, 1, favourites));

        const auto multis = juce::jmin ((bankCount - SysExBank::singleBankCount) / 2, SysExBank::multiBankCount);
        for (int index = 0; index < multis; ++index)
            post (new ReqGetPatchListMsg (SysExBank::multiRecordBank (index), nullptr, nullptr, 1, favourites));
    }

    postLeave();
}

//==============================================================================
void UnitOperations::requestHardwareVersion() const
{
    auto* link = proc->getLink ("read the scan flag");
    // The scan flag is read when the request is posted, so the answer is handled according to
    // whether a scan was running at that time.
    const bool scanning = link != nullptr && link->isAutoConnecting();

    // The callback holds a copy of this object, which keeps only the dispatcher pointer.
    post (new ReqGetHardwareVer ([unit = *this, scanning] (CommRespMessage* response) { return unit.onHardwareVersion (scanning, response); }));
}

bool UnitOperations::onHardwareVersion (bool wasScanning, CommRespMessage* response) const
{
    // Returning false for a null response means the exchange is not treated as finished.
    if (response == nullptr)
        return false;

    auto* link = proc->getLink ("take the unit's answer");

    // A good answer ends a running scan and records the model and versions on the link. It returns
    // true even when the response is not a RespGetHardwareVer.
    if (response->error == 0)
    {
        if (wasScanning && link != nullptr)
            link->endScan();

        if (auto* version = dynamic_cast<RespGetHardwareVer*> (response))
        {
            HardwareVersionRecord record;
            // The firmware version is narrowed to 16 bits.
            record.firmwareVersion = static_cast<uint16_t> (version->firmwareVersion);
            record.model = version->model;
            record.secondVersion = version->secondVersion;
            record.firmwareVersionPresent = version->firmwareVersionPresent != 0;
            record.secondVersionPresent = version->secondVersionPresent != 0;

            if (link != nullptr)
                link->setConnectedDevice (record);
        }

        return true;
    }

    // Error 1 moves a scan on to the next device, and outside a scan it reports the unit's text;
    // any other error is dropped, returning false.
    if (response->error == 1)
    {
        if (wasScanning)
        {
            if (link != nullptr)
                link->detectNextDevice();
        }
        else
        {
            proc->reportError (response->text);
        }
    }

    return false;
}

//==============================================================================
void UnitOperations::unitRequestBankList() const
{
    // List kind 0 fills TarqaInfo; kind 1 fills the favourites file.
    post (new ReqGetBankListMsg (0, TarqaInfo::getInstance()));
}

void UnitOperations::unitRequestFavouriteBankList (FavFile* favourites) const
{
    post (new ReqGetBankListMsg (1, favourites));
}

void UnitOperations::unitRequestPatchList (int bank, TarqaBank* bankObject) const
{
    postKeep();
    // Unlike unitRequestPatchLists, this one list is tied to its TarqaBank and to no favourites
    // file.
    post (new ReqGetPatchListMsg (bank, bankObject, nullptr, 0, nullptr));
    postLeave();
}
