/*
 * Keeps the banks shown in a fixed set of panes, and lets callers that open the same file or
 * instrument bank share one pane by counting its uses. A bank is deleted when its last user
 * releases its pane. Edits and saves run as jobs; EditScope holds the edit lock and waits until
 * every job has ended, so panes change only while no job runs. A save that fails reloads the
 * bank's panes from disk, and a pane is read-only when its file could not be read or refuses
 * writes. Changes reach listeners later on the message thread, merged per pane, and are dropped
 * once the manager is gone.
 */
#include "banks/manager/BankDatManager.h"
#include "banks/files/AtomicFile.h"
#include "banks/files/BankFileSupport.h"
#include "banks/manager/BankEditTexts.h"
#include "banks/state/StatusText.h"

namespace
{
// The one manager. getInstance creates it on first use and deleteInstance clears it, so
// getInstanceWithoutCreating gives null before the first getInstance and after deleteInstance.
BankDatManager* instance = nullptr;

// Only file banks are matched by path and loaded from disk; the other kinds are instrument banks
// reached through the unit link.
bool isFileType (int type) { return type == BankInfo::singleFile || type == BankInfo::multiFile; }

/** Ends one edit job once, whether the job ran or was dropped unrun. */
class JobCompletion
{
public:
    explicit JobCompletion (std::function<void()> onEnd) : end (std::move (onEnd)) {}
    // A job dropped unrun still ends here: when the last copy of the wrapped job goes, the shared
    // completion is destroyed, so the running count still falls and waiters wake.
    ~JobCompletion() { finish(); }

    void finish()
    {
        // The exchange lets only the first of finish and the destructor run end, so a job that ran
        // is not counted off twice.
        if (! finished.exchange (true))
            end();
    }

private:
    std::function<void()> end;
    std::atomic<bool> finished { false };
};
}

//==============================================================================
BankDatManager::BankDatManager() = default;

BankDatManager::~BankDatManager()
{
    // Running jobs may still touch the panes and banks deleted below, so they are waited for
    // first.
    waitForEditJobs();

    for (auto& entry : panes)
        deletePaneBank (entry);

    if (unitLink != nullptr)
    {
        if (clipboardBank != nullptr)
            unitLink->bankReleased (*clipboardBank);

        if (clipboardMultiBank != nullptr)
            unitLink->bankReleased (*clipboardMultiBank);
    }

    // Expires the weak pointer held by pane notices still queued on the message thread, so they
    // deliver nothing.
    alive.reset();
}

TarqaDat& BankDatManager::getClipboardBank()
{
    if (clipboardBank == nullptr)
        clipboardBank = std::make_unique<TarqaDat>();

    return *clipboardBank;
}

MultiTarqaDat& BankDatManager::getClipboardMultiBank()
{
    if (clipboardMultiBank == nullptr)
        clipboardMultiBank = std::make_unique<MultiTarqaDat>();

    return *clipboardMultiBank;
}

BankDatManager* BankDatManager::getInstance()
{
    if (instance == nullptr)
        instance = new BankDatManager();

    return instance;
}

BankDatManager* BankDatManager::getInstanceWithoutCreating() noexcept
{
    return instance;
}

void BankDatManager::deleteInstance()
{
    if (instance == nullptr)
        return;

    {
        // Waits for a job or an edit on another thread before the banks go.
        EditScope scope (*instance);
    }

    // Deleted only after the scope has ended, since the lock the scope holds belongs to the
    // instance.
    delete std::exchange (instance, nullptr);
}

void BankDatManager::setJobRunner (std::shared_ptr<EditJobRunner> runner)
{
    EditScope scope (*this);
    // Set under the scope so the runner does not change while a job or an edit is using it.
    jobRunner = std::move (runner);
}

void BankDatManager::setUnitBankLink (std::shared_ptr<UnitBankLink> link)
{
    EditScope scope (*this);
    unitLink = std::move (link);
}

//==============================================================================
BankDatManager::EditScope::EditScope (BankDatManager& owner) : lock (owner.editLock)
{
    // Taken first, so no new job can start while this one waits.
    owner.waitForEditJobs();
}

void BankDatManager::waitForEditJobs()
{
    std::unique_lock<std::mutex> lock (jobs->lock);
    // Returns at once when no job runs; otherwise sleeps until a completion notifies after
    // counting its job off.
    jobs->ended.wait (lock, [this] { return jobs->running == 0; });
}

void BankDatManager::startEditJob (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock (jobs->lock);
        // Counted before the job is handed on, so a wait that starts right after this call already
        // sees it.
        ++jobs->running;
    }

    // Captures the tracker rather than this, so ending a job touches only the count and its
    // condition.
    auto completion = std::make_shared<JobCompletion> ([tracker = jobs]
    {
        {
            const std::lock_guard<std::mutex> lock (tracker->lock);
            --tracker->running;
        }

        tracker->ended.notify_all();
    });

    auto wrapped = [completion, job = std::move (job)]
    {
        job();
        completion->finish();
    };

    // Without a runner the job runs at once on this thread, and the count is back down when this
    // returns.
    if (jobRunner != nullptr)
        jobRunner->runJob (std::move (wrapped));
    else
        wrapped();
}

void BankDatManager::startSaveJob (int pane)
{
    startEditJob ([this, pane]
    {
        // Looked up when the job runs; panes do not change while a job runs.
        if (auto* bank = bankOf (pane))
            saveAndReport (*bank);
    });
}

bool BankDatManager::saveAndReport (BankDatBase& bank)
{
    // A save result of 0 means the bank was written; any other result counts as a failure.
    if (bank.save() == 0)
        return true;

    const auto path = bank.getBankInfo().path;
    // The bank's own reason comes first, then a read-only file, then the general failure text.
    postStatusText (bank.getSaveProblem().isNotEmpty() ? bank.getSaveProblem()
                    : isReadOnlyFile (bankFileAt (path)) ? BankEditTexts::readOnlyFile (path)
                    : BankEditTexts::saveFailed (path));
    reloadPanesOf (bank);
    return false;
}

void BankDatManager::reloadAfterFailedSave (BankDatBase& bank)
{
    // For callers outside any edit or job; saveAndReport already runs inside a job and reloads
    // without taking this lock.
    EditScope scope (*this);
    reloadPanesOf (bank);
}

void BankDatManager::reloadPanesOf (BankDatBase& bank)
{
    // The edit is not on disk, so it must not stay on show: the pane reads its
    // file again, and turns read-only when the file now refuses edits.
    for (int pane = 0; pane < paneCount; ++pane)
    {
        auto& entry = panes[pane];

        // Skips unused panes, panes that show another bank, and instrument banks, which have no
        // file to read again.
        if (entry.useCount <= 0 || entry.bank.get() != &bank || ! isFileType (bank.getBankInfo().type))
            continue;

        // Passes false because the failure text has already been posted.
        loadFile (entry, bank.getBankInfo().path, false);
        // The reload reaches listeners as a change notice, merged with any other change of the
        // pane still pending.
        postPaneNotice (pane, false);
    }
}

//==============================================================================
void BankDatManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void BankDatManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

int BankDatManager::openSingleFile (juce::String path)  { return openBank (BankInfo::singleFile, -1, path); }
int BankDatManager::openMultiFile (juce::String path)   { return openBank (BankInfo::multiFile, -1, path); }
int BankDatManager::openUnitSingleBank (int bank)       { return openBank (BankInfo::unitSingle, bank, {}); }
int BankDatManager::openUnitMultiBank (int bank)        { return openBank (BankInfo::unitMulti, bank, {}); }

int BankDatManager::openBank (int type, int bankNumber, const juce::String& path)
{
    // Held for the whole open, so no job sees the panes while one is being filled.
    EditScope scope (*this);

    for (int pane = 0; pane < paneCount; ++pane)
    {
        auto& entry = panes[pane];

        if (entry.useCount <= 0 || entry.bank == nullptr)
            continue;

        const auto info = entry.bank->getBankInfo();

        if (info.type != type || (isFileType (type) ? info.path != path : info.index != bankNumber))
            continue;

        // A second open of the same bank shares its pane and refreshes it: a file is read again
        // from disk and an instrument bank is requested again.
        ++entry.useCount;
        refreshPaneBank (entry, type, bankNumber, path);
        return pane;
    }

    for (int pane = 0; pane < paneCount; ++pane)
    {
        auto& entry = panes[pane];

        if (entry.useCount > 0)
            continue;

        if (type == BankInfo::singleFile)
            entry.bank = std::make_unique<TarqaDat>();
        else if (type == BankInfo::multiFile)
            entry.bank = std::make_unique<MultiTarqaDat>();
        else if (unitLink != nullptr)
            entry.bank = unitLink->createUnitBank (type == BankInfo::unitMulti, bankNumber);

        // An instrument bank needs the unit link; without one, or when the link makes no bank, the
        // open fails and the pane stays free.
        if (entry.bank == nullptr)
            return -1;

        entry.useCount = 1;
        refreshPaneBank (entry, type, bankNumber, path);
        entry.bank->addListener (this);
        return pane;
    }

    // Every pane is in use.
    return -1;
}

void BankDatManager::refreshPaneBank (PaneEntry& entry, int type, int bankNumber, const juce::String& path)
{
    if (isFileType (type))
        loadFile (entry, path, true);
    else if (unitLink != nullptr)
        unitLink->requestUnitBank (*entry.bank, type == BankInfo::unitMulti, bankNumber);
}

void BankDatManager::loadFile (PaneEntry& entry, const juce::String& path, bool report)
{
    // Stays -1 when the bank is neither kind of file bank, which then counts as unreadable.
    int result = -1;

    if (auto* single = dynamic_cast<TarqaDat*> (entry.bank.get()))
        result = single->load (path);
    else if (auto* multi = dynamic_cast<MultiTarqaDat*> (entry.bank.get()))
        result = multi->load (path);

    // An unreadable file leaves an empty bank with the file's path: saving it
    // would replace the user's file, so nothing may edit it. Nor may anything
    // edit a file the user made read-only: no edit of it could be saved.
    const bool readOnlyFile = result == 0 && isReadOnlyFile (bankFileAt (path));
    // Damage is named before an unreadable file, and an unreadable file before a read-only one.
    const auto text = entry.bank->isDamaged() ? BankEditTexts::damaged (entry.bank->getDamageText())
                    : result != 0 ? BankEditTexts::unreadable (path)
                    : readOnlyFile ? BankEditTexts::readOnlyFile (path)
                    : juce::String();
    {
        // The flag and its text change together under this lock, so the read methods never pair a
        // pane's flag with a stale text.
        const std::lock_guard<std::mutex> guard (readOnlyLock);
        entry.readOnly = result != 0 || readOnlyFile;
        entry.readOnlyText = text;
    }

    // Reloads after a failed save pass false, so only the first open reports the problem.
    if (report && text.isNotEmpty())
        postStatusText (text);
}

void BankDatManager::releasePane (int pane)
{
    if (pane < 0 || pane >= paneCount)
        return;

    EditScope scope (*this);
    auto& entry = panes[pane];

    if (entry.useCount <= 0)
        return;

    // The bank goes only when its last user releases the pane.
    if (--entry.useCount == 0)
        deletePaneBank (entry);
}

void BankDatManager::deletePaneBank (PaneEntry& entry)
{
    if (entry.bank != nullptr)
    {
        entry.bank->removeListener (this);

        if (unitLink != nullptr)
            unitLink->bankReleased (*entry.bank);

        entry.bank.reset();
    }

    entry.useCount = 0;
    const std::lock_guard<std::mutex> guard (readOnlyLock);
    entry.readOnly = false;
    entry.readOnlyText = {};
}

BankDatBase* BankDatManager::getPaneBank (int pane) const
{
    return bankOf (pane);
}

BankDatBase* BankDatManager::bankOf (int pane) const
{
    // Out-of-range and unused panes give null.
    if (pane < 0 || pane >= paneCount || panes[pane].useCount <= 0)
        return nullptr;

    return panes[pane].bank.get();
}

int BankDatManager::getUseCount (int pane) const
{
    return pane >= 0 && pane < paneCount ? panes[pane].useCount : 0;
}

bool BankDatManager::isPaneReadOnly (int pane) const
{
    if (bankOf (pane) == nullptr)
        return false;

    const std::lock_guard<std::mutex> guard (readOnlyLock);
    return panes[pane].readOnly;
}

bool BankDatManager::refuseWhenReadOnly (int pane)
{
    if (! isPaneReadOnly (pane))
        return false;

    postStatusText (getPaneReadOnlyText (pane));
    return true;
}

juce::String BankDatManager::getPaneReadOnlyText (int pane) const
{
    if (! isPaneReadOnly (pane))
        return {};

    // A read-only pane gives its reason; any other pane gives an empty text.
    const std::lock_guard<std::mutex> guard (readOnlyLock);
    return panes[pane].readOnlyText;
}

//==============================================================================
void BankDatManager::notifyPaneReloaded (int pane)
{
    if (pane >= 0 && pane < paneCount)
        postPaneNotice (pane, true);
}

void BankDatManager::bankDatChanged (int type, int index, juce::String path)
{
    // No lock: runs inside an edit or a job, and panes only change when
    // neither runs. Files carry index -1 and instrument banks an empty path,
    // so every pane that shows a bank of the kind hears of it.
    for (int pane = 0; pane < paneCount; ++pane)
    {
        auto* bank = bankOf (pane);

        if (bank == nullptr)
            continue;

        const auto info = bank->getBankInfo();

        if (info.type == type && (info.index == index || info.path == path))
            postPaneNotice (pane, false);
    }
}

void BankDatManager::refreshBank (BankDatBase* bank)
{
    if (bank == nullptr)
        return;

    const auto info = bank->getBankInfo();
    bankDatChanged (info.type, info.index, info.path);
}

void BankDatManager::postPaneNotice (int pane, bool reloaded)
{
    // While a change notice for this pane waits for the message thread, further changes post
    // nothing, since the one notice covers them. Reload notices are always posted.
    if (! reloaded && changePending[pane].exchange (true))
        return;

    // The weak pointer stops delivery once the manager is deleted, when this would no longer point
    // to a live object.
    juce::MessageManager::callAsync ([this, pane, reloaded, stillAlive = std::weak_ptr<bool> (alive)]
    {
        if (! stillAlive.expired())
            deliverPaneNotice (pane, reloaded);
    });
}

void BankDatManager::deliverPaneNotice (int pane, bool reloaded)
{
    if (pane >= paneCount)
        return;

    if (! reloaded)
        changePending[pane] = false;

    // Null when the pane has been released since the notice was posted; listeners then get null.
    auto* bank = bankOf (pane);

    if (reloaded)
        listeners.call ([pane, bank] (Listener& listener) { listener.paneReloaded (pane, bank); });
    else
        listeners.call ([pane, bank] (Listener& listener) { listener.paneChanged (pane, bank); });
}
