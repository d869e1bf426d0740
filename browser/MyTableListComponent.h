#pragma once

#include "browser/ListRow.h"
#include "browser/MyColourSelected.h"
#include "browser/MyTableviewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class WaitingWindow;

/** The list view of a browser pane: the 128 slots of the shown bank (or the
    favourites list) as a table with the columns "#", "Patch Name",
    "Designer", "Category" and "Color". It keeps its own rows, a search result
    that can replace them on screen, its own selection of shown rows and a
    sort order the user can write into the bank with APPLY ORDER.

    The selection holds display rows; everything handed to the model is
    translated to slot numbers first (getSelectedSlots). Message thread only. */
class MyTableListComponent : public juce::Component,
                             public juce::ChangeListener,
                             public juce::TableListBoxModel,
                             public juce::DragAndDropContainer,
                             public MyColourSelected::Listener
{
public:
    /** What the browser pane hears from its list view. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void setApplyOrderVisible (bool visible) = 0;
        virtual void setResetVisible (bool visible) = 0;
        /** The favourites list was put in this order (order[i] = old position). */
        virtual void favouritesReordered (std::vector<int> order) = 0;
    };

    class MyListItem;
    class CategorySelectComponent;

    MyTableListComponent();
    ~MyTableListComponent() override;

    void addListener (Listener* listener);

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    int getColumnAutoSizeWidth (int columnId) override;

    void colourSelected (int colour) override;

    //==============================================================================
    void refresh();
    void setEditable (bool editable);
    void setFavouritesMode (bool favourites);

    /** kind 1 name, 2 category, 3 designer, 4 colour. */
    void search (int kind, const juce::String& text, int colour);
    void clearSearch();
    void startApplyOrder();

    void selectRow (int position, juce::ModifierKeys modifiers, bool keepIfSelected);
    void selectAll();
    bool moveSelection (int direction);
    void clearSelection();

    void setRowCategory (int row, int index);
    std::string getRowCategory (int row) const;

    /** The current line's category names for single (or multi) patches. */
    static const juce::StringArray& lineCategories (bool multi);

    /** The slot numbers (favourites positions) of the selected shown rows:
        what every command and drop hands to the model. */
    juce::SparseSet<int> getSelectedSlots() const;
    int getSelectedCount() const;

    /** The model's favourites arrived: count rows, numbered in list order. */
    void showFavouriteRows (int count);

    /** The rows on screen: results while a search is shown, else rows. */
    std::vector<ListRow>& shownRows()             { return searchMode == 1 ? results : rows; }
    const std::vector<ListRow>& shownRows() const { return searchMode == 1 ? results : rows; }

    juce::TableListBox& getTable() { return table; }

    //==============================================================================
    int searchMode = 0;
    bool orderChanged = false;
    bool multi = false;
    bool favouritesMode = false;
    juce::Array<Listener*> listeners;
    juce::TableListBox table;
    juce::Font font { 14.0f };
    std::vector<ListRow> rows;
    std::vector<ListRow> results;
    int anchorRow = -1;
    juce::Array<juce::Colour> palette;
    juce::SparseSet<int> selection;
    std::unique_ptr<MyTableviewModel> model;
    juce::Component::SafePointer<juce::CallOutBox> colourCallOut;
    juce::Colour oddRowColour, evenRowColour, textColour;

private:
    void callListeners (const std::function<void (Listener&)>& call);
    void resetRows (int count);
    void syncSelectedFlags();
    void applyStep();
    void finishApply();
    bool searchRows (const std::function<bool (const ListRow&)>& matches);

    std::shared_ptr<WaitingWindow> applyWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTableListComponent)
};

//==============================================================================
/** The name cell of a row: shows the name and carries the drag and drop of
    patches. Named "list", by which drops recognise list rows. */
class MyTableListComponent::MyListItem : public juce::Component,
                                         public juce::DragAndDropTarget
{
public:
    explicit MyListItem (MyTableListComponent& owner);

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

    MyTableListComponent& list;
    bool dragOver = false;
    int dropZone = 0;
    int dragStartRow = -1;
    int number = -1;
    int position = -1;
    juce::String name;

    static const char* const orderPendingText;
    static const char* const searchReorderText;
    static const char* const insertOrderText;
    static const char* const favouritesInsertText;

private:
    /** The list a list row belongs to, null for anything else. */
    static MyTableListComponent* listOf (juce::Component* component);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyListItem)
};

//==============================================================================
/** The category cell of a row: the category text, and on a click the
    category list of the line and bank mode as a pop-up menu. */
class MyTableListComponent::CategorySelectComponent : public juce::Component,
                                                      public juce::ComboBox::Listener
{
public:
    explicit CategorySelectComponent (MyTableListComponent& owner);
    ~CategorySelectComponent() override;

    void update (int row, int columnId, bool multi, bool mordaLine);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** The text the cell shows. */
    juce::String shownText() const;

    MyTableListComponent& list;
    juce::ComboBox comboBox;
    int row = -1;
    int columnId = 0;
    int position = -1;
    bool multi = false;
    bool mordaLine = false;
    bool showText = false;
    juce::String text;

private:
    void fill();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategorySelectComponent)
};
