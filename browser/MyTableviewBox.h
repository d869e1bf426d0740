#pragma once

#include "browser/MyTableviewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

/** The tiles view of a browser pane: the 128 slots of the shown bank as 8
    columns of 16 tiles, slot 1 at the top left and slot 128 at the bottom
    right. Each tile has a number cell, painted here, and a name cell, a
    MyPatchTableItem. Named "table", by which drops recognise a tiles view.
    The selection holds slot numbers. Message thread only. */
class MyTableviewBox : public juce::Component,
                       public juce::DragAndDropContainer
{
public:
    class MyPatchTableItem;

    MyTableviewBox();
    ~MyTableviewBox() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void setEditable (bool editable);
    void updateTiles();
    void selectTile (int slot, juce::ModifierKeys modifiers, bool keepIfSelected);
    void selectAll();
    bool moveSelection (int direction);
    void clearSelection();

    /** The selected slots: what the commands and drops hand to the model. */
    juce::SparseSet<int> getSelectedSlots() const { return selection; }

    /** The slot whose tile lies under a point of the view, -1 for none. */
    int slotAt (juce::Point<int> point) const;

    MyPatchTableItem& getTile (int slot) { return *tiles[(size_t) slot]; }

    int nameCellWidth = 0, nameCellHeight = 0;
    std::vector<juce::Rectangle<int>> tileBounds;
    juce::Image numberPicture;
    juce::Image namePicture;
    std::vector<std::unique_ptr<MyPatchTableItem>> tiles;
    juce::SparseSet<int> selection;
    bool multipleSelection = true;
    bool alwaysFlipSelection = false;
    int anchorTile = -1;
    juce::Colour textColour { 0xffffffff };
    std::unique_ptr<MyTableviewModel> model;

    static const char* const favouritesText;

private:
    void selectTileInternal (int slot, bool deselectOthers);
    void scalePictures();
    bool isEditable() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTableviewBox)
};

//==============================================================================
/** A tile's name cell: the patch name, its selection, and the drag and drop of
    patches. */
class MyTableviewBox::MyPatchTableItem : public juce::Component,
                                         public juce::DragAndDropTarget
{
public:
    explicit MyPatchTableItem (MyTableviewBox& owner);

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override { repaint(); }

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    const juce::Image* picture = nullptr;
    MyTableviewBox& view;
    bool selected = false;
    int index = -1;
    bool dragOver = false;
    int dropZone = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPatchTableItem)
};
