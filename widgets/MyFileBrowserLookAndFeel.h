#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Flat progress bars (striped while endless) and plain pop-up menu rows.
    Two shared instances exist while the main editor lives: g_fileBrowserLook
    for the updater panel, g_comboPopupLook (darker pop-up background) for the
    program's combo boxes. Message thread only. */
class MyFileBrowserLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height,
                          double progress, const juce::String& textToShow) override;

    bool isProgressBarOpaque (juce::ProgressBar&) override   { return false; }
};

/** The updater panel's buttons and bar. */
extern MyFileBrowserLookAndFeel* g_fileBrowserLook;

/** The combo boxes' pop-up lists: size and line selectors, location and search bars, list cells. */
extern MyFileBrowserLookAndFeel* g_comboPopupLook;
