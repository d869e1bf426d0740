/*
 * Turns display sizes, saved percents, size-list picks and drag widths into a Choice of global
 * scale, shown percent, picture size and size-list id. The size list has ten entries, 60 % to 150
 * % in steps of 10, whose ids are the index + 1; percentForIndex and the id arithmetic convert
 * between the two. Startup and size-list choices move an 80 % scale off exactly 0.8, while a
 * dragged scale is applied unchanged.
 */
#include "app/WindowScale.h"

namespace WindowScale
{
juce::StringArray sizeTexts()
{
    juce::StringArray texts;

    for (int i = 0; i < numSizes; ++i)
        texts.add (juce::String (percentForIndex (i)) + "%");

    return texts;
}

// Index 9 gives 150; an index outside 0..9 is not limited.
int percentForIndex (int index)
{
    // Rounded: truncating (index * 0.1 + 0.6) * 100 would give 69 for 70.
    return juce::roundToInt ((index * 0.1 + 0.6) * 100.0);
}

// The smaller of the two ratios to the 1440 x 900 design is taken so that both sides fit: a 1280 x
// 800 area gives 0.889, and 1 + (int) (0.289 / 0.1) = id 3, which is 80 %.
int fitSelectorId (int userAreaWidth, int userAreaHeight)
{
    auto ratio = juce::jmin ((double) userAreaWidth / designWidth, (double) userAreaHeight / designHeight);
    // The ratio never goes below 0.6, however small the display.
    ratio = juce::jmax (ratio, 0.6);

    // Small displays get a step more than fits, so the window stays readable.
    if (ratio < 0.8)
        ratio += 0.2;

    // Worked through: 1024 x 700 gives ratio 0.711, raised to 0.911, so id 4 (90 %); the result is
    // kept within 1..10.
    return juce::jlimit (1, numSizes, 1 + (int) ((ratio - 0.6) / 0.1));
}

float appliedForStartup (float scale)
{
    return std::abs (scale - 0.8f) < 0.001f ? 0.801f : scale;
}

// A saved factor outside 60..499, including the -1 of a value never set, falls back to the fitted
// id. Id n maps to scale (n + 5) / 10, so id 3 gives 0.8, applied as 0.801, and percent 80.
Choice forStartup (int savedFactor, int fittedId)
{
    Choice choice;

    if (savedFactor < minPercent || savedFactor > 499)
    {
        choice.fitted = true;
        choice.selectorId = fittedId;
        choice.percent = percentForIndex (fittedId - 1);
        choice.scale = appliedForStartup ((float) (fittedId + 5) / 10.0f);
        return choice;
    }

    const auto percent = juce::jmin (savedFactor, maxPercent);
    choice.percent = percent;
    choice.largePictures = percent > 80;
    // Only a multiple of 10 names a list entry: 120 gives id 7 (120 / 10 - 5), while 125 gives 0
    // and no entry is shown.
    choice.selectorId = percent % 10 == 0 ? percent / 10 - 5 : 0;
    choice.scale = appliedForStartup ((float) percent / 100.0f);
    return choice;
}

// Index 2 (80 %) is applied as 0.81, and index 3 (90 %) and above use large pictures.
Choice forSelectorIndex (int index)
{
    Choice choice;
    const auto scale = (float) (index * 0.1 + 0.6);
    choice.percent = percentForIndex (index);
    choice.scale = index == 2 ? scale + 0.01f : scale;
    choice.largePictures = index >= 3;
    choice.selectorId = index + 1;
    return choice;
}

// The new factor is the current one times the width's share of the design width: 1.0 at 1080 wide
// gives 0.75 and 75 %. The list selection is cleared because a dragged size need not match an
// entry.
Choice afterDrag (double globalScale, int editorWidth)
{
    Choice choice;
    const auto scale = globalScale * editorWidth / designWidth;
    choice.scale = (float) scale;
    choice.percent = juce::jlimit (minPercent, maxPercent, juce::roundToInt (scale * 100.0));
    choice.largePictures = scale > 0.8;
    choice.selectorId = 0;
    return choice;
}
}
