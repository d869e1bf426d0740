#pragma once

#include "widgets/CommonWaitWindow.h"
#include "banks/export/ExportFileMessage.h"

#include <memory>

/** The Export command: the user picks bank files of the current line and an
    output folder, confirms overwriting today's workbooks, and the workbooks
    are written in a wait window, which waitWindow then holds. owner receives
    one ExportFileMessage when the job is done and shows it with
    showExportResult. Runs on the message thread; returns once the job runs. */
void exportBanksToExcel (juce::MessageListener& owner, std::shared_ptr<CommonWaitWindow>& waitWindow);

/** The result box of an export: "Export successful!" or the failed files. */
void showExportResult (const ExportFileMessage& result);
