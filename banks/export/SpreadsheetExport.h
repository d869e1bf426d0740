#pragma once

#include "banks/export/ExportFileMessage.h"

#include <juce_core/juce_core.h>
#include <functional>

/** Writing the contents of bank files into .xlsx workbooks, one per bank, with
    the sheet "Bank Info". Headless: the choosers, the overwrite question and
    the result box belong to the window that runs the Export command. */

/** One slot of an exported bank. */
struct ExportRow
{
    juce::String name;
    juce::String designer;    // empty for Tarqatrone banks
    juce::String category;
    int paletteIndex = -1;    // 0-31; -1 when the patch has no colour, which leaves its colour cell out
};

/** The workbook's file name: the bank file's name with its ending, "_", the
    local date as YYYYMMDD and ".xlsx" (demo.tarqa_20250101.xlsx). */
juce::String getBankWorkbookName (const juce::String& bankFile, juce::Time date);

/** Of the chosen bank files that exist (and are not folders), the workbook
    paths in folder that already exist, in the order chosen. */
juce::StringArray findExistingWorkbooks (const juce::StringArray& bankFiles, const juce::File& folder, juce::Time date);

/** The overwrite question listing those paths. */
juce::String getOverwriteQuestionText (const juce::StringArray& existingWorkbooks);

/** The rows of a bank file (128, or none for a file that is not a bank),
    read with the current line's file format. */
std::vector<ExportRow> readExportRows (const juce::String& bankFile);

/** Writes one bank's workbook into folder, named for date; true when it was
    saved. A missing bank file or a folder at its path gives false; a file
    that cannot be read as a bank still gives a workbook. */
bool writeBankWorkbook (const juce::String& bankFile, const juce::File& folder, juce::Time date);

/** The same into getLastExcelExportDir(), named for today. */
bool writeBankWorkbook (const juce::String& bankFile);

/** The export job: writes every file's workbook in the order given, reports
    the progress (0..1) after each, and posts one ExportFileMessage with the
    failed paths to owner. Called on the wait window's thread. */
void runExcelExportJob (const juce::StringArray& files, juce::MessageListener& owner,
                        const std::function<void (double progressFraction)>& setProgress);
