#pragma once

#include <juce_core/juce_core.h>

/** The program's remembered values (last folders, MIDI ports, firmware files,
    the chosen line, the window size), one process-wide set. Setters change
    memory only; a value reaches the settings file with the next saveSettings.
    Guarded by one lock, because the spreadsheet export reads the export folder
    from its wait window's thread. */
struct SettingsStore
{
    int lastSizeFactor = -1;
    juce::String lastLocalPathL, lastLocalPathR, lastLocalPathML, lastLocalPathMR;
    juce::String lastImportBankPath;
    juce::String lastMidiInName, lastMidiOutName;
    juce::String lastSelectDat;
    juce::String lastSelectUI;
    juce::String lastBankExportDir, lastBankExportDirMorda;
    juce::String lastExcelExportDir, lastExcelExportDirMorda;
    juce::String lastLocalPathLMorda, lastLocalPathRMorda, lastLocalPathMLMorda, lastLocalPathMRMorda;
    juce::String lastSelectDatMorda;
};

/** The settings file: "xml" in the folder ORVEK_Manager of the user's
    application-data folder. */
juce::File getSettingsFile();

/** Reads the settings file into the store. A missing file, a file that is not
    XML or whose root is not "Config", or one larger than the program ever
    writes (64 KB), leaves the values as they are. */
void loadSettings();

/** Writes every value to the settings file, replacing it whole. Never throws:
    false when the file could not be written (the values in memory stay). */
bool saveSettings();

/** A copy of every value, and putting every value back to its start value;
    for tests and diagnostics. */
SettingsStore getSettingsSnapshot();
void resetSettings();

int getLastSizeFactor();
void setLastSizeFactor (int percent);

juce::String getLastLocalPathL();
void setLastLocalPathL (const juce::String& path);
juce::String getLastLocalPathR();
void setLastLocalPathR (const juce::String& path);
juce::String getLastLocalPathML();
void setLastLocalPathML (const juce::String& path);
juce::String getLastLocalPathMR();
void setLastLocalPathMR (const juce::String& path);

juce::String getLastImportBankPath();
void setLastImportBankPath (const juce::String& path);

juce::String getLastMidiInName();
juce::String getLastMidiOutName();
void setLastMidiPortNames (const juce::String& inName, const juce::String& outName);

juce::String getLastSelectDat();
void setLastSelectDat (const juce::String& path);

/** The saved instrument line: "MORDATRONE" selects the second line. */
juce::String getLastSelectUI();
void setLastSelectUI (const juce::String& lineTag);

/** The current line's folder of the last exported banks when it still exists,
    else the line's Patch/Packs folder. */
juce::String getLastBankExportDir();
/** Stores into the current line's key (the line the policy names at the moment of the call). */
void setLastBankExportDir (const juce::String& path);

/** The current line's spreadsheet output folder when it still exists, else
    the line's Patch folder. */
juce::String getLastExcelExportDir();
/** Stores into the current line's key (the line the policy names at the moment of the call). */
void setLastExcelExportDir (const juce::String& path);

juce::String getLastLocalPathLMorda();
void setLastLocalPathLMorda (const juce::String& path);
juce::String getLastLocalPathRMorda();
void setLastLocalPathRMorda (const juce::String& path);
juce::String getLastLocalPathMLMorda();
void setLastLocalPathMLMorda (const juce::String& path);
juce::String getLastLocalPathMRMorda();
void setLastLocalPathMRMorda (const juce::String& path);

juce::String getLastSelectDatMorda();
void setLastSelectDatMorda (const juce::String& path);
