#pragma once

#include <juce_core/juce_core.h>
#include <set>
#include <string>
#include <vector>

class BankDatBase;

/** The edits a patch table model asks for, each on the bank of one bank slot
    manager pane (see BankDatManager, which carries them out under the 128-slot
    rules). Called on the message thread or on a wait window's thread. */
class MyTableviewBoxModel_Listener
{
public:
    virtual ~MyTableviewBoxModel_Listener() = default;

    virtual void renamePatch (int pane, int slot, juce::String name) = 0;
    virtual void changeDesigner (int pane, int slot, juce::String designer) = 0;
    virtual void changeCategory (int pane, int slot, std::string category) = 0;

    /** names = {multi name, upper part name, lower part name}. */
    virtual void renameMultiWithParts (int pane, int slot, std::vector<juce::String> names) = 0;
    virtual void changeColour (int pane, std::set<int> slots, int colour) = 0;

    /** position 2 puts the block after target, any other value before it. */
    virtual void insertPatches (int pane, int target, int position, juce::SparseSet<int> selection) = 0;
    virtual void swapPatches (int pane, int target, juce::SparseSet<int> selection) = 0;

    /** position is the drop position the callers also give to insertPatches; it is not read. */
    virtual void copyPatches (int destinationPane, int target, int position, juce::SparseSet<int> selection, int sourcePane) = 0;
    virtual void copyToClipboard (int pane, juce::SparseSet<int> selection) = 0;

    /** target is the first selected slot, selectedCount the number of selected slots. */
    virtual void pasteFromClipboard (int pane, int target, int selectedCount) = 0;
    virtual void deletePatches (int pane, juce::SparseSet<int> selection) = 0;

    /** order[i] is the slot whose patch goes to slot i. */
    virtual void sortPatches (int pane, std::vector<int> order) = 0;
    virtual void refreshBank (BankDatBase* bank) = 0;
};
