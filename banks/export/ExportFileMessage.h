#pragma once

#include <juce_events/juce_events.h>
#include <vector>

/** The outcome of a spreadsheet export, posted by the export job to the window
    that started it: the full path of every bank file whose workbook was not
    written, empty when all were. */
class ExportFileMessage : public juce::Message
{
public:
    explicit ExportFileMessage (std::vector<juce::String> failed) : failedFiles (std::move (failed)) {}

    /** The text of the result box: "Export successful!" or the failed paths. */
    juce::String getResultText() const
    {
        if (failedFiles.empty())
            return "Export successful!";

        juce::String text ("Failed to export\r\n");

        for (const auto& path : failedFiles)
            text << path << "\r\n";

        return text;
    }

    std::vector<juce::String> failedFiles;
};
