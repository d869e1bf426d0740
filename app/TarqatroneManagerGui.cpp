#include "TarqatroneManagerGui.h"

TarqatroneManagerGui::TarqatroneManagerGui()
{
    setSize (designWidth, designHeight);
}

TarqatroneManagerGui::~TarqatroneManagerGui() = default;

void TarqatroneManagerGui::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
