#pragma once

#include "banks/manager/UnitBankLink.h"
#include "link/unit/UnitOperations.h"

#include <atomic>
#include <map>
#include <mutex>

class MsgProc;

/** The bank slot manager's way to the connected instrument: it makes the
    instrument-side banks (TarqaBank, MultiTarqaBank), hands every edit of
    one to the bank itself (UnitBank, found in the UnitBankRegistry), which
    posts the unit's request sequence, and posts the reads into banks held in
    memory itself.

    A released bank is taken out of every request the dispatcher holds, so no
    answer reaches it afterwards, and a read that was to save it when the unit
    is done saves nothing. The instrument-side banks are also guarded by the
    registry while requests naming them are still on their way. A bank the
    registry does not know is a wiring error: reported (reportUnwiredHook),
    and nothing is posted for it.

    Called on the message thread or on a wait window's thread, as the manager
    calls. */
class UnitSequenceBankLink final : public UnitBankLink
{
public:
    /** Posts every request to dispatcher, which must outlive this link. */
    explicit UnitSequenceBankLink (MsgProc& dispatcher);

    std::unique_ptr<BankDatBase> createUnitBank (bool multi, int bankNumber) override;
    void requestUnitBank (BankDatBase& unitBank, bool multi, int bankNumber) override;
    void requestMultiPatchLists (int multiIndex, BankDatBase& unitMultiBank) override;

    void writePatches (int bankNumber, juce::SparseSet<int> selection, BankDatBase& source,
                       int start, bool burn, BankDatBase* unitBank) override;
    void pastePatches (int bankNumber, juce::SparseSet<int> selection, BankDatBase& source,
                       int start, int fillCount, bool burn, BankDatBase* unitBank) override;
    void readPatches (int bankNumber, juce::SparseSet<int> selection, TarqaDat& target, int start, bool save) override;
    void coverPatches (int targetBank, int targetStart, juce::SparseSet<int> selection, int sourceBank,
                       BankDatBase& unitTarget, BankDatBase& unitSource) override;

    void writeMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& source,
                            int start, bool burn, BankDatBase* unitMultiBank) override;
    void pasteMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& source,
                            int start, int fillCount, bool burn, BankDatBase* unitMultiBank) override;
    void readMultiPatches (int multiIndex, juce::SparseSet<int> selection, MultiTarqaDat& target, int start, bool save) override;
    void coverMultiPatches (int targetIndex, int targetStart, juce::SparseSet<int> selection, int sourceIndex,
                            BankDatBase& unitTarget, BankDatBase& unitSource) override;

    void renameMultiPatchParts (int multiIndex, int slot, std::vector<juce::String> names, BankDatBase& unitMultiBank) override;

    void bankReleased (BankDatBase& bank) override;

    /** Takes bank (and, for a multi bank held in memory, its two part banks)
        out of every request that proc holds. Message thread. */
    static void forgetBank (MsgProc& proc, const BankDatBase& bank);

private:
    using Alive = std::shared_ptr<std::atomic<bool>>;

    /** The flag a closing save reads: false once the bank was released. */
    Alive aliveFlagOf (const BankDatBase& bank);

    /** The closing request of a read that saves bank when the unit is done. */
    void postSavingLeave (BankDatBase& bank);

    MsgProc& dispatcher;
    UnitOperations unit;
    std::mutex lock;
    std::map<const BankDatBase*, Alive> saveTargets;
};
