#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rules that size the whole program: the window is laid out in a
    1440 x 900 design space and scaled by the framework's global scale factor,
    60 % to 150 %, chosen in the size list, fitted to the display on a first
    start, or taken from the width after a drag. Pure functions; the main
    editor applies what they decide. */
namespace WindowScale
{
constexpr int designWidth = 1440;
constexpr int designHeight = 900;
constexpr int numSizes = 10;
constexpr int minPercent = 60;
constexpr int maxPercent = 150;

/** The size list's entries "60%" .. "150%"; ids are the index + 1. */
juce::StringArray sizeTexts();

/** The percent of the size list's entry at this index (0..9). */
int percentForIndex (int index);

/** The size list's id that fits a display of this user area. */
int fitSelectorId (int userAreaWidth, int userAreaHeight);

/** A scale as the global scale factor is given it: 80 % exactly would
    be taken as 0.8, which the framework's rounding turns into a window a
    pixel short, so it becomes a hair more. */
float appliedForStartup (float scale);

/** What the program starts with for a saved lastSizeFactor (-1: never set). */
struct Choice
{
    float scale = 1.0f;           // the global scale factor to apply
    int percent = 100;            // what the version panel shows and is saved
    bool largePictures = true;
    int selectorId = 0;           // the size list's entry; 0 shows none
    bool fitted = false;          // taken from the display
};

/** fittedId is the id fitSelectorId gives for the main display. A saved
    value above 150 is taken as 150, so the window fits on the screen again. */
Choice forStartup (int savedFactor, int fittedId);

/** What choosing the size list's entry at this index (0..9) applies. */
Choice forSelectorIndex (int index);

/** What the window becomes after the user dragged it to this width (in
    design units at the current global scale). The factor is applied as it
    is; the percent is kept within 60..150. */
Choice afterDrag (double globalScale, int editorWidth);
}
