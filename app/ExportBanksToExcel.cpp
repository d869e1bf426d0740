/*
 * Carries out the Export command in a fixed order: bank files, then the output folder, then an
 * overwrite check, then a background job. Each chooser starts where the last export left off and
 * saves the new place. Any cancel or empty answer returns before anything is written.
 * showExportResult picks its icon from whether any file failed.
 */
#include "ExportBanksToExcel.h"

#include "banks/files/SettingsStore.h"
#include "banks/state/LinePolicy.h"
#include "banks/export/SpreadsheetExport.h"
#include "widgets/RepaintBehind.h"

namespace
{
// The bank files come from a system whose names ignore letter case; the
// choosers here match patterns as written, so offer the usual spellings too.
juce::String caseBlindPatterns (std::initializer_list<juce::String> extensions)
{
    // Example: "Abc" gives "*.Abc;*.abc;*.ABC", while "abc" gives only "*.abc;*.ABC", since
    // repeated spellings are dropped.
    juce::StringArray patterns;

    for (const auto& extension : extensions)
        for (const auto& spelling : { extension, extension.toLowerCase(), extension.toUpperCase() })
            patterns.addIfNotAlreadyThere ("*." + spelling);

    return patterns.joinIntoString (";");
}
} // namespace

void exportBanksToExcel (juce::MessageListener& owner, std::shared_ptr<CommonWaitWindow>& waitWindow)
{
    const auto& line = LinePolicy::current();
    const auto single = line.singleBankExtension();
    const auto multi = line.multiBankExtension();
    juce::FileChooser bankChooser ("Choose one or more banks (." + single + " & ." + multi + ") to export.",
                                   juce::File (getLastBankExportDir()),
                                   caseBlindPatterns ({ single, multi }));

    const bool banksChosen = bankChooser.browseForMultipleFilesToOpen();
    repaintAllWindows();

    if (! banksChosen)
        return;

    juce::StringArray files;

    for (const auto& file : bankChooser.getResults())
        files.add (file.getFullPathName());

    if (files.isEmpty())
        return;

    // Only the first chosen file's folder is remembered for next time.
    setLastBankExportDir (juce::File (files[0]).getParentDirectory().getFullPathName());

    juce::FileChooser folderChooser ("Select the export path", juce::File (getLastExcelExportDir()));

    const bool folderChosen = folderChooser.browseForDirectory();
    repaintAllWindows();

    if (! folderChosen)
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
    // The job keeps a raw pointer to the window and a reference to owner, so it relies on the
    // caller's waitWindow keeping the window alive and on owner outliving the job; files is copied
    // into it.
    auto* window = waitWindow.get();
    window->job = [files, &owner, window]
    {
        runExcelExportJob (files, owner, [window] (double progressFraction) { window->setProgress (progressFraction); });
    };
    // Starts the job's thread; the function returns without waiting for it.
    window->launchThread();
}

void showExportResult (const ExportFileMessage& result)
{
    juce::AlertWindow::showMessageBoxAsync (result.failedFiles.empty() ? juce::MessageBoxIconType::InfoIcon
                                                                       : juce::MessageBoxIconType::WarningIcon,
                                            {}, result.getResultText(), "OK");
}
