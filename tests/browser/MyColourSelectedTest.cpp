/*
 * Checks the colour chooser's fixed grid. A mouse release inside the grid reports a colour number
 * from 1 to 32 to each registered listener, and the palette is painted only while it holds all 32
 * entries.
 */
#include "browser/MyColourSelected.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingChooser : MyColourSelected::Listener
{
    void colourSelected (int colour) override { colours.push_back (colour); }
    std::vector<int> colours;
};

juce::MouseEvent clickAt (juce::Component& c, float x, float y)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), { x, y }, juce::Time::getCurrentTime(), 1, false);
}
}

TEST (ColourChooser, ClicksReportTheColourOfTheFixedGrid)
{
    MyColourSelected chooser;
    RecordingChooser first, second;
    chooser.addListener (&first);
    // The same listener is added twice, and a null one is added too. The cases below still expect
    // one report per click to the first listener, so neither addition may cause an extra call.
    chooser.addListener (&first);
    chooser.addListener (nullptr);
    chooser.addListener (&second);
    EXPECT_EQ (chooser.getWidth(), 244);
    EXPECT_EQ (chooser.palette.size(), 32);

    struct Case { float x, y; int colour; };
    // By these cases the cells are 30 pixels square, from 2 to 241 across and 2 to 121 down, eight
    // to a row. The last case rounds to 121 and 62, which is column 3 of row 2, so 2 * 8 + 3 + 1 =
    // 20.
    const Case cases[] = {
        { 2, 2, 1 }, { 241, 121, 32 }, { 1, 50, 0 }, { 242, 50, 0 }, { 50, 1, 0 }, { 50, 122, 0 },
        { 31, 2, 1 }, { 32, 2, 2 }, { 2, 31, 1 }, { 2, 32, 9 }, { 2, 92, 25 }, { 121.4f, 61.6f, 20 },
    };

    for (auto& c : cases)
    {
        first.colours.clear();
        chooser.mouseUp (clickAt (chooser, c.x, c.y));
        EXPECT_EQ (first.colours, c.colour == 0 ? std::vector<int> {} : std::vector<int> { c.colour }) << c.x << ", " << c.y;
    }

    EXPECT_EQ (second.colours.size(), 8u);   // every listener told once per click inside the grid
}

TEST (ColourChooser, PaintsThePaletteOnlyWhenItIsWhole)
{
    MyColourSelected chooser;
    auto image = chooser.createComponentSnapshot (chooser.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (15, 15), chooser.palette[0]);
    EXPECT_EQ (image.getPixelAt (229, 109), chooser.palette[31]);

    chooser.palette.removeLast();
    image = chooser.createComponentSnapshot (chooser.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 0);
}
