#pragma once

#include <juce_core/juce_core.h>

class MyPatchBrowserv2;
class MyTableviewModel;

/** Holds the two browser panes and runs the patch commands that work across
    them: copy, cut, paste, delete and rename of the selected patches, new
    bank files and reloading the panes. It decides which pane and view a
    command applies to and checks the rules that depend on the panes; the
    edit itself goes to that view's table model, always with slot numbers.

    Copy, cut, paste and delete run on a modal wait window's thread: they read
    the panes (the window keeps the user from changing them) and make every
    change to a view on the message thread. Everything else runs on the
    message thread. */
class BrowserPairController
{
public:
    /** Once, when both panes exist: gives them the bank mode and the key
        commands, and lets selecting in one pane empty the other. */
    void bindBrowsers (MyPatchBrowserv2* leftPane, MyPatchBrowserv2* rightPane);

    void copySelection();
    void cutSelection();
    void pasteSelection();
    void deleteSelection();
    void renameSelectedPatch();

    /** 0 single bank, 1 multi bank: asks for the file, writes an empty bank
        and then reloads the panes that show the computer. */
    void createNewBank (int type);

    /** The panes that show the instrument ask it for its banks again. */
    void refreshInstrumentBrowsers();

    /** The panes that show the computer rescan their folders. */
    void refreshComputerBrowsers();

    /** Empties the tiles selection of both panes (asynchronously). */
    void clearTilesSelections();

    /** Installed in the four view models: empties the other pane's selection. */
    static void clearOtherBrowserSelection (void* controller, MyTableviewModel* model);

    MyPatchBrowserv2* left = nullptr;
    MyPatchBrowserv2* right = nullptr;
    int bankMode = 0;

    static constexpr const char* selectPatchesText = "Please select one or more patches.";
    static constexpr const char* selectInOneBrowserText = "Please select in one browser.";
    static constexpr const char* favouritesRefusedText = "This action is not allowed in the Favorites list.";
    static constexpr const char* listOrderText = "To add a patch to the list, it must be sorted by Number(low to high)."
                                                 "Otherwise, please click APPLY ORDER to finalize the current sort order.";
    static constexpr const char* factoryDataText = "The factory data can not be modified.";
    static constexpr const char* selectSlotToPasteText = "Please select a slot to paste.";
    static constexpr const char* selectSlotsToDeleteText = "Please select a slot or slots to be deleted.";
    static constexpr const char* selectOnePatchToRenameText = "Select one patch to rename.";
};

/** The program's one pair. */
extern BrowserPairController theBrowserPair;
