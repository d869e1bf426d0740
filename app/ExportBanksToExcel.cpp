#include "ExportBanksToExcel.h"

#include "banks/files/SettingsStore.h"
#include "banks/state/SharedState.h"
#include "banks/export/SpreadsheetExport.h"

namespace
{
// The bank files come from a system whose names ignore letter case; the
// choosers here match patterns as written, so offer the usual spellings too.
juce::String caseBlindPatterns (std::initializer_list<const char*> extensions)
{
    juce::StringArray patterns;

    for (auto* extension : extensions)
        for (const auto& spelling : { juce::String (extension), juce::String (extension).toLowerCase(),
                                      juce::String (extension).toUpperCase() })
            patterns.addIfNotAlreadyThere ("*." + spelling);

    return patterns.joinIntoString (";");
}
} // namespace

void exportBanksToExcel (juce::MessageListener& owner, std::shared_ptr<CommonWaitWindow>& waitWindow)
{
    const auto isMorda = g_isMordaLine.load();
    juce::FileChooser bankChooser (isMorda ? "Choose one or more banks (.Mordatrone & .Mordatronemulti) to export."
                                           : "Choose one or more banks (.tarqa & .tarqamulti) to export.",
                                   juce::File (getLastBankExportDir()),
                                   isMorda ? caseBlindPatterns ({ "Mordatrone", "Mordatronemulti" })
                                           : caseBlindPatterns ({ "tarqa", "tarqamulti" }));

    if (! bankChooser.browseForMultipleFilesToOpen())
        return;

    juce::StringArray files;

    for (const auto& file : bankChooser.getResults())
        files.add (file.getFullPathName());

    if (files.isEmpty())
        return;

    setLastBankExportDir (juce::File (files[0]).getParentDirectory().getFullPathName());

    juce::FileChooser folderChooser ("Select the export path", juce::File (getLastExcelExportDir()));

    if (! folderChooser.browseForDirectory())
        return;

    const auto folder = folderChooser.getResult();

    if (folder == juce::File() || ! folder.isDirectory())
        return;

    setLastExcelExportDir (folder.getFullPathName());

    const auto existing = findExistingWorkbooks (files, folder, juce::Time::getCurrentTime());

    if (! existing.isEmpty()
        && ! juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Confirm",
                                                 getOverwriteQuestionText (existing), "Yes", "No"))
        return;

    // Every chosen file goes to the job: those that vanished since are reported as failed.
    waitWindow = std::make_shared<CommonWaitWindow>();
    auto* window = waitWindow.get();
    window->job = [files, &owner, window]
    {
        runExcelExportJob (files, owner, [window] (double progressFraction) { window->setProgress (progressFraction); });
    };
    window->launchThread();
}

void showExportResult (const ExportFileMessage& result)
{
    juce::AlertWindow::showMessageBoxAsync (result.failedFiles.empty() ? juce::MessageBoxIconType::InfoIcon
                                                                       : juce::MessageBoxIconType::WarningIcon,
                                            {}, result.getResultText(), "OK");
}
