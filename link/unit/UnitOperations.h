#pragma once

#include "link/protocol/CommMessage.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <functional>
#include <vector>

class BankDatBase;
class TarqaDat;
class MultiTarqaDat;
class TarqaBank;
class MultiTarqaBank;
class MsgProc;
class FavFile;
class UnitBackupImage;
struct MicroTuningRecord;

/** The request sequences that read, change, back up and restore the unit.
    Each only builds requests and posts them to the dispatcher (MsgProc) in
    one go; the dispatcher applies the replies later on the message thread.
    Every sequence that changes the unit is framed by REQ_KEEP_SLIENCE and
    REQ_LEAVE_SLIENCE, with REQ_BURN_PATCH before the end when something was
    written; reading sequences have the frame without the burn.

    Bank numbers: single banks 0-7; for multi bank i (0-4) the upper parts in
    bank i + 8, the lower parts in i + 13, the multi records as i | 0x80 (plain
    i in multi-record reads and writes). Selections are ascending slot ranges.

    Callable on any thread: a sequence's requests reach the unit in posting
    order. The objects named must outlive the sequence. */

/** Told once, on the message thread, how a whole-unit sequence ended: true
    when its closing request finished (and a backup's file was written),
    false when it failed, was cancelled or was dropped with the queues. */
using SequenceOutcome = std::function<void (bool succeeded)>;

/** The request sequences over one dispatcher: the link's one way to the
    unit for everything above it. The link wiring hands it the dispatcher;
    the functions of the same names below use the program's dispatcher.
    A small value: copy it freely, but the dispatcher must outlive it and
    every sequence it posted. */
class UnitOperations
{
public:
    explicit UnitOperations (MsgProc& dispatcher) noexcept;

    // Reading -----------------------------------------------------------------
    void unitRequestMultiPatchLists (int multiIndex, MultiTarqaBank* bank) const;
    void unitReadPatches (int bank, const juce::SparseSet<int>& selection, TarqaDat* target, int startSlot, bool save) const;
    void unitReadMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* target,
                               int startSlot, bool save) const;

    // Writing -----------------------------------------------------------------
    void unitWritePatches (int targetBank, const juce::SparseSet<int>& selection, BankDatBase* source,
                           int startSlot, bool burn, TarqaBank* bankObject) const;
    void unitPastePatches (int targetBank, const juce::SparseSet<int>& selection, BankDatBase* source,
                           int startSlot, int fillCount, bool burn, TarqaBank* bankObject) const;

    /** Posts the two part patches and the record of one multi; false (nothing
        posted) when the source multi lacks what the line needs. */
    bool unitWriteMultiPatch (MultiTarqaDat* source, int sourceSlot, MultiTarqaBank* bankObject,
                              int multiIndex, int targetSlot) const;
    void unitWriteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* source,
                                int startSlot, bool burn, MultiTarqaBank* bankObject) const;
    void unitPasteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* source,
                                int startSlot, int fillCount, bool burn, MultiTarqaBank* bankObject) const;

    // Editing inside the unit -------------------------------------------------
    void unitCoverPatches (int targetBank, int targetStartSlot, const juce::SparseSet<int>& selection,
                           int sourceBank, TarqaBank* target, BankDatBase* source) const;
    void unitCoverMultiPatches (int targetIndex, int targetStartSlot, const juce::SparseSet<int>& selection,
                                int sourceIndex, MultiTarqaBank* target, BankDatBase* source) const;

    /** Moves the selection as one block before slot insertionSlot, in as many
        single-range requests as needed. Posts nothing, and shows the insert
        refusal, when a range of more than one slot strictly contains the
        insertion slot: no request sequence moves such a block correctly. */
    void unitInsertPatches (int bank, int insertionSlot, const juce::SparseSet<int>& selection, TarqaBank* bankObject) const;
    void unitInsertMultiPatches (int multiIndex, int insertionSlot, const juce::SparseSet<int>& selection,
                                 MultiTarqaBank* bankObject) const;

    void unitSwapPatches (int bank, int targetSlot, const juce::SparseSet<int>& selection, TarqaBank* bankObject) const;
    void unitSwapMultiPatches (int multiIndex, int targetSlot, const juce::SparseSet<int>& selection,
                               MultiTarqaBank* bankObject) const;

    void unitRenamePatch (int bank, int slot, juce::String name, TarqaBank* bankObject) const;
    void unitRenameMultiPatch (int multiIndex, int slot, juce::String name, MultiTarqaBank* bankObject) const;

    /** names holds {multi, upper part, lower part}; any other count posts nothing. */
    void unitRenameMultiPatchParts (int multiIndex, int slot, juce::StringArray names, MultiTarqaBank* bankObject) const;

    // The whole unit ----------------------------------------------------------
    /** Reads the selected single banks (k-th into image bank k, at most 8) and
        multi banks (at most 5), the favourites, the 32 micro-tuning tables and,
        when wanted, the arpeggio phrase into image; the closing request writes
        the image to its file. The caller has reset the image and set its path.
        A backup cut off before the write (unplug, no answer, Cancel) says so on
        the status line (CompletionText::backupIncomplete); nothing is written. */
    void unitBackup (const juce::SparseSet<int>& singleBanks, const juce::SparseSet<int>& multiBanks,
                     bool withArpPhrase, UnitBackupImage* image, SequenceOutcome outcome = {}) const;

    /** Sends what the image holds: every full single and multi bank, the
        favourites, the micro-tuning tables that have bytes and, when wanted, the
        phrase; then burns. The caller has read a backup file into the image. */
    void unitRestore (bool withArpPhrase, UnitBackupImage& image, SequenceOutcome outcome = {}) const;
    void unitRestore (bool withArpPhrase) const;

    void unitSetArpPhrase (const std::vector<uint8_t>& phrase) const;
    void unitGetMicroTunings (const juce::SparseSet<int>& indices, MicroTuningRecord* records) const;
    void unitSendFavourites (std::vector<uint16_t> ids, bool burn) const;
    void unitGetFavourites (FavFile* favourites) const;

    /** The patch lists behind the favourites: bankCount is the number of names
        in the unit's bank list. */
    void unitRequestPatchLists (FavFile* favourites, int bankCount) const;

    // Connecting --------------------------------------------------------------
    /** Asks the newly opened unit for its model; the scan flag is read now. */
    void requestHardwareVersion() const;

    /** The version request's callback; wasScanning is the scan flag at posting. */
    bool onHardwareVersion (bool wasScanning, CommRespMessage* response) const;

    // What the panes ask of the unit ------------------------------------------
    /** Asks for the unit's bank names for the panes' bank selectors (TarqaInfo). */
    void unitRequestBankList() const;

    /** Asks for the unit's bank names to rebuild favourites with. */
    void unitRequestFavouriteBankList (FavFile* favourites) const;

    /** Asks for the names of single bank bank into bankObject. */
    void unitRequestPatchList (int bank, TarqaBank* bankObject) const;

private:
    void post (ComnReqMessage* request) const;
    void postKeep() const;
    void postBurn() const;
    void postLeave() const;
    void tellProgressOfMultis (int count) const;
    void postWrite (int bank, int slot, const std::vector<uint8_t>& bytes, TarqaBank* bankObject) const;
    void postInserts (int bank, int insertionSlot, const juce::SparseSet<int>& selection,
                      TarqaBank* single, MultiTarqaBank* multi) const;

    MsgProc* proc;
};

// The same sequences, posted to the program's dispatcher (MsgProc::getInstance).
// Reading ---------------------------------------------------------------------
void unitRequestMultiPatchLists (int multiIndex, MultiTarqaBank* bank);
void unitReadPatches (int bank, const juce::SparseSet<int>& selection, TarqaDat* target, int startSlot, bool save);
void unitReadMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* target,
                           int startSlot, bool save);

// Writing ---------------------------------------------------------------------
void unitWritePatches (int targetBank, const juce::SparseSet<int>& selection, BankDatBase* source,
                       int startSlot, bool burn, TarqaBank* bankObject);
void unitPastePatches (int targetBank, const juce::SparseSet<int>& selection, BankDatBase* source,
                       int startSlot, int fillCount, bool burn, TarqaBank* bankObject);

bool unitWriteMultiPatch (MultiTarqaDat* source, int sourceSlot, MultiTarqaBank* bankObject,
                          int multiIndex, int targetSlot);
void unitWriteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* source,
                            int startSlot, bool burn, MultiTarqaBank* bankObject);
void unitPasteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* source,
                            int startSlot, int fillCount, bool burn, MultiTarqaBank* bankObject);

// Editing inside the unit -----------------------------------------------------
void unitCoverPatches (int targetBank, int targetStartSlot, const juce::SparseSet<int>& selection,
                       int sourceBank, TarqaBank* target, BankDatBase* source);
void unitCoverMultiPatches (int targetIndex, int targetStartSlot, const juce::SparseSet<int>& selection,
                            int sourceIndex, MultiTarqaBank* target, BankDatBase* source);

void unitInsertPatches (int bank, int insertionSlot, const juce::SparseSet<int>& selection, TarqaBank* bankObject);
void unitInsertMultiPatches (int multiIndex, int insertionSlot, const juce::SparseSet<int>& selection,
                             MultiTarqaBank* bankObject);

void unitSwapPatches (int bank, int targetSlot, const juce::SparseSet<int>& selection, TarqaBank* bankObject);
void unitSwapMultiPatches (int multiIndex, int targetSlot, const juce::SparseSet<int>& selection,
                           MultiTarqaBank* bankObject);

void unitRenamePatch (int bank, int slot, juce::String name, TarqaBank* bankObject);
void unitRenameMultiPatch (int multiIndex, int slot, juce::String name, MultiTarqaBank* bankObject);

void unitRenameMultiPatchParts (int multiIndex, int slot, juce::StringArray names, MultiTarqaBank* bankObject);

// The whole unit ----------------------------------------------------------------
void unitBackup (const juce::SparseSet<int>& singleBanks, const juce::SparseSet<int>& multiBanks,
                 bool withArpPhrase, UnitBackupImage* image, SequenceOutcome outcome = {});

void unitRestore (bool withArpPhrase, UnitBackupImage& image, SequenceOutcome outcome = {});
void unitRestore (bool withArpPhrase);

void unitSetArpPhrase (const std::vector<uint8_t>& phrase);
void unitGetMicroTunings (const juce::SparseSet<int>& indices, MicroTuningRecord* records);
void unitSendFavourites (std::vector<uint16_t> ids, bool burn);
void unitGetFavourites (FavFile* favourites);

void unitRequestPatchLists (FavFile* favourites, int bankCount);

// Connecting ------------------------------------------------------------------
void requestHardwareVersion();

bool onHardwareVersion (bool wasScanning, CommRespMessage* response);

// What the panes ask of the unit (see UnitOperations) -------------------------
void unitRequestBankList();
void unitRequestFavouriteBankList (FavFile* favourites);
void unitRequestPatchList (int bank, TarqaBank* bankObject);

/** True while the link reaches a unit. */
bool unitIsPresent();

/** True when the connected model has multi banks. */
bool unitHasMultiBanks();

/** The two part names of a multi in an instrument-side multi bank; false
    (names untouched) when bank is not one. */
bool unitMultiPartNames (BankDatBase& bank, int slot, juce::String& upper, juce::String& lower);

/** The requests of an insert, as posted, for a bank byte and its selection
    (exposed for tests). Empty when the insert posts nothing (see
    UnitOperations::unitInsertPatches). */
struct InsertStep
{
    int slot = 0;
    juce::SparseSet<int> slots;
};
std::vector<InsertStep> planUnitInsert (int insertionSlot, const juce::SparseSet<int>& selection);
