#pragma once

#include "LocationRecord.h"
#include "MyPathCombobox_v2.h"
#include "MySearchComponent_v2.h"
#include "MyTableListComponent.h"
#include "MyTableviewBox.h"
#include "PatchBrowser_callback.h"
#include "widgets/CommonWaitWindow.h"
#include "link/unit/TarqaInfoWrapper.h"

#include <array>
#include <functional>
#include <memory>

/** One of the two patch browser panes: a location bar and a search bar over
    a tiles view and a list view of one bank at a time, which is a bank file
    of the current line and bank mode, a bank in the connected instrument, or
    the instrument's favourites list. The pane opens the bank it shows in the
    bank slot manager and points both views at it; it remembers the last
    location of each kind (file paths also in the settings), and hands the
    patch commands of its keys to the command controller through callbacks.
    Message thread only; key commands run their callbacks on a wait window's
    thread. */
class MyPatchBrowserv2 : public juce::Component,
                         public MyPathCombobox_v2::Listener,
                         public TarqaInfoWrapper,
                         public MySearchComponent_v2::Listener,
                         public juce::Button::Listener,
                         public MyTableListComponent::Listener
{
public:
    MyPatchBrowserv2 (PatchBrowser_callback* owner, bool isLeft);
    ~MyPatchBrowserv2() override;

    // juce::Component
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // MyPathCombobox_v2::Listener
    void pathChanged (MyPathCombobox_v2* bar) override;
    void sourceChanged (int newSource) override;

    // TarqaInfo::Listener
    void bankListReceived (juce::StringArray bankNames) override;
    void favouriteBankListReceived (juce::StringArray bankNames) override;
    void sourceReset() override;

    // MySearchComponent_v2::Listener
    void viewTypeChanged (int type) override;
    void searchRequested (int kind, juce::String text, int colour) override;

    // juce::Button::Listener
    void buttonClicked (juce::Button* button) override;

    // MyTableListComponent::Listener
    void setApplyOrderVisible (bool visible) override;
    void setResetVisible (bool visible) override;
    void favouritesReordered (std::vector<int> order) override;

    /** 0 single banks, 1 multi banks: rebuilds the location bar for the mode. */
    void setBankMode (int mode);
    void resetToComputerSource();
    void reloadSource();
    void updateSourceTooltip();

    /** 1 up, 2 down, 3 left, 4 right, in the visible view. */
    void moveSelection (int direction);

    /** The list view is shown and holds a sort order not applied yet. */
    bool isListOrderPending() const;

    /** Empties the search field and its undo history. */
    void clearSearchText()                      { searchBar->clearSearchText(); }

    static juce::String getUnitBankLabel (int index);
    static juce::String getMultiBankLabel (int index);

    /** The location kind of a bank file of the current line and mode (0, 2, 4, 6). */
    int currentFileKind() const;

    //==============================================================================
    std::unique_ptr<MyTableviewBox> tilesView;
    std::unique_ptr<MyTableListComponent> listView;
    std::unique_ptr<MyImageButton> applyOrderButton;
    std::unique_ptr<MyImageButton> hiddenButton;
    std::unique_ptr<MyPathCombobox_v2> locationBar;
    std::unique_ptr<MySearchComponent_v2> searchBar;
    std::unique_ptr<MyImageButton> resetButton;

    /** The commands of the keys; set by the command controller when it binds
        the panes. Copy, paste, cut and delete run through runKeyJob. */
    std::function<void()> copyCallback, pasteCallback, cutCallback;
    std::function<void()> deleteCallback;
    std::function<void()> renameCallback;

    /** Runs a key command: by default on a new "Waiting..." window's thread,
        the window kept in waitWindow until the next one replaces it. */
    std::function<void (std::function<void()>)> runKeyJob;

    PatchBrowser_callback* owner = nullptr;
    int bankMode = 0;
    LocationRecord currentLocation;
    std::array<LocationRecord, 8> rememberedLocations;   // by kind
    int paneIndex = -1;
    int source = 0;
    bool waitingForBankList = false;
    const bool isLeft;
    bool showingFavourites = false;
    bool returnToFavourites = false;
    std::shared_ptr<CommonWaitWindow> waitWindow;

private:
    void scanBankFolder (const juce::String& folder, juce::PopupMenu& menu, int depth = 0);
    static void tickCurrentFile (const juce::String& path, const juce::String& folder, juce::PopupMenu& menu);
    void selectRememberedLocation();
    bool keepsRememberedFile (const juce::String& path) const;
    void rememberFilePath (int kind, const juce::String& path);
    void releasePane();
    void showFavouritesViews();
    void showBankViews (bool fileKind, bool partsBank);
    void startKeyJob (const std::function<void()>& command);
    juce::String patchFolder() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPatchBrowserv2)
};
