#include "ToolbarCommands.h"

#include "ExportBanksToExcel.h"
#include "banks/state/SharedState.h"
#include "browser/BankCommands.h"
#include "link/transport/DeviceDetection.h"
#include "link/transport/MidiDeviceBase.h"

namespace
{
void callIfSet (const std::function<void()>& f)
{
    if (f)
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
            if (panes.createNewBank)
                panes.createNewBank (command == Toolbar::newMultiBank ? 1 : 0);
            break;

        case Toolbar::importBank:
            if (::importBank())
                juce::MessageManager::callAsync ([reload = panes.reloadComputerPanes] { callIfSet (reload); });
            break;

        case Toolbar::exportBanks:     exportBanksToExcel (exportResultOwner, waitWindow); break;
        case Toolbar::renamePatch:     callIfSet (panes.renameSelectedPatch); break;
        case Toolbar::cutPatches:      runInWaitWindow (panes.cutSelection); break;
        case Toolbar::copyPatches:     runInWaitWindow (panes.copySelection); break;
        case Toolbar::pastePatches:    runInWaitWindow (panes.pasteSelection); break;
        case Toolbar::deletePatches:   runInWaitWindow (panes.deleteSelection); break;
        case Toolbar::backupUnit:      ::backupUnit (g_connectedDeviceType); break;

        case Toolbar::restoreUnit:
            ::restoreUnit (g_connectedDeviceType);
            // The reload's requests queue behind the restore's.
            callIfSet (panes.reloadInstrumentPanes);
            break;

        case Toolbar::refresh:         refresh(); break;
        case Toolbar::updateDevice:    callIfSet (openUpdater); break;
        case Toolbar::numCommands:     break;
    }
}

void ToolbarCommands::runInWaitWindow (const std::function<void()>& command)
{
    waitWindow = std::make_shared<CommonWaitWindow>();
    waitWindow->job = [command] { callIfSet (command); };
    waitWindow->launchThread();
}

void ToolbarCommands::refresh()
{
    callIfSet (panes.clearTilesSelections);

    juce::MessageManager::callAsync ([reload = panes.reloadComputerPanes]
    {
        callIfSet (reload);
        autoConnect();
    });
}
