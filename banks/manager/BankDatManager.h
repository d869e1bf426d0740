#pragma once

#include "banks/model/BankDatBase.h"
#include "banks/manager/EditJobRunner.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/manager/MyTableviewBoxModel_Listener.h"
#include "banks/model/TarqaDat.h"
#include "banks/manager/UnitBankLink.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

/** The single owner of the banks the two browser panes show, and of the
    clipboard. A browser opens a bank file or an instrument bank into one of
    two manager panes and keeps only the pane number; two browsers that show
    the same bank share one pane and one bank object. Every edit of a pane's
    bank comes through the MyTableviewBoxModel_Listener operations; every
    change of a bank reaches the listeners as an asynchronous paneChanged.

    File banks are written by the manager only: the file work of renames,
    property changes, inserts, swaps and file-to-file copies runs as an edit
    job (a wait window in the program), pastes, deletes and sorts write at
    once. A bank file that could not be read is held read-only, so no edit
    writes an empty bank over it. Releasing a pane or the manager, and every
    edit, first waits for a running edit job, so no job outlives its bank. */
class BankDatManager : public MyTableviewBoxModel_Listener,
                       public BankDatBase::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The content of the bank shown in pane changed; bank is the pane's
            bank now (null when the pane was freed meanwhile).
            Called on the message thread. */
        virtual void paneChanged (int pane, BankDatBase* bank) { juce::ignoreUnused (pane, bank); }

        /** The pane was (re)opened and shows bank. Called on the message thread. */
        virtual void paneReloaded (int pane, BankDatBase* bank) { juce::ignoreUnused (pane, bank); }
    };

    /** The instance, created on the first call (message thread). */
    static BankDatManager* getInstance();

    /** The instance, or null when there is none. */
    static BankDatManager* getInstanceWithoutCreating() noexcept;

    /** Waits for a running edit job, deletes both pane banks (pane 0 first)
        and the instance. Called on the message thread. */
    static void deleteInstance();

    /** Where edit jobs run; without one they run at once on the caller's thread. */
    void setJobRunner (std::shared_ptr<EditJobRunner> runner);

    /** The instrument's banks and sequences; without one, instrument banks cannot be opened. */
    void setUnitBankLink (std::shared_ptr<UnitBankLink> link);

    //==============================================================================
    // Panes; called on the message thread.

    void addListener (Listener* listener);      // added once
    void removeListener (Listener* listener);

    /** Each returns the pane number, or -1 when both panes hold other banks. */
    int openSingleFile (juce::String path);
    int openMultiFile (juce::String path);
    int openUnitSingleBank (int bank);
    int openUnitMultiBank (int bank);

    /** Gives back one use of the pane; the last use deletes its bank. */
    void releasePane (int pane);

    /** Posts paneReloaded for the pane. */
    void notifyPaneReloaded (int pane);

    /** The pane's bank, null for a free pane or a number out of range. */
    BankDatBase* getPaneBank (int pane) const;

    /** How many browser panes use the pane; 0 for a free pane or a number out of range. */
    int getUseCount (int pane) const;

    /** True while the pane holds a bank file that could not be read, is not
        one whole bank of its kind, or may not be written: no edit changes it,
        so its file stays as it was. A save that fails reads the file again,
        so the pane then shows what is on disk and may turn read-only. */
    bool isPaneReadOnly (int pane) const;

    /** Why the pane is read-only, as a sentence a view can show (the file is
        damaged, could not be read, or may not be written); empty when it is
        not read-only. */
    juce::String getPaneReadOnlyText (int pane) const;

    /** Reads the bank's file again after a save of it failed elsewhere (a
        copy from the unit), so its panes show what is on disk. */
    void reloadAfterFailedSave (BankDatBase& bank);

    /** Blocks until no edit job is running. */
    void waitForEditJobs();

    //==============================================================================
    // MyTableviewBoxModel_Listener
    void renamePatch (int pane, int slot, juce::String name) override;
    void changeDesigner (int pane, int slot, juce::String designer) override;
    void changeCategory (int pane, int slot, std::string category) override;
    void renameMultiWithParts (int pane, int slot, std::vector<juce::String> names) override;
    void changeColour (int pane, std::set<int> slots, int colour) override;
    void insertPatches (int pane, int target, int position, juce::SparseSet<int> selection) override;
    void swapPatches (int pane, int target, juce::SparseSet<int> selection) override;
    void copyPatches (int destinationPane, int target, int position, juce::SparseSet<int> selection, int sourcePane) override;
    void copyToClipboard (int pane, juce::SparseSet<int> selection) override;
    void pasteFromClipboard (int pane, int target, int selectedCount) override;
    void deletePatches (int pane, juce::SparseSet<int> selection) override;
    void sortPatches (int pane, std::vector<int> order) override;
    void refreshBank (BankDatBase* bank) override;

    //==============================================================================
    /** Called by a held bank, on the thread that changed it: posts paneChanged
        for every pane that shows a bank of the same kind. */
    void bankDatChanged (int type, int index, juce::String path) override;

    /** The clipboards; their content is what the last copy of each kind put
        there. Each is made empty on first use (they take megabytes). Message thread. */
    TarqaDat& getClipboardBank();
    MultiTarqaDat& getClipboardMultiBank();

    static constexpr int paneCount = 2;

private:
    BankDatManager();
    ~BankDatManager() override;

    struct PaneEntry
    {
        std::unique_ptr<BankDatBase> bank;
        int useCount = 0;
        bool readOnly = false;      // the bank file could not be read, or may not be written
        juce::String readOnlyText;  // why, for the status line and the views
    };

    /** Running edit jobs; shared with the jobs so a job can end after the manager. */
    struct JobTracker
    {
        std::mutex lock;
        std::condition_variable ended;
        int running = 0;
    };

    /** Held by every operation that reads or changes panes or banks: one at a
        time, and never while an edit job runs. */
    class EditScope
    {
    public:
        explicit EditScope (BankDatManager& owner);
    private:
        std::unique_lock<std::recursive_mutex> lock;
    };

    int openBank (int type, int bankNumber, const juce::String& path);
    void refreshPaneBank (PaneEntry& entry, int type, int bankNumber, const juce::String& path);
    /** Reads the file into the pane's bank and decides whether the pane is
        read-only; report posts the reason when it is. */
    void loadFile (PaneEntry& entry, const juce::String& path, bool report);
    void deletePaneBank (PaneEntry& entry);

    BankDatBase* bankOf (int pane) const;
    bool refuseWhenReadOnly (int pane);
    void editProperty (int pane, const std::function<void (BankDatBase&)>& edit);
    void startEditJob (std::function<void()> job);
    void startSaveJob (int pane);
    bool saveAndReport (BankDatBase& bank);
    void reloadPanesOf (BankDatBase& bank);

    void postPaneNotice (int pane, bool reloaded);
    void deliverPaneNotice (int pane, bool reloaded);

    void copyBetweenFiles (BankDatBase& source, BankDatBase& destination, int target, juce::SparseSet<int> selection);
    void pasteIntoFile (BankDatBase& bank, int target, int selectedCount, const std::vector<int>& entries);
    void pasteIntoUnit (BankDatBase& bank, const BankInfo& info, int target, int selectedCount, const std::vector<int>& entries);
    std::vector<int> clipboardEntries (bool multi);

    PaneEntry panes[paneCount];
    std::unique_ptr<TarqaDat> clipboardBank;
    std::unique_ptr<MultiTarqaDat> clipboardMultiBank;
    juce::ListenerList<Listener> listeners;

    std::shared_ptr<EditJobRunner> jobRunner;
    std::shared_ptr<UnitBankLink> unitLink;
    std::shared_ptr<JobTracker> jobs = std::make_shared<JobTracker>();
    std::recursive_mutex editLock;

    // An edit job that fails to save changes the read-only state the views read.
    mutable std::mutex readOnlyLock;

    // A change notice that is still queued covers every later change of its pane.
    std::atomic<bool> changePending[paneCount] {};

    // Notices queued before the manager went away find this expired.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (BankDatManager)
};
