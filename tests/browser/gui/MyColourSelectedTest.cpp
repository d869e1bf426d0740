/*
 * Checks the colour chooser's fixed grid and its painting. Cells are 30 px squares laid out 8
 * across and 4 down, starting 2 px in from the edge. Clicks are mapped to numbers 1 to 32, and
 * anything outside the grid maps to 0, which reaches no listener. Painting follows the palette and
 * draws no cells once the palette has a different count.
 */
#include "browser/MyColourSelected.h"
#include "support/Artefacts.h"

#include <gtest/gtest.h>

namespace
{
// Prefixes each colour number with the recorder's name, so that one shared log shows which
// listener was called and in what order.
struct ColourRecorder : MyColourSelected::Listener
{
    ColourRecorder (std::vector<juce::String>& l, juce::String n) : log (l), name (n) {}
    void colourSelected (int number) override { log.push_back (name + juce::String (number)); }
    std::vector<juce::String>& log;
    juce::String name;
};

// The same component is used as event target and originator, with one position and one time for
// both press and release.
juce::MouseEvent releaseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}
}

TEST (MyColourSelected, MapsClicksOnTheFixedGridToColourNumbers)
{
    struct Point { int x, y, number; };
    // Worked example: column = (x - 2) / 30 and row = (y - 2) / 30, giving number = row * 8 +
    // column + 1. For (100, 70) that is 2 * 8 + 3 + 1 = 20, and x = 242 or y = 122 falls outside
    // the grid.
    const Point points[] = {
        { 2, 2, 1 }, { 31, 31, 1 }, { 32, 2, 2 }, { 241, 2, 8 }, { 2, 32, 9 },
        { 241, 121, 32 }, { 100, 70, 20 },
        { 1, 50, 0 }, { 242, 50, 0 }, { 50, 1, 0 }, { 50, 122, 0 },
    };
    for (const auto& p : points)
        EXPECT_EQ (MyColourSelected::colourAt (p.x, p.y), p.number) << p.x << "," << p.y;

    MyColourSelected chooser;
    std::vector<juce::String> log;
    ColourRecorder first (log, "a"), second (log, "b");
    chooser.addListener (&first);
    chooser.addListener (&second);
    // Adding a listener twice and adding null are both expected to have no effect: each real
    // listener is called once, the last one added first.
    chooser.addListener (&first);
    chooser.addListener (nullptr);

    // A fractional position lands in the cell of its whole part, here 32. The second release is
    // outside the grid and reports nothing.
    chooser.mouseUp (releaseAt (chooser, { 241.4f, 121.4f }));
    chooser.mouseUp (releaseAt (chooser, { 1.0f, 50.0f }));
    EXPECT_EQ (log, (std::vector<juce::String> { "b32", "a32" }));
}

TEST (MyColourSelected, PaintsThirtyTwoCellsInPaletteOrderAndNothingWithAnotherCount)
{
    MyColourSelected chooser;
    EXPECT_EQ (chooser.getWidth(), 244);
    EXPECT_EQ (chooser.getHeight(), 124);

    const auto image = chooser.createComponentSnapshot (chooser.getLocalBounds(), true, 1.0f);
    saveTestArtefact (image, "colour-selector");
    // Each sample is a cell's centre, 15 px into the cell. (47, 47) lies in row 1, column 1, which
    // is palette index 9.
    EXPECT_EQ (image.getPixelAt (17, 17), chooser.palette[0]);
    EXPECT_EQ (image.getPixelAt (227, 107), chooser.palette[31]);
    EXPECT_EQ (image.getPixelAt (47, 47), chooser.palette[9]);

    chooser.palette.removeLast();
    const auto none = chooser.createComponentSnapshot (chooser.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (none.getPixelAt (17, 17).getAlpha(), 0);
}
