#pragma once

#include "banks/state/SharedState.h"
#include "browser/MyPatchBrowserv2.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

// What a user reads off a rendered pane: which names show, and which half of
// the source switch is lit in the line's colour.
namespace panepictures
{
inline bool light (juce::Colour c)   { return c.getPerceivedBrightness() > 0.75f; }
inline bool orange (juce::Colour c)  { return c.getRed() > 190 && c.getGreen() > 40 && c.getGreen() < 140 && c.getBlue() < 90; }
inline bool teal (juce::Colour c)    { return c.getRed() < 90 && c.getGreen() > 110 && c.getBlue() > 110; }

inline juce::Image pictureOf (juce::Component& pane)
{
    return pane.createComponentSnapshot (pane.getLocalBounds(), true, 1.0f);
}

/** Light pixels (a name's text) where the view shown puts a name: the tile of
    this slot, or the "Patch Name" cell of this row of the list. */
inline int nameInk (MyPatchBrowserv2& pane, const juce::Image& picture, int index)
{
    if (pane.tilesView->isVisible())
    {
        auto& tile = pane.tilesView->getTile (index);
        return pixels::count (picture, pane.getLocalArea (&tile, tile.getLocalBounds()), light);
    }

    auto& table = pane.listView->getTable();
    const auto column = table.getHeader().getColumnPosition (1);
    const auto row = table.getRowPosition (index, true);
    const auto cell = juce::Rectangle<int> (column.getX(), row.getY(), column.getWidth(), row.getHeight())
                          .getIntersection (table.getLocalBounds());
    return pixels::count (picture, pane.getLocalArea (&table, cell), light);
}

/** The half of the source switch for source (0 computer, 1 instrument) is lit
    in the line's colour; the other half shows neither line's colour. */
inline void expectSourceLit (MyPatchBrowserv2& pane, const juce::Image& picture, int source)
{
    auto& sourceSwitch = pane.locationBar->sourceSwitch;
    const auto area = pane.getLocalArea (&sourceSwitch, sourceSwitch.getLocalBounds());
    const auto lit = source == 0 ? area.withWidth (area.getWidth() / 2) : area.withTrimmedLeft (area.getWidth() / 2);
    const auto unlit = source == 0 ? area.withTrimmedLeft (area.getWidth() / 2) : area.withWidth (area.getWidth() / 2);
    const auto lineColour = g_isMordaLine ? pixels::Test (teal) : pixels::Test (orange);
    const auto otherColour = g_isMordaLine ? pixels::Test (orange) : pixels::Test (teal);

    EXPECT_GT (pixels::count (picture, lit, lineColour), lit.getWidth() * lit.getHeight() / 3);
    EXPECT_EQ (pixels::count (picture, lit, otherColour), 0) << "the other line's colour";
    EXPECT_EQ (pixels::count (picture, unlit, lineColour), 0);
}
}
