// The edits of the bank slot manager under the 128-slot rules.

#include "banks/manager/BankDatManager.h"
#include "banks/manager/BankEditTexts.h"
#include "banks/state/LinePolicy.h"
#include "banks/state/StatusText.h"

#include <algorithm>
#include <bitset>

namespace
{
// Every slot check below is measured against this count, which the file's own comments take as
// 128: slots run 0-127, and 128 is only a drop position.
constexpr int slotCount = SlotSize::slotsPerBank;

bool isFileType (int type)  { return type == BankInfo::singleFile || type == BankInfo::multiFile; }
// Unit and file banks share the single-or-multi kind, so a copy may mix a file with the unit but
// never a single with a multi.
bool isMultiType (int type) { return type == BankInfo::multiFile || type == BankInfo::unitMulti; }
bool isValidSlot (int slot) { return slot >= 0 && slot < slotCount; }

// A drop target: a slot, or 128 for the place after the last one.
bool isTarget (int slot) { return slot >= 0 && slot <= slotCount; }

// The ways a copy between the panes can involve the unit, singles and multis alike.
enum class UnitCopy
{
    fileToUnit,
    unitToFile,
    withinUnit
};

// Only reached when at least one side is a unit bank, since copyPatches handles file-to-file
// copies before it; a file source therefore means the destination is the unit. Example: unitSingle
// to singleFile gives unitToFile, and unitMulti to unitMulti gives withinUnit.
UnitCopy unitCopyOf (int fromType, int toType)
{
    if (isFileType (fromType))
        return UnitCopy::fileToUnit;

    return isFileType (toType) ? UnitCopy::unitToFile : UnitCopy::withinUnit;
}

/** count, first and last of a selection; empty when it holds no slot or one out of range. */
struct SelectionFacts
{
    // SparseSet keeps its values ascending, so selection[0] is the lowest slot and selection[count
    // - 1] the highest. An empty selection sets first and last to 0 with count 0, which isUsable
    // rejects.
    explicit SelectionFacts (const juce::SparseSet<int>& selection)
        : count (selection.size()),
          first (count > 0 ? selection[0] : 0),
          last (count > 0 ? selection[count - 1] : 0)
    {
    }

    // Checking only the two ends is enough because every other value lies between them; e.g. {3,
    // 7, 130} fails on last = 130.
    bool isUsable() const { return count > 0 && isValidSlot (first) && isValidSlot (last); }

    const int count, first, last;
};

/** A single slot has data when its patch of the current line has bytes; a
    multi slot when its multi record has. */
bool hasData (BankDatBase& bank, int slot, bool multi)
{
    // Only the returned length is used, so no buffer is passed; a result of 1 or more counts as
    // data, 0 or less as empty.
    if (multi)
        return bank.getLineMultiData (slot, nullptr) >= 1;

    return bank.getLinePatchData (slot, nullptr) >= 1;
}

// Each slot is added as a one-wide range, so the result is ascending whatever the input order, and
// a repeated slot counts once.
juce::SparseSet<int> selectionOfSlots (const std::vector<int>& slots)
{
    juce::SparseSet<int> selection;

    for (auto slot : slots)
        selection.addRange ({ slot, slot + 1 });

    return selection;
}

/** Copies slot from[i] of source to slot target + i of destination, for
    file banks of one kind. The whole list is read before anything is
    written: source and destination may be one bank, and an overlapping copy
    must not read what it wrote. Multis move piece by piece, so one without
    its lower part still moves. */
void copySlotsThroughScratch (BankDatBase& source, BankDatBase& destination, const std::vector<int>& from, int target)
{
    const auto count = from.size();

    // The kind is taken from the destination alone; callers pair banks of one kind, so the source
    // answers the same calls.
    if (isMultiType (destination.getBankInfo().type))
    {
        // All records are read into this vector first. Example: copying slots {0, 1} of a bank to
        // target 1 gives slot 1 the old slot 0 and slot 2 the old slot 1; writing while reading
        // would put old slot 0 into both.
        std::vector<MultiPatchRecord> records (count);

        for (size_t i = 0; i < count; ++i)
            source.getMultiPatch (from[i], &records[i]);

        for (size_t i = 0; i < count; ++i)
            destination.setMultiPatch (target + (int) i, &records[i]);

        return;
    }

    auto* sourceFile = dynamic_cast<TarqaDat*> (&source);
    auto* destinationFile = dynamic_cast<TarqaDat*> (&destination);

    // Single banks are copied slot by slot through TarqaDat; if either bank is not one, nothing is
    // copied and no message is posted.
    if (sourceFile == nullptr || destinationFile == nullptr)
        return;

    // The scratch bank lives on the heap, as a whole bank takes megabytes. Its slots 0 to count -
    // 1 hold the list in order, so count must stay within one bank, which the callers' 128-slot
    // limits ensure.
    auto scratch = std::make_unique<TarqaDat>();

    for (size_t i = 0; i < count; ++i)
        scratch->copySlotFrom (*sourceFile, from[i], (int) i);

    for (size_t i = 0; i < count; ++i)
        destinationFile->copySlotFrom (*scratch, (int) i, target + (int) i);
}

/** True when order names slots 0-127 only, none twice. */
bool isPlainOrder (const std::vector<int>& order, size_t size)
{
    // One bit per slot finds repeats; e.g. {2, 0, 2} fails at its third entry. An order shorter
    // than a bank still passes. size must not exceed order.size().
    std::bitset<slotCount> seen;

    for (size_t i = 0; i < size; ++i)
    {
        if (! isValidSlot (order[i]) || seen.test ((size_t) order[i]))
            return false;

        seen.set ((size_t) order[i]);
    }

    return true;
}
}

//==============================================================================
void BankDatManager::editProperty (int pane, const std::function<void (BankDatBase&)>& edit)
{
    // The edit lock is recursive, so renamePatch can hold its own scope and still call this method
    // on the same thread.
    EditScope scope (*this);
    auto* bank = bankOf (pane);

    // A free pane or a read-only pane ends the edit here, before the bank is touched.
    if (bank == nullptr || refuseWhenReadOnly (pane))
        return;

    // Instrument banks forward a rename to the unit and ignore the other properties.
    edit (*bank);

    // Written even when nothing changed (an empty slot is not renamed).
    if (isFileType (bank->getBankInfo().type))
        startSaveJob (pane);
}

// The unchanged-name test and the edit run under one scope, so no other edit can change the name
// between them.
void BankDatManager::renamePatch (int pane, int slot, juce::String name)
{
    EditScope scope (*this);

    // The same name is no edit: nothing goes to the unit and no file is written.
    if (auto* bank = bankOf (pane); bank != nullptr && isValidSlot (slot) && bank->getPatchName (slot) == name)
        return;

    // The lambda captures slot and name by reference, which holds because editProperty calls it
    // before returning.
    editProperty (pane, [&] (BankDatBase& bank) { bank.setPatchName (slot, name); });
}

void BankDatManager::changeDesigner (int pane, int slot, juce::String designer)
{
    // Unlike a rename, setting the same designer again is not filtered out, so a file bank is
    // written anyway.
    editProperty (pane, [&] (BankDatBase& bank) { bank.setPatchDesigner (slot, designer); });
}

void BankDatManager::changeCategory (int pane, int slot, std::string category)
{
    editProperty (pane, [&] (BankDatBase& bank) { bank.setPatchCategory (slot, category); });
}

// Every slot in the set gets the one colour in a single edit, followed by a single save.
void BankDatManager::changeColour (int pane, std::set<int> slots, int colour)
{
    editProperty (pane, [&] (BankDatBase& bank) { bank.setPatchColour (slots, colour); });
}

void BankDatManager::renameMultiWithParts (int pane, int slot, std::vector<juce::String> names)
{
    EditScope scope (*this);
    auto* bank = bankOf (pane);

    if (bank == nullptr)
        return;

    // Only a unit multi bank or a multi file bank is renamed; a single bank passes through with no
    // effect.
    const auto info = bank->getBankInfo();

    if (info.type == BankInfo::unitMulti)
    {
        // A unit rename needs a valid slot, exactly three names and a unit link, or it is dropped
        // silently; no read-only test applies to a unit bank.
        if (isValidSlot (slot) && names.size() == 3 && unitLink != nullptr)
            unitLink->renameMultiPatchParts (info.index, slot, names, *bank);
    }
    else if (auto* multi = dynamic_cast<MultiTarqaDat*> (bank); multi != nullptr && info.type == BankInfo::multiFile)
    {
        // Three names equal to the multi's own name, then getPart (false)'s and getPart (true)'s
        // names, in that order, are no edit, so nothing is written.
        if (names.size() == 3 && multi->getPatchName (slot) == names[0]
             && multi->getPart (false)->getPatchName (slot) == names[1]
             && multi->getPart (true)->getPatchName (slot) == names[2])
            return;

        // The unchanged test comes first, so an unchanged rename never reaches the read-only test.
        if (refuseWhenReadOnly (pane))
            return;

        // renameWithParts takes a StringArray, so the names are copied across in their given
        // order.
        juce::StringArray all;

        for (auto& name : names)
            all.add (name);

        multi->renameWithParts (slot, all);
        startSaveJob (pane);
    }
}

//==============================================================================
void BankDatManager::insertPatches (int pane, int target, int position, juce::SparseSet<int> selection)
{
    EditScope scope (*this);
    auto* bank = bankOf (pane);
    const SelectionFacts facts (selection);

    if (bank == nullptr || ! facts.isUsable() || ! isTarget (target))
        return;

    const auto info = bank->getBankInfo();
    // A position of 2 places the block after target; any other value places it before. Example:
    // target 10 with position 2 inserts at 11.
    const auto insertionPoint = position == 2 ? target + 1 : target;

    // The block would not move, or would split one of the ranges it takes along.
    bool refused = false;

    // For one contiguous block, every insertion point from its first slot to one past its end
    // leaves it where it is. Example: slots 5-7 (first 5, count 3) refuse points 5 through 8.
    if (selection.getNumRanges() == 1)
    {
        refused = facts.first <= insertionPoint && insertionPoint <= facts.first + facts.count;
    }
    else
    {
        // With several ranges, a point is refused only when it falls strictly inside a range of
        // two or more slots; single-slot ranges and points on range edges pass.
        for (int r = 0; r < selection.getNumRanges() && ! refused; ++r)
        {
            const auto range = selection.getRange (r);
            refused = range.getLength() > 1 && range.getStart() < insertionPoint && insertionPoint < range.getEnd();
        }
    }

    if (refused)
    {
        postStatusText (BankEditTexts::insertPositionNotAllowed);
        return;
    }

    // Unit banks take the insert at once, with no edit job, data check or file save; a unit multi
    // then has its name lists requested again.
    if (! isFileType (info.type))
    {
        bank->insertPatches (insertionPoint, selection);

        if (info.type == BankInfo::unitMulti && unitLink != nullptr)
            unitLink->requestMultiPatchLists (info.index, *bank);

        return;
    }

    if (refuseWhenReadOnly (pane))
        return;

    const bool multi = info.type == BankInfo::multiFile;

    // The data checks run inside the job, and the job copies every value it needs. bank stays
    // valid because releasing a pane first waits for running jobs.
    startEditJob ([this, bank, target, position, selection, facts, multi, insertionPoint]
    {
        // Moving an empty slot is refused before anything changes.
        for (int i = 0; i < facts.count; ++i)
        {
            if (! hasData (*bank, selection[i], multi))
            {
                postStatusText (BankEditTexts::insertEmptyItem);
                return;
            }
        }

        // Every slot the block passes over must hold something to close the gap with.
        const auto spanStart = target < facts.first ? (position == 2 ? target + 1 : target) : facts.first;
        // Moving up, the span runs from the insertion point to the block's last slot; moving down,
        // from the block's first slot to the slot before the insertion point. Example: block 10-12
        // with target 4 checks 4-12; target 20 with position 2 checks 10-20, and with other
        // positions 10-19.
        const auto spanEnd = target < facts.first ? facts.first + facts.count - 1 : (position == 2 ? target : target - 1);

        for (int slot = spanStart; slot <= spanEnd; ++slot)
        {
            if (! hasData (*bank, slot, multi))
            {
                postStatusText (BankEditTexts::insertPositionNotAllowed);
                return;
            }
        }

        // The insert and save run only when every check has passed; a refused job leaves both bank
        // and file as they were.
        bank->insertPatches (insertionPoint, selection);
        saveAndReport (*bank);
    });
}

void BankDatManager::swapPatches (int pane, int target, juce::SparseSet<int> selection)
{
    EditScope scope (*this);
    auto* bank = bankOf (pane);
    const SelectionFacts facts (selection);

    if (bank == nullptr || ! facts.isUsable() || ! isTarget (target))
        return;

    // More than one slot needs room for the whole block from target on; e.g. three slots at target
    // 126 find only 2 places and are refused.
    if (facts.count > 1 && facts.count > slotCount - target)
    {
        postStatusText (BankEditTexts::swapRangeExceeded);
        return;
    }

    // A target strictly between the block's first and last slots would overlap it. The room test
    // also stops one slot at target 128, since 128 + 1 exceeds 128.
    if ((facts.first < target && target < facts.last) || target + facts.count > slotCount)
    {
        postStatusText (BankEditTexts::swapPositionNotAllowed);
        return;
    }

    // Unit banks swap directly, with no edit job or save; file banks swap and save inside one job.
    if (! isFileType (bank->getBankInfo().type))
    {
        bank->swapPatches (target, selection);
        return;
    }

    if (refuseWhenReadOnly (pane))
        return;

    startEditJob ([this, bank, target, selection]
    {
        bank->swapPatches (target, selection);
        saveAndReport (*bank);
    });
}

//==============================================================================
void BankDatManager::copyPatches (int destinationPane, int target, int, juce::SparseSet<int> selection, int sourcePane)
{
    // Unlike an insert, the position argument is not used; the copy starts at target itself.
    EditScope scope (*this);
    auto* source = bankOf (sourcePane);
    auto* destination = bankOf (destinationPane);
    const SelectionFacts facts (selection);

    if (source == nullptr || destination == nullptr || ! facts.isUsable() || ! isTarget (target))
        return;

    const auto from = source->getBankInfo();
    const auto to = destination->getBankInfo();

    // Nothing can be copied to the place after the last slot.
    if ((facts.count >= 2 && facts.count > slotCount - target) || target >= slotCount)
    {
        postStatusText (BankEditTexts::copyRangeExceeded);
        return;
    }

    // Single and multi banks never mix, and a pane without a bank takes part in no copy.
    if (isMultiType (from.type) != isMultiType (to.type) || from.type == BankInfo::none || to.type == BankInfo::none)
        return;

    // Only a file destination is tested for read-only; a unit destination is written through the
    // unit link.
    if (isFileType (to.type) && refuseWhenReadOnly (destinationPane))
        return;

    // Two files are copied inside one edit job that also saves the destination; the source file is
    // only read.
    if (isFileType (from.type) && isFileType (to.type))
    {
        startEditJob ([this, source, destination, target, selection]
        {
            copyBetweenFiles (*source, *destination, target, selection);
            saveAndReport (*destination);
        });
        return;
    }

    // Every remaining case involves the unit, so without a unit link the copy is dropped.
    if (unitLink == nullptr)
        return;

    const bool multi = isMultiType (to.type);

    switch (unitCopyOf (from.type, to.type))
    {
        case UnitCopy::fileToUnit:
            // A single copy hands the source on as a plain bank. A multi copy needs a
            // MultiTarqaDat source, and without one the method returns before the refreshes below.
            if (! multi)
                unitLink->writePatches (to.index, selection, *source, target, true, destination);
            else if (auto* multiFile = dynamic_cast<MultiTarqaDat*> (source))
                unitLink->writeMultiPatches (to.index, selection, *multiFile, target, true, destination);
            else
                return;
            break;

        case UnitCopy::unitToFile:
            // The file destination must match the copy's kind; a mismatch returns before any
            // refresh.
            if (auto* file = dynamic_cast<TarqaDat*> (destination); file != nullptr && ! multi)
                unitLink->readPatches (from.index, selection, *file, target, true);
            else if (auto* multiFile = dynamic_cast<MultiTarqaDat*> (destination); multiFile != nullptr && multi)
                unitLink->readMultiPatches (from.index, selection, *multiFile, target, true);
            else
                return;
            break;

        case UnitCopy::withinUnit:
            // Within the unit, the destination index and target come first and the source index
            // follows.
            if (multi)
                unitLink->coverMultiPatches (to.index, target, selection, from.index, *destination, *source);
            else
                unitLink->coverPatches (to.index, target, selection, from.index, *destination, *source);
            break;
    }

    // A multi bank of the unit that was copied to asks for its name lists
    // again; a copy between a file and the unit refreshes its source.
    if (multi && ! isFileType (to.type))
        unitLink->requestMultiPatchLists (to.index, *destination);

    if (isFileType (from.type) != isFileType (to.type))
        refreshBank (source);
}

void BankDatManager::copyBetweenFiles (BankDatBase& source, BankDatBase& destination, int target, juce::SparseSet<int> selection)
{
    // The selection is flattened into an ascending list, so gaps close up: slots {3, 7} copied to
    // target 10 land in 10 and 11.
    std::vector<int> from;

    for (int i = 0; i < selection.size(); ++i)
        from.push_back (selection[i]);

    copySlotsThroughScratch (source, destination, from, target);
}

//==============================================================================
void BankDatManager::copyToClipboard (int pane, juce::SparseSet<int> selection)
{
    EditScope scope (*this);
    auto* bank = bankOf (pane);
    const SelectionFacts facts (selection);

    if (bank == nullptr || ! facts.isUsable())
        return;

    // Each case clears only the clipboard of its own kind, so copying singles leaves the multi
    // clipboard as it was, and the other way round.
    const auto info = bank->getBankInfo();

    switch (info.type)
    {
        case BankInfo::singleFile:
            if (auto* file = dynamic_cast<TarqaDat*> (bank))
            {
                // Empty slots are skipped and the rest are packed from clipboard slot 0. Example:
                // selecting 2, 5 and 9 with slot 5 empty puts slot 2 at 0 and slot 9 at 1.
                getClipboardBank().clearSlots();
                int next = 0;

                for (int i = 0; i < facts.count; ++i)
                    if (hasData (*file, selection[i], false))
                        getClipboardBank().copySlotFrom (*file, selection[i], next++);
            }
            break;

        case BankInfo::multiFile:
        {
            getClipboardMultiBank().clear();
            auto record = std::make_unique<MultiPatchRecord>();
            int next = 0;

            // A record counts as data when getMultiPatch returns more than 0; the one heap record
            // is reused for every slot.
            for (int i = 0; i < facts.count; ++i)
                if (bank->getMultiPatch (selection[i], record.get()) > 0)
                    getClipboardMultiBank().setMultiPatch (next++, record.get());

            break;
        }

        // The clipboard has no file, so the unit reads are not saved afterwards.
        case BankInfo::unitSingle:
            // The clipboard is cleared even without a unit link, so such a copy leaves it empty.
            getClipboardBank().clearSlots();

            if (unitLink != nullptr)
                unitLink->readPatches (info.index, selection, getClipboardBank(), 0, false);

            break;

        case BankInfo::unitMulti:
            getClipboardMultiBank().clear();

            if (unitLink != nullptr)
                unitLink->readMultiPatches (info.index, selection, getClipboardMultiBank(), 0, false);

            break;

        default:
            break;
    }
}

std::vector<int> BankDatManager::clipboardEntries (bool multi)
{
    // The used entries in slot order: a clipboard filled from the unit may have holes.
    std::vector<int> entries;
    auto& clipboard = multi ? static_cast<BankDatBase&> (getClipboardMultiBank()) : getClipboardBank();

    for (int slot = 0; slot < slotCount; ++slot)
        if (hasData (clipboard, slot, multi))
            entries.push_back (slot);

    return entries;
}

void BankDatManager::pasteFromClipboard (int pane, int target, int selectedCount)
{
    EditScope scope (*this);
    auto* bank = bankOf (pane);

    if (bank == nullptr || ! isTarget (target))
        return;

    const auto info = bank->getBankInfo();
    const auto entries = clipboardEntries (isMultiType (info.type));
    const auto n = (int) entries.size();

    // When more than one slot is selected, the selection must outnumber the clipboard entries, so
    // the clipboard repeats over it; one selected slot takes the clipboard as it is. Example: 3
    // entries with 5 selected passes, 3 with 3 is refused, and 0 selected is refused even before
    // the empty test.
    if (n >= selectedCount && selectedCount != 1)
    {
        postStatusText (BankEditTexts::selectSlotToPaste);
        return;
    }

    if (n < 1)
    {
        postStatusText (BankEditTexts::nothingInClipboard);
        return;
    }

    // The room check counts clipboard entries, not selected slots; a longer repeated fill is cut
    // at slot 127 by pasteIntoFile. Example: 4 entries at target 126 are refused, while one entry
    // fits at 127.
    if ((n > 1 && n > slotCount - target) || target >= slotCount)
    {
        postStatusText (BankEditTexts::pasteRangeExceeded);
        return;
    }

    // Unit pastes go to the unit link with no read-only test; file pastes are written here at
    // once, not as an edit job.
    if (! isFileType (info.type))
    {
        pasteIntoUnit (*bank, info, target, selectedCount, entries);
        return;
    }

    if (refuseWhenReadOnly (pane))
        return;

    pasteIntoFile (*bank, target, selectedCount, entries);
    saveAndReport (*bank);
}

void BankDatManager::pasteIntoFile (BankDatBase& bank, int target, int selectedCount, const std::vector<int>& entries)
{
    // One selected slot takes the whole clipboard; more selected slots than
    // entries are filled by repeating the clipboard from its start.
    const auto n = (int) entries.size();
    // Example: 3 entries and 5 selected slots at target 10 fill slots 10-14 with entries 0, 1, 2,
    // 0, 1. n is at least 1, because the caller refuses an empty clipboard, so j % n is defined.
    const auto fill = selectedCount > n ? selectedCount : n;

    if (isMultiType (bank.getBankInfo().type))
    {
        auto record = std::make_unique<MultiPatchRecord>();

        // The loop also stops after the last slot, so a fill that would run past slot 127 is cut
        // short.
        for (int j = 0; j < fill && isValidSlot (target + j); ++j)
        {
            getClipboardMultiBank().getMultiPatch (entries[(size_t) (j % n)], record.get());
            bank.setMultiPatch (target + j, record.get());
        }

        return;
    }

    if (auto* file = dynamic_cast<TarqaDat*> (&bank))
        for (int j = 0; j < fill && isValidSlot (target + j); ++j)
            file->copySlotFrom (getClipboardBank(), entries[(size_t) (j % n)], target + j);
}

void BankDatManager::pasteIntoUnit (BankDatBase& bank, const BankInfo& info, int target, int selectedCount, const std::vector<int>& entries)
{
    if (unitLink == nullptr)
        return;

    // The unit calls receive the clipboard's used slots as a selection; e.g. entries {0, 1, 2}
    // become one range.
    const auto selection = selectionOfSlots (entries);

    if (info.type == BankInfo::unitSingle)
    {
        // One selected slot writes the entries from target on; more selected slots go through the
        // paste calls, which also receive selectedCount.
        if (selectedCount == 1)
            unitLink->writePatches (info.index, selection, getClipboardBank(), target, true, &bank);
        else
            unitLink->pastePatches (info.index, selection, getClipboardBank(), target, selectedCount, true, &bank);

        return;
    }

    if (selectedCount == 1)
        unitLink->writeMultiPatches (info.index, selection, getClipboardMultiBank(), target, true, &bank);
    else
        unitLink->pasteMultiPatches (info.index, selection, getClipboardMultiBank(), target, selectedCount, true, &bank);

    // Only multi pastes request the bank's name lists afterwards.
    unitLink->requestMultiPatchLists (info.index, bank);
}

//==============================================================================
void BankDatManager::deletePatches (int pane, juce::SparseSet<int> selection)
{
    EditScope scope (*this);
    auto* bank = bankOf (pane);
    const SelectionFacts facts (selection);

    if (bank == nullptr || ! facts.isUsable())
        return;

    const auto info = bank->getBankInfo();
    // The current line decides both the refusal text for unit banks and how a single patch is
    // emptied.
    const auto& line = LinePolicy::current();

    if (! isFileType (info.type))
    {
        // Unit banks are never deleted from; line.pick chooses one of the two texts by the current
        // line.
        static const char* const refusals[2] { BankEditTexts::deleteTarqaUnitPatch, BankEditTexts::deleteMordaUnitPatch };
        postStatusText (line.pick (refusals));
        return;
    }

    if (refuseWhenReadOnly (pane))
        return;

    if (info.type == BankInfo::multiFile)
    {
        // One fresh record is written over each selected multi slot.
        const auto empty = std::make_unique<MultiPatchRecord>();

        for (int i = 0; i < facts.count; ++i)
            bank->setMultiPatch (selection[i], empty.get());
    }
    else if (auto* file = dynamic_cast<TarqaDat*> (bank))
    {
        for (int i = 0; i < facts.count; ++i)
        {
            // Writing no bytes for the current line empties the slot; its extension is cleared as
            // well only where that line carries extensions.
            file->setLinePatchData (selection[i], nullptr, 0, line);

            if (line.patchesCarryExtensions())
                file->setPatchExtension (selection[i], nullptr);
        }
    }

    // Deletes save at once, with no edit job, and only after every selected slot has been emptied.
    saveAndReport (*bank);
}

//==============================================================================
void BankDatManager::sortPatches (int pane, std::vector<int> order)
{
    EditScope scope (*this);
    auto* bank = bankOf (pane);

    // Instrument banks are not sorted, so there is nothing to report either.
    if (bank == nullptr || ! isFileType (bank->getBankInfo().type))
        return;

    // Entries past 128 are ignored; e.g. an order of 130 entries is judged and applied by its
    // first 128.
    const auto size = std::min (order.size(), (size_t) slotCount);

    // An order that names a slot twice would drop the patch it leaves out.
    if (! isPlainOrder (order, size) || refuseWhenReadOnly (pane))
        return;

    // A scratch bank of its own: the clipboard keeps what the user copied.
    order.resize (size);
    // Slot i receives the old slot order[i]: {2, 0, 1} puts old 2 in slot 0, old 0 in slot 1 and
    // old 1 in slot 2, leaving slots 3 and up as they were. Source and destination are one bank,
    // which the read-first copy allows.
    copySlotsThroughScratch (*bank, *bank, order, 0);

    // The success text is posted only when saveAndReport returns true.
    if (saveAndReport (*bank))
        postStatusText (BankEditTexts::sortSucceeded);
}
