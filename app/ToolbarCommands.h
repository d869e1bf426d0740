#pragma once

#include "Toolbar.h"
#include "widgets/CommonWaitWindow.h"

#include <functional>
#include <memory>

/** What the toolbar's buttons start. The main editor owns one and hands it
    every click. Cut, Copy, Paste and Delete run in a modal wait window on its
    thread; everything else runs here, on the message thread. Commands that
    cannot run say so themselves: the toolbar adds no text. */
class ToolbarCommands
{
public:
    /** exportResultOwner receives the export's result message; waitWindowSlot
        (the editor's) holds the window of the last patch command or export,
        each new one releasing the one before. */
    ToolbarCommands (juce::MessageListener& exportResultOwner, std::shared_ptr<CommonWaitWindow>& waitWindowSlot);
    ~ToolbarCommands();

    void run (Toolbar::Command command);

    /** The patch commands and pane reloads of the two browser panes, set by
        the editor once the panes exist. A command left empty does nothing
        and reports the wiring error (reportUnwiredHook). */
    struct Panes
    {
        std::function<void (int type)> createNewBank;
        std::function<void()> renameSelectedPatch;
        std::function<void()> cutSelection, copySelection, pasteSelection, deleteSelection;   // wait-window thread
        std::function<void()> reloadComputerPanes, reloadInstrumentPanes;
        std::function<void()> clearTilesSelections;
    };
    Panes panes;

    /** Shows the firmware updater; while none is installed Update Device does
        nothing and reports the wiring error. */
    std::function<void()> openUpdater;

private:
    void runInWaitWindow (const std::function<void()>& command, const char* what);
    void refresh();

    juce::MessageListener& exportResultOwner;
    std::shared_ptr<CommonWaitWindow>& waitWindow;

    JUCE_DECLARE_NON_COPYABLE (ToolbarCommands)
};
