#pragma once

#include "MyColourSelected.h"
#include "widgets/CustomComboBox.h"
#include "widgets/ListShowTypeSwitch.h"
#include "widgets/MyImageButton.h"

/** The search bar of a browser pane: the tiles/list switch and a search of
    the list by patch name, category, designer or colour ("Find [field] by
    [kind] SEARCH"). It only reports to its listener, the pane.
    Message thread only. */
class MySearchComponent_v2 : public juce::Component,
                             public juce::ComboBox::Listener,
                             public juce::Button::Listener,
                             public ListShowTypeSwitch::Listener,
                             public MyColourSelected::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** 0 tiles, 1 list. */
        virtual void viewTypeChanged (int type) = 0;
        /** kind 1 name, 2 category, 3 designer, 4 colour (colour 1-32), 5 none of these. */
        virtual void searchRequested (int kind, juce::String text, int colour) = 0;
    };

    MySearchComponent_v2();
    ~MySearchComponent_v2() override;

    void addListener (Listener* listener)      { listeners.add (listener); }
    void removeListener (Listener* listener)   { listeners.remove (listener); }

    /** The find-by list: only "Patch Name" for the favourites list; else
        "Patch Name", "Category", ("Designer" on the second line,) "Color". */
    void setFindByMode (bool favourites);

    /** Fills the category list for the mode and line, unless it already holds
        as many entries as the new list. */
    void refreshCategoryList (bool multi, bool secondLine);
    void refreshCategoryList (const juce::StringArray& list);

    /** Empties the text field and its undo history. */
    void clearSearchText();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void buttonClicked (juce::Button* button) override;
    void showTypeChanged (int type) override;
    void colourSelected (int colourNumber) override;

    MyImageButton searchButton;
    ListShowTypeSwitch viewSwitch;
    juce::TextEditor textField;
    CustomComboBox findByCombo { "findBy" };
    CustomComboBox categoryCombo { "category" };
    MyImageButton colourButton;

private:
    void showOnly (juce::Component& shown);
    void switchToList();
    void requestSearch (int kind, const juce::String& text, int colour);

    juce::Component::SafePointer<juce::CallOutBox> colourCallOut;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySearchComponent_v2)
};
