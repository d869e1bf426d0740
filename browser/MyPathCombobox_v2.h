#pragma once

#include "LocationRecord.h"
#include "widgets/MyImageButton.h"
#include "widgets/TargetSelectSwitch.h"

#include <functional>
#include <vector>

/** The location bar on top of a browser pane: the source switch (computer or
    instrument), the current location, a (nested) menu of the locations the
    pane can show, and REVEAL for the current bank file. It only reports to
    its listener, the pane, which decides what is shown. Message thread only. */
class MyPathCombobox_v2 : public juce::Component,
                          public juce::ComboBox::Listener,
                          public juce::Button::Listener,
                          public TargetSelectSwitch::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user chose an entry (after the combo's asynchronous notice). */
        virtual void pathChanged (MyPathCombobox_v2* bar) = 0;
        /** 0 computer, 1 instrument. */
        virtual void sourceChanged (int source) = 0;
    };

    MyPathCombobox_v2();
    ~MyPathCombobox_v2() override;

    void addListener (Listener* listener)      { listeners.add (listener); }
    void removeListener (Listener* listener)   { listeners.remove (listener); }

    /** Appends a record {next item id, kind, empty path, bank} and an item with
        that id and label to menu (the root menu or a sub-menu). */
    void addLocation (juce::PopupMenu& menu, int bank, const juce::String& label, int kind);

    /** Appends a bank file's record and its item (the file name) to menu. */
    void addFileLocation (juce::PopupMenu& menu, const juce::String& path, int kind);

    /** A copy of the record with that item id; {itemId -1, empty path} when none. */
    LocationRecord getLocation (int itemId) const;

    const std::vector<LocationRecord>& getLocations() const noexcept   { return locations; }

    /** Empties the combo (an asynchronous change notice follows when an item
        was selected) and the record list. */
    void clearLocations();

    /** Shows path with every occurrence of rootFolder removed. */
    void setPathText (const juce::String& path, const juce::String& rootFolder);
    juce::String getDisplayedPath() const                      { return pathLabel.getText(); }

    /** Opens the location menu under the path display. */
    void showLocationMenu();

    void resized() override {}
    void mouseDown (const juce::MouseEvent& event) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void buttonClicked (juce::Button* button) override;
    void targetChanged (int target) override;

    MyImageButton revealButton;
    TargetSelectSwitch sourceSwitch;
    juce::ComboBox pathCombo;

    /** How REVEAL shows a file (the system's file manager; tests record). */
    std::function<void (const juce::File&)> revealFile = [] (const juce::File& file) { showFolderOf (file); };

    /** Opens the folder holding file with the desktop's opener; the status
        line says so when nothing could open it. */
    static void showFolderOf (const juce::File& file, const juce::String& opener = "xdg-open");

    /** "Nothing could open the folder <path>." */
    static juce::String folderNotOpenedText (const juce::File& folder);

private:
    std::vector<LocationRecord> locations;
    juce::ListenerList<Listener> listeners;
    juce::Label pathLabel;
    juce::String currentPath;
    juce::String rootFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPathCombobox_v2)
};
