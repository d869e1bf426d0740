/*
 * Free functions that hand each unit request sequence to a UnitOperations built over the program's
 * dispatcher, for callers that have no operations object of their own. Each wrapper passes its
 * arguments through unchanged and returns what the operation returns. By-value names, name arrays,
 * id lists and outcome callbacks are moved on rather than copied again. The functions at the end
 * answer questions about the connection instead: whether a device link is present, whether the
 * connected device type has multi banks, and what part names a multi bank slot holds.
 */
#include "link/unit/UnitOperations.h"

#include "link/dispatch/MsgProc.h"
#include "link/transport/MidiDeviceBase.h"
#include "link/unit/MultiTarqaBank.h"

// The sequences as free functions, over the program's dispatcher: the callers
// that are given no UnitOperations of their own (the instrument-side banks,
// the panes, the backup commands) reach the unit through these.
namespace
{
// A new UnitOperations is built over the dispatcher instance on every call, so no operations
// object is kept between two calls of these functions.
UnitOperations programUnit()
{
    return UnitOperations (*MsgProc::getInstance());
}
}

// Hands the bank object on so the replies for the multi index can land in it.
void unitRequestMultiPatchLists (int multiIndex, MultiTarqaBank* bank)
{
    programUnit().unitRequestMultiPatchLists (multiIndex, bank);
}

// The target mirror receives the read slots from startSlot on; save is passed through untouched.
void unitReadPatches (int bank, const juce::SparseSet<int>& selection, TarqaDat* target, int startSlot, bool save)
{
    programUnit().unitReadPatches (bank, selection, target, startSlot, save);
}

void unitReadMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* target,
                           int startSlot, bool save)
{
    programUnit().unitReadMultiPatches (multiIndex, selection, target, startSlot, save);
}

// bankObject is the single bank that later applies what the unit confirms for targetBank.
void unitWritePatches (int targetBank, const juce::SparseSet<int>& selection, BankDatBase* source,
                       int startSlot, bool burn, TarqaBank* bankObject)
{
    programUnit().unitWritePatches (targetBank, selection, source, startSlot, burn, bankObject);
}

void unitPastePatches (int targetBank, const juce::SparseSet<int>& selection, BankDatBase* source,
                       int startSlot, int fillCount, bool burn, TarqaBank* bankObject)
{
    programUnit().unitPastePatches (targetBank, selection, source, startSlot, fillCount, burn, bankObject);
}

// The only multi write that reports back: the bool of the operation is returned as it is.
bool unitWriteMultiPatch (MultiTarqaDat* source, int sourceSlot, MultiTarqaBank* bankObject,
                          int multiIndex, int targetSlot)
{
    return programUnit().unitWriteMultiPatch (source, sourceSlot, bankObject, multiIndex, targetSlot);
}

void unitWriteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* source,
                            int startSlot, bool burn, MultiTarqaBank* bankObject)
{
    programUnit().unitWriteMultiPatches (multiIndex, selection, source, startSlot, burn, bankObject);
}

// fillCount slots are filled from startSlot, the selection being reused as the operation decides.
void unitPasteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat* source,
                            int startSlot, int fillCount, bool burn, MultiTarqaBank* bankObject)
{
    programUnit().unitPasteMultiPatches (multiIndex, selection, source, startSlot, fillCount, burn, bankObject);
}

// A copy inside the unit: source names the bank whose slots are copied, target the bank mirror
// that applies the result.
void unitCoverPatches (int targetBank, int targetStartSlot, const juce::SparseSet<int>& selection,
                       int sourceBank, TarqaBank* target, BankDatBase* source)
{
    programUnit().unitCoverPatches (targetBank, targetStartSlot, selection, sourceBank, target, source);
}

void unitCoverMultiPatches (int targetIndex, int targetStartSlot, const juce::SparseSet<int>& selection,
                            int sourceIndex, MultiTarqaBank* target, BankDatBase* source)
{
    programUnit().unitCoverMultiPatches (targetIndex, targetStartSlot, selection, sourceIndex, target, source);
}

void unitInsertPatches (int bank, int insertionSlot, const juce::SparseSet<int>& selection, TarqaBank* bankObject)
{
    programUnit().unitInsertPatches (bank, insertionSlot, selection, bankObject);
}

void unitInsertMultiPatches (int multiIndex, int insertionSlot, const juce::SparseSet<int>& selection,
                             MultiTarqaBank* bankObject)
{
    programUnit().unitInsertMultiPatches (multiIndex, insertionSlot, selection, bankObject);
}

void unitSwapPatches (int bank, int targetSlot, const juce::SparseSet<int>& selection, TarqaBank* bankObject)
{
    programUnit().unitSwapPatches (bank, targetSlot, selection, bankObject);
}

void unitSwapMultiPatches (int multiIndex, int targetSlot, const juce::SparseSet<int>& selection,
                           MultiTarqaBank* bankObject)
{
    programUnit().unitSwapMultiPatches (multiIndex, targetSlot, selection, bankObject);
}

// The name is taken by value so it can be moved into the operation without a second copy.
void unitRenamePatch (int bank, int slot, juce::String name, TarqaBank* bankObject)
{
    programUnit().unitRenamePatch (bank, slot, std::move (name), bankObject);
}

void unitRenameMultiPatch (int multiIndex, int slot, juce::String name, MultiTarqaBank* bankObject)
{
    programUnit().unitRenameMultiPatch (multiIndex, slot, std::move (name), bankObject);
}

// names carries the multi name and its two part names, in the order the multi bank's rename gives
// them.
void unitRenameMultiPatchParts (int multiIndex, int slot, juce::StringArray names, MultiTarqaBank* bankObject)
{
    programUnit().unitRenameMultiPatchParts (multiIndex, slot, std::move (names), bankObject);
}

// The outcome callback is moved into the operation, which decides when it runs.
void unitBackup (const juce::SparseSet<int>& singleBanks, const juce::SparseSet<int>& multiBanks,
                 bool withArpPhrase, UnitBackupImage* image, SequenceOutcome outcome)
{
    programUnit().unitBackup (singleBanks, multiBanks, withArpPhrase, image, std::move (outcome));
}

void unitRestore (bool withArpPhrase, UnitBackupImage& image, SequenceOutcome outcome)
{
    programUnit().unitRestore (withArpPhrase, image, std::move (outcome));
}

// Restore without an image or outcome: only the arp phrase flag is passed on.
void unitRestore (bool withArpPhrase)                                      { programUnit().unitRestore (withArpPhrase); }
void unitSetArpPhrase (const std::vector<uint8_t>& phrase)                 { programUnit().unitSetArpPhrase (phrase); }
void unitGetMicroTunings (const juce::SparseSet<int>& indices, MicroTuningRecord* records) { programUnit().unitGetMicroTunings (indices, records); }
void unitSendFavourites (std::vector<uint16_t> ids, bool burn)             { programUnit().unitSendFavourites (std::move (ids), burn); }
void unitGetFavourites (FavFile* favourites)                               { programUnit().unitGetFavourites (favourites); }
void unitRequestPatchLists (FavFile* favourites, int bankCount)            { programUnit().unitRequestPatchLists (favourites, bankCount); }
void requestHardwareVersion()                                              { programUnit().requestHardwareVersion(); }

// The response and the scanning state go in, and the operation's verdict comes straight back out.
bool onHardwareVersion (bool wasScanning, CommRespMessage* response)
{
    return programUnit().onHardwareVersion (wasScanning, response);
}

void unitRequestBankList()                                                 { programUnit().unitRequestBankList(); }
void unitRequestFavouriteBankList (FavFile* favourites)                    { programUnit().unitRequestFavouriteBankList (favourites); }
void unitRequestPatchList (int bank, TarqaBank* bankObject)                { programUnit().unitRequestPatchList (bank, bankObject); }

//==============================================================================
bool unitIsPresent()
{
    // The device pointer is read atomically and may be null when no link exists, so it is checked
    // before isDevicePresent is called.
    auto* link = g_midiDevice.load();
    return link != nullptr && link->isDevicePresent();
}

bool unitHasMultiBanks()
{
    // Decided from the connected device type alone, without asking the unit.
    return deviceHasMultiBanks (g_connectedDeviceType);
}

bool unitMultiPartNames (BankDatBase& bank, int slot, juce::String& upper, juce::String& lower)
{
    // Only a MultiTarqaBank holds part names; for any other bank false is returned and upper and
    // lower stay as the caller passed them.
    auto* unit = dynamic_cast<MultiTarqaBank*> (&bank);
    if (unit == nullptr)
        return false;

    // false selects the upper part and true the lower one.
    upper = unit->getPartName (slot, false);
    lower = unit->getPartName (slot, true);
    return true;
}
