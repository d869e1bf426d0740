#pragma once

#include "banks/manager/BankDatManager.h"
#include "banks/files/FavFile.h"
#include "banks/manager/MyTableviewBoxModel_Listener.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <set>
#include <string>
#include <vector>

class MyTableviewBox;
class MyTableListComponent;

/** The data behind one view of a browser pane: a mirror of the 128 slots of
    the bank the pane shows (or of the favourites list), reloaded whenever the
    bank slot manager reports a change of the followed pane. Every edit a view
    asks for passes through here: it is checked against the editable flag and
    handed to the listeners (the bank slot manager), always with slot numbers,
    never with display rows. It also paints a tile's name and runs the rename
    windows. Message thread only. */
class MyTableviewModel : public BankDatManager::Listener,
                         public FavFile::Listener
{
public:
    /** One of the two views is null. */
    MyTableviewModel (MyTableviewBox* tilesView, MyTableListComponent* listView);

    /** Leaves the manager's and the favourites list's listeners, so a notice
        queued for this model reaches nothing. */
    ~MyTableviewModel() override;

    /** Registers with the manager (and the favourites list when given) and
        adds the manager as the listener of the edits; the destructor undoes
        both registrations. */
    void follow (BankDatManager* manager, FavFile* favourites);

    //==============================================================================
    void paneChanged (int pane, BankDatBase* bank) override;
    void paneReloaded (int pane, BankDatBase* bank) override;

    /** Draws the drop indicator and the name over a tile's background. */
    virtual void paintTile (juce::Graphics& g, int slot, int width, int height, bool selected,
                            bool dragOver, int dropZone, juce::Component& tile);
    virtual void clearOtherBrowserSelection (int slot, const juce::MouseEvent& event);
    void clearOtherBrowserSelection();
    virtual bool hasSlot (int slot);
    virtual void renameSlot (int slot);

    /** The three command entries; the slots are slot numbers. */
    virtual void copySlots (juce::SparseSet<int> slots);
    virtual void pasteAt (int target, int count);
    virtual void deleteSlots (juce::SparseSet<int> slots);

    void favouritesChanged (std::vector<FavEntry> entries) override;

    /** order[i] is the slot (favourites position) shown in row i. */
    bool applyOrder (std::vector<int> order);

    /** A drop inside the favourites list: the new order, empty when refused. */
    std::vector<int> reorderEntries (int target, int zone, juce::SparseSet<int> selection);

    /** A drop of slots on the item of slot target; zone 0 middle, 1 upper
        quarter, 2 lower quarter; sourceKind 0 this view, 1 a tile of the
        other pane, 2 a row of another list. */
    void dropPatches (int target, int zone, int sourceKind, juce::SparseSet<int> selection, juce::Component* source);

    void renameAuthor (int slot);
    void requestCategoryChange (int slot, std::string category);
    void requestColourChange (std::set<int> slots, int colour);

    //==============================================================================
    juce::String getEntryName (int slot) const;
    std::string getEntryCategory (int slot) const;
    int getEntryColour (int slot) const;          // 1 for a slot without entry
    juce::String getEntryDesigner (int slot) const;
    juce::String getEntryPartName (int slot, bool upper) const;

    void setEntryName (int slot, const juce::String& name);
    void setEntryCategory (int slot, const std::string& category);
    void setEntryColour (int slot, int colour);
    void setEntryDesigner (int slot, const juce::String& designer);
    void setEntryPartName (int slot, const juce::String& name, bool upper);

    void addListener (MyTableviewBoxModel_Listener* listener);

    /** A long tile name on two lines of 8 characters, split at a space where
        one fits; cut on character boundaries. */
    static void splitTileName (const juce::String& name, juce::String& line1, juce::String& line2);

    /** Where a point lies on a row or tile of that size: 1 in the upper
        quarter, 2 in the lower quarter, 0 elsewhere. */
    static int dropZoneAt (juce::Point<int> point, int width, int height);

    static const char* const readOnlyText;

    //==============================================================================
    int pane = -1;
    bool editable = true;
    bool partsBank = true;
    bool favouritesMode = false;
    MyTableviewBox* tilesView = nullptr;
    MyTableListComponent* listView = nullptr;
    bool multi = false;

    struct PatchEntry
    {
        int slot = 0;
        juce::String name;
        std::string category;
        uint16_t colour = 0;
        juce::String designer;
    };

    struct PartName
    {
        int slot = 0;
        juce::String name;
    };

    std::vector<PatchEntry> entries;
    std::vector<PartName> upperNames, lowerNames;

    /** Set by the command controller: clears the selection of the other pane. */
    void (*clearOtherSelectionCallback) (void* userData, MyTableviewModel* model) = nullptr;
    void* callbackUserData = nullptr;

private:
    void reload (BankDatBase* bank);
    void showReadOnlyLookWhenRefused();
    void refuseEdit() const;
    void loadSingleBank (BankDatBase& bank);
    void loadMultiBank (BankDatBase& bank);
    void refreshView();
    void postClearSelection();
    int sourcePaneOf (juce::Component* source) const;

    PatchEntry& entryFor (int slot);
    const PatchEntry* findEntry (int slot) const;

    juce::ListenerList<MyTableviewBoxModel_Listener> listeners;
    BankDatManager* manager = nullptr;
    FavFile* favourites = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MyTableviewModel)
};
