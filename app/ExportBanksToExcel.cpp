#include "ExportBanksToExcel.h"

#include "banks/files/SettingsStore.h"
#include "banks/state/LinePolicy.h"
#include "banks/export/SpreadsheetExport.h"
#include "widgets/FileChooserDialog.h"

namespace
{
// The bank files come from a system whose names ignore letter case; the
// choosers here match patterns as written, so offer the usual spellings too.
juce::String caseBlindPatterns (std::initializer_list<juce::String> extensions)
{
    juce::StringArray patterns;

    for (const auto& extension : extensions)
        for (const auto& spelling : { extension, extension.toLowerCase(), extension.toUpperCase() })
            patterns.addIfNotAlreadyThere ("*." + spelling);

    return patterns.joinIntoString (";");
}

/** A refused name is said in a box, as the export's other failures are. */
bool refused (const FileChooserDialog::Result& chosen)
{
    if (chosen.refusal.isEmpty())
        return false;

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, {}, chosen.refusal, "OK");
    return true;
}
} // namespace

void exportBanksToExcel (juce::MessageListener& owner, std::shared_ptr<CommonWaitWindow>& waitWindow)
{
    const auto& line = LinePolicy::current();
    const auto single = line.singleBankExtension();
    const auto multi = line.multiBankExtension();
    const auto banks = FileChooserDialog::show (FileChooserDialog::Mode::openFiles,
                                                "Choose one or more banks (." + single + " & ." + multi + ") to export.",
                                                caseBlindPatterns ({ single, multi }), juce::File (getLastBankExportDir()));

    if (refused (banks))
        return;

    const auto& files = banks.paths;

    if (files.isEmpty())
        return;

    setLastBankExportDir (juce::File (files[0]).getParentDirectory().getFullPathName());

    const auto chosenFolder = FileChooserDialog::show (FileChooserDialog::Mode::chooseFolder, "Select the export path",
                                                       {}, juce::File (getLastExcelExportDir()));

    if (refused (chosenFolder) || chosenFolder.paths.isEmpty())
        return;

    const juce::File folder (chosenFolder.paths[0]);

    if (! folder.isDirectory())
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
