/*
 * Turns each toolbar command into a call on the panes' hooks, the spreadsheet export, the unit
 * backup or restore, or the updater. Cut, Copy, Paste and Delete each get a new wait window whose
 * thread runs the hook, and that window is stored in the editor's shared slot. Reloads after an
 * import or a refresh are posted to the message queue, so they run after the current click has
 * finished.
 */
#include "ToolbarCommands.h"

#include "ExportBanksToExcel.h"
#include "banks/state/SharedState.h"
#include "banks/state/UnwiredHook.h"
#include "browser/BankCommands.h"
#include "link/transport/DeviceDetection.h"
#include "link/transport/MidiDeviceBase.h"

namespace
{
// The editor sets every command once the panes exist; a click that finds
// one empty is a wiring error.
void callIfSet (const std::function<void()>& f, const char* what)
{
    // Calling an empty std::function would throw bad_function_call, so an unset hook is reported
    // and skipped instead.
    if (! f)
    {
        reportUnwiredHook ("ToolbarCommands", what);
        return;
    }

    f();
}
}

ToolbarCommands::ToolbarCommands (juce::MessageListener& owner, std::shared_ptr<CommonWaitWindow>& waitWindowSlot)
    : exportResultOwner (owner), waitWindow (waitWindowSlot)
{
}

ToolbarCommands::~ToolbarCommands() = default;

void ToolbarCommands::run (Toolbar::Command command)
{
    switch (command)
    {
        case Toolbar::newSingleBank:
        case Toolbar::newMultiBank:
            // The hook takes 1 for a Multi bank and 0 for a Single bank.
            if (panes.createNewBank)
                panes.createNewBank (command == Toolbar::newMultiBank ? 1 : 0);
            else
                reportUnwiredHook ("ToolbarCommands", "createNewBank");
            break;

        case Toolbar::importBank:
            // The pane reload happens only when the import reports success. The lambda copies the
            // hook at click time, so a hook replaced later is not the one that runs.
            if (::importBank())
                juce::MessageManager::callAsync ([reload = panes.reloadComputerPanes] { callIfSet (reload, "reloadComputerPanes"); });
            break;

        case Toolbar::exportBanks:     exportBanksToExcel (exportResultOwner, waitWindow); break;
        case Toolbar::renamePatch:     callIfSet (panes.renameSelectedPatch, "renameSelectedPatch"); break;
        case Toolbar::cutPatches:      runInWaitWindow (panes.cutSelection, "cutSelection"); break;
        case Toolbar::copyPatches:     runInWaitWindow (panes.copySelection, "copySelection"); break;
        case Toolbar::pastePatches:    runInWaitWindow (panes.pasteSelection, "pasteSelection"); break;
        case Toolbar::deletePatches:   runInWaitWindow (panes.deleteSelection, "deleteSelection"); break;
        case Toolbar::backupUnit:      ::backupUnit (g_connectedDeviceType); break;

        case Toolbar::restoreUnit:
            ::restoreUnit (g_connectedDeviceType);
            // The reload's requests queue behind the restore's.
            callIfSet (panes.reloadInstrumentPanes, "reloadInstrumentPanes");
            break;

        case Toolbar::refresh:         refresh(); break;
        case Toolbar::updateDevice:    callIfSet (openUpdater, "openUpdater"); break;
        case Toolbar::numCommands:     break;
    }
}

void ToolbarCommands::runInWaitWindow (const std::function<void()>& command, const char* what)
{
    // Assigning the slot drops its hold on the previous window, so only the newest patch command's
    // window is kept by the editor.
    waitWindow = std::make_shared<CommonWaitWindow>();
    // The hook is copied into the job, so the thread runs what was set at the click even if panes
    // changes later.
    waitWindow->job = [command, what] { callIfSet (command, what); };
    waitWindow->launchThread();
}

void ToolbarCommands::refresh()
{
    // Selections are cleared immediately. The pane reload and the new unit search are posted and
    // run later, in that order.
    callIfSet (panes.clearTilesSelections, "clearTilesSelections");

    juce::MessageManager::callAsync ([reload = panes.reloadComputerPanes]
    {
        callIfSet (reload, "reloadComputerPanes");
        autoConnect();
    });
}
