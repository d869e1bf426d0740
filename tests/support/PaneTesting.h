#pragma once

#include "banks/manager/BankDatManager.h"
#include "browser/MyPatchBrowserv2.h"
#include "support/MessagePump.h"

/** Chooses the location menu's entry whose path is file, as a click in the menu does. */
inline void choose (MyPatchBrowserv2& pane, const juce::File& file)
{
    for (const auto& record : pane.locationBar->getLocations())
        if (record.path == file.getFullPathName())
            pane.locationBar->pathCombo.setSelectedId (record.itemId, juce::sendNotificationAsync);
    pumpMessages();
}

/** The path of the bank the pane shows, or "<none>". */
inline juce::String shownPath (MyPatchBrowserv2& pane)
{
    auto* bank = BankDatManager::getInstance()->getPaneBank (pane.paneIndex);
    return bank != nullptr ? bank->getBankInfo().path : juce::String ("<none>");
}
