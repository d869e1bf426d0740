#include "TarqatroneManagerGui.h"

#include "banks/ConstantTables.h"
#include "banks/FactoryFiles.h"
#include "banks/SettingsStore.h"
#include "banks/SharedState.h"

TarqatroneManagerGui::TarqatroneManagerGui()
{
    // The saved line decides which line every later step serves.
    loadSettings();
    g_isMordaLine = getLastSelectUI() == g_mordaLineTag;

    if (! createStartupFiles())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, {}, startupFilesFailedText, "OK");

    setSize (designWidth, designHeight);
}

TarqatroneManagerGui::~TarqatroneManagerGui()
{
    // A settings file that cannot be written costs only the remembered values.
    saveSettings();
}

void TarqatroneManagerGui::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
