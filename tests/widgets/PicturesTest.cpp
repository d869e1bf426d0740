/*
 * Tests the embedded pictures and the ScaledPictures cache of resampled copies. expectedPictures
 * lists each picture name with its pixel size, and MainWindowPictures lays the main window out
 * from the pictures alone to save screenshots at several scales. The other tests draw through the
 * cache, by image, by name, after preparing or after a timed release, and compare every third
 * pixel with direct drawing. They also check that one copy is reused per picture and size and that
 * copies go after idle time. The cache is shared by all tests, so some release it at the start or
 * end to begin or leave it empty.
 */
#include "widgets/AutoResetLabel.h"
#include "widgets/ScaledPictures.h"
#include "resources/Embedded.h"
#include "support/Artefacts.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

namespace
{
struct PictureSize { juce::String name; int width, height; };

/** Every picture the windows use, with the size it is drawn for. */
std::vector<PictureSize> expectedPictures()
{
    std::vector<PictureSize> pictures;
    // Each call appends one entry; the order of the list does not matter to the tests.
    auto add = [&] (juce::String name, int w, int h) { pictures.push_back ({ std::move (name), w, h }); };

    for (const char* line : { "tarqa", "morda" })
    {
        // Six pictures for each of the two lines: 12 in all.
        add (juce::String ("window_") + line, 1440, 900);
        add (juce::String ("cover_") + line, 480, 300);
        add (juce::String ("connect_line_") + line, 148, 26);
        add (juce::String ("indicator_") + line, 12, 16);
        add (juce::String ("source_highlight_") + line, 46, 28);
        add (juce::String ("updater_") + line, 1000, 500);
    }

    // Wide commands are 76 pixels wide when small, narrow ones 56, and the large sets double both
    // sizes.
    const char* wide[] = { "newsingle", "newmulti", "import", "export" };
    const char* narrow[] = { "rename", "cut", "copy", "paste", "delete", "backup", "restore", "refresh", "update" };
    // Two states times four wide and nine narrow commands times two sizes: 52 toolbar pictures.
    for (const char* state : { "normal", "pressed" })
    {
        for (auto* command : wide)
        {
            add (juce::String ("toolbar_") + command + "_" + state + "_small", 76, 70);
            add (juce::String ("toolbar_") + command + "_" + state + "_large", 152, 140);
        }
        for (auto* command : narrow)
        {
            add (juce::String ("toolbar_") + command + "_" + state + "_small", 56, 70);
            add (juce::String ("toolbar_") + command + "_" + state + "_large", 112, 140);
        }
    }

    // Six models at two sizes: 12 more pictures.
    for (int model = 1; model <= 6; ++model)
    {
        add ("model_" + juce::String (model) + "_large", 296, 88);
        add ("model_" + juce::String (model) + "_small", 148, 44);
    }

    add ("connect_lower", 296, 88);
    add ("connect_strip", 148, 26);
    add ("connect_strip_end", 20, 26);
    add ("mode_switch_small", 56, 51);
    add ("mode_switch_large", 112, 102);
    add ("view_switch_small", 84, 30);
    add ("view_switch_large", 168, 60);
    add ("indicator_disabled", 12, 16);
    for (const char* name : { "source_plain", "source_computer", "source_computer_highlight",
                              "source_instrument", "source_instrument_highlight" })
        add (name, 46, 28);
    add ("dialog_close", 20, 20);
    add ("pane_button_normal", 136, 56);
    add ("pane_button_pressed", 136, 56);
    add ("colour_bar", 290, 28);
    add ("tile_number", 48, 72);
    add ("tile_name_editable", 116, 72);
    add ("tile_name_readonly", 116, 72);
    return pictures;
}

/** Pixels (every third in each direction) that differ at all between two pictures of one size. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;

    // Stepping by three checks a ninth of the pixels: 528 by 330 of a 1584 by 990 image. b is read
    // at a's coordinates, so it must be at least as large.
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differing;

    return differing;
}

/** The header of the main window and its status line as the editor will lay
    them out, drawn from the pictures alone: a look at the set as a whole. */
struct MainWindowPictures : juce::Component
{
    // The line's name is the suffix used to pick the pictures of that line.
    MainWindowPictures (bool mordaLine, bool largeSet) : line (Embedded::lineName (mordaLine)), large (largeSet)
    {
        status.setJustificationType (juce::Justification::left);
        status.setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
        status.setColour (juce::Label::textColourId, juce::Colour (0xffb69234));
        // A black status strip near the bottom of the 1440 by 900 window, showing gold text.
        status.setBounds (50, 835, 1342, 28);
        status.showText ("Import completed!");
        addAndMakeVisible (status);
        setSize (1440, 900);
    }

    void draw (juce::Graphics& g, const juce::String& name, juce::Rectangle<int> area)
    {
        // Each picture keeps its proportions and is aligned to the top of its area.
        g.drawImage (Embedded::picture (name), area.toFloat(), juce::RectanglePlacement::yTop);
    }

    void paint (juce::Graphics& g) override
    {
        draw (g, juce::String ("window_") + line, getLocalBounds());

        const char* commands[] = { "newsingle", "newmulti", "import", "export", "rename", "cut", "copy",
                                   "paste", "delete", "backup", "restore", "refresh", "update" };
        // Wide buttons step 76 and narrow ones 56, with a 16-pixel gap between groups: 665 + 76 =
        // 741, then 757. The seventh command is drawn pressed.
        const int xs[] = { 437, 513, 589, 665, 757, 813, 869, 925, 981, 1053, 1109, 1165, 1221 };
        for (int i = 0; i < 13; ++i)
            draw (g, juce::String ("toolbar_") + commands[i] + (i == 6 ? "_pressed_" : "_normal_") + (large ? "large" : "small"),
                  { xs[i], 14, i < 4 ? 76 : 56, 70 });

        g.saveState();
        // Drawing from a shifted origin lets the connection panel's parts use coordinates relative
        // to the panel.
        g.setOrigin ({ 169, 14 });
        draw (g, "connect_lower", { 0, 26, 148, 44 });
        draw (g, "connect_strip", { 0, 0, 148, 26 });
        draw (g, "connect_strip_end", { 128, 0, 20, 26 });
        draw (g, juce::String ("connect_line_") + line, { 0, 0, 148, 26 });
        // The large set's pictures are drawn into the small set's areas, so at scale 1 they are
        // halved.
        draw (g, juce::String ("model_") + (juce::String (line) == "morda" ? "5" : "3") + (large ? "_large" : "_small"),
              { 0, 26, 148, 44 });
        g.restoreState();

        g.saveState();
        g.setOrigin ({ 349, 14 });
        draw (g, large ? "mode_switch_large" : "mode_switch_small", { 0, 5, 56, 51 });
        draw (g, juce::String ("indicator_") + line, { 0, 19, 12, 16 });
        g.restoreState();

        g.setColour (juce::Colours::white);
        g.setFont (13.0f);
        g.drawText ("WINDOW SIZE 100%", 1309, 14, 90, 15, juce::Justification::left);
        g.drawText ("MANAGER 1.5.6", 1309, 39, 110, 15, juce::Justification::left);
        g.drawText ("FIRMWARE 1.2.3", 1309, 64, 110, 15, juce::Justification::left);

        // The first pane's location and search bar pictures.
        g.saveState();
        g.setOrigin ({ 42, 116 });
        draw (g, juce::String ("source_highlight_") + line, { 0, 8, 46, 28 });
        draw (g, "source_computer_highlight", { 0, 8, 46, 28 });
        draw (g, "source_plain", { 46, 8, 46, 28 });
        draw (g, "source_instrument", { 46, 8, 46, 28 });
        g.setColour (juce::Colours::black);
        g.fillRect (100, 8, 490, 28);
        draw (g, "pane_button_normal", { 590, 8, 68, 28 });
        draw (g, "view_switch_large", { 0, 48, 84, 30 });
        draw (g, juce::String ("indicator_") + line, { 0, 48, 12, 16 });
        draw (g, "colour_bar", { 140, 49, 290, 28 });
        draw (g, "pane_button_pressed", { 590, 49, 68, 28 });
        g.setColour (juce::Colours::black);
        g.setFont (15.0f);
        g.drawText ("REVEAL", 590, 8, 68, 28, juce::Justification::centred);
        g.drawText ("SEARCH", 590, 49, 68, 28, juce::Justification::centred);
        // Sixteen tiles, each 36 high at a 38-pixel step from y 86; only the third name cell is
        // read-only.
        for (int slot = 0; slot < 16; ++slot)
        {
            draw (g, "tile_number", { 1, 86 + slot * 38, 24, 36 });
            draw (g, slot == 2 ? "tile_name_readonly" : "tile_name_editable", { 25, 86 + slot * 38, 58, 36 });
        }
        g.restoreState();
    }

    const char* line;
    bool large;
    AutoResetLabel status;
};
}

TEST (Pictures, EveryPictureIsEmbeddedAtItsSize)
{
    const auto pictures = expectedPictures();
    // 12 line pictures, 52 toolbar, 12 models, 8 single connect, switch and indicator pictures, 5
    // source pictures and 7 others make 96.
    EXPECT_EQ (pictures.size(), (size_t) 96);

    for (const auto& expected : pictures)
    {
        SCOPED_TRACE (expected.name.toStdString());
        const auto image = Embedded::picture (expected.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);
    }

    // The tiles view's cells are one colour each.
    EXPECT_EQ (Embedded::picture ("tile_number").getPixelAt (20, 30), juce::Colour (0xff525258));
    EXPECT_EQ (Embedded::picture ("tile_name_editable").getPixelAt (60, 30), juce::Colour (0xff36363a));
    EXPECT_EQ (Embedded::picture ("tile_name_readonly").getPixelAt (60, 30), juce::Colour (0xffbebebe));
}

TEST (Pictures, TheTypefaceLoadsFromMemory)
{
    auto typeface = Embedded::typeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "DejaVu Sans");

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // "A" must map to a single glyph, and its outline must be non-empty, so the typeface really
    // has glyph data.
    typeface->getGlyphPositions ("A", glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);

    juce::Path outline;
    EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline));
    EXPECT_FALSE (outline.isEmpty());
}

TEST (Pictures, Screenshots)
{
    for (bool morda : { false, true })
    {
        const juce::String line = Embedded::lineName (morda);
        MainWindowPictures small (morda, false), large (morda, true);
        // The small set is saved at 60 % and 80 %, the large one at 100 % and 150 %.
        saveScaledSnapshots (small, "pictures-main-window-" + line, { 0.6f, 0.8f });
        saveScaledSnapshots (large, "pictures-main-window-" + line, { 1.0f, 1.5f });

        // The first pane's tiles: number cells, editable names, the read-only third name.
        const auto image = large.createComponentSnapshot (large.getLocalBounds(), true, 1.0f);
        // Tiles start at the pane origin (42, 116) plus y 86 with a 38 step; centres are x 13 in
        // the number cell and x 54 in the name cell. Slot 15's name: (96, 116 + 86 + 570 + 18) =
        // (96, 790).
        const auto tileCentre = [] (int slot, bool name) { return juce::Point<int> (42 + (name ? 54 : 13), 116 + 86 + slot * 38 + 18); };
        for (int slot : { 0, 1, 15 })
        {
            SCOPED_TRACE (slot);
            const auto number = tileCentre (slot, false);
            EXPECT_TRUE (pixels::isNear (image.getPixelAt (number.x, number.y), juce::Colour (0xff525258)));
            const auto name = tileCentre (slot, true);
            EXPECT_TRUE (pixels::isNear (image.getPixelAt (name.x, name.y), juce::Colour (0xff36363a)));
        }
        const auto readOnly = tileCentre (2, true);
        EXPECT_TRUE (pixels::isNear (image.getPixelAt (readOnly.x, readOnly.y), juce::Colour (0xffbebebe)));

        // The status line's text in its own colour, and the version texts in white.
        EXPECT_GT (pixels::count (image, { 50, 835, 300, 28 }, pixels::near (juce::Colour (0xffb69234), 24)), 30);
        EXPECT_GT (pixels::count (image, { 1309, 14, 90, 15 }, pixels::near (juce::Colours::white, 24)), 30);
    }
}

TEST (Pictures, ScaledDrawingMatchesDirectDrawingAndIsMadeOnce)
{
    // At 110 % the window picture is resampled once; later paints copy that copy.
    const auto window = Embedded::picture ("window_tarqa");
    const juce::Rectangle<float> area (0.0f, 0.0f, 1440.0f, 900.0f);
    const juce::Rectangle<float> indicatorArea (400.0f, 300.0f, 12.0f, 16.0f);
    const auto indicator = Embedded::picture ("indicator_tarqa");

    auto render = [&] (bool cached)
    {
        // 1440 by 900 at 110 % is 1584 by 990.
        juce::Image image (juce::Image::ARGB, 1584, 990, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.1f));
        const juce::RectanglePlacement top (juce::RectanglePlacement::yTop);

        if (cached)
        {
            ScaledPictures::draw (g, window, area, top);
            ScaledPictures::draw (g, indicator, indicatorArea, top);
        }
        else
        {
            g.drawImage (window, area, top);
            g.drawImage (indicator, indicatorArea, top);
        }

        return image;
    };

    const auto direct = render (false);
    const auto cached = render (true);
    saveTestArtefact (direct, "pictures-scaled-direct-110");
    saveTestArtefact (cached, "pictures-scaled-cached-110");

    int differing = 0;
    for (int y = 0; y < direct.getHeight(); y += 3)
        for (int x = 0; x < direct.getWidth(); x += 3)
            if (! pixels::isNear (direct.getPixelAt (x, y), cached.getPixelAt (x, y), 24))
                ++differing;
    // Fewer than 200 of the 528 x 330 = 174,240 sampled pixels may differ by more than 24.
    EXPECT_LT (differing, 200) << "of " << (direct.getWidth() / 3) * (direct.getHeight() / 3);

    // The indicator lands where it did (within a pixel).
    const auto lineColour = indicator.getPixelAt (6, 8);
    const juce::Rectangle<int> around (430, 320, 30, 30);
    EXPECT_NEAR (pixels::bounds (cached, around, pixels::near (lineColour)).getCentreX(),
                 pixels::bounds (direct, around, pixels::near (lineColour)).getCentreX(), 1);

    // Same picture and size: the same copy, not a new resampling.
    const auto first = ScaledPictures::scaledCopy (window, 1584, 990);
    // Equal pixel data pointers mean the second request returned the copy already made.
    EXPECT_EQ (ScaledPictures::scaledCopy (window, 1584, 990).getPixelData(), first.getPixelData());
    EXPECT_EQ (first.getWidth(), 1584);
    // 1296 by 810 is the 90 % size: a different size gets its own copy.
    EXPECT_NE (ScaledPictures::scaledCopy (window, 1296, 810).getPixelData(), first.getPixelData());
}

TEST (Pictures, PicturesDrawnByNameMatchAndKeepOnlyTheSizeDrawn)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 1440.0f, 900.0f);
    const juce::RectanglePlacement top (juce::RectanglePlacement::yTop);

    auto render = [&] (float scale, bool byName)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (1440 * scale), juce::roundToInt (900 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        if (byName)
            ScaledPictures::draw (g, "window_morda", area, top);
        else
            ScaledPictures::draw (g, Embedded::picture ("window_morda"), area, top);

        return image;
    };

    // 1.0 needs no resampling; the second 1.1 draws from the copy the first made, and both must
    // match drawing by image.
    for (const auto scale : { 1.1f, 1.0f, 0.9f, 1.1f })
    {
        const auto byImage = render (scale, false);
        const auto byName = render (scale, true);
        EXPECT_EQ (differingPixels (byImage, byName), 0) << "at " << scale;
    }

    // Drawn resampled only: the full-size picture is left to the image cache
    // (and this test), not kept beside its copy.
    {
        juce::Image image (juce::Image::ARGB, 1100, 550, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.1f));
        ScaledPictures::draw (g, "updater_tarqa", { 0.0f, 0.0f, 1000.0f, 500.0f }, top);
        // The centre of 1100 by 550 is drawn, so the picture was found by name and drawn.
        EXPECT_GT (image.getPixelAt (550, 275).getAlpha(), 0);
    }

    const auto full = Embedded::picture ("updater_tarqa");
    // One reference is `full`; at most one more may be held, by the image cache, so the cache
    // keeps no full-size picture beside the copy.
    EXPECT_LE (full.getReferenceCount(), 2);
}

TEST (Pictures, APicturePreparedOnAnotherThreadDrawsAsOneMadeOnTheSpot)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 1440.0f, 900.0f);
    const juce::RectanglePlacement top (juce::RectanglePlacement::yTop);

    auto render = [&] (bool byName)
    {
        juce::Image image (juce::Image::ARGB, 1800, 1125, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.25f));

        if (byName)
            ScaledPictures::draw (g, "window_morda", area, top);
        else
            ScaledPictures::draw (g, Embedded::picture ("window_morda"), area, top);

        return image;
    };

    for (const bool decodedAhead : { false, true })
    {
        SCOPED_TRACE (decodedAhead ? "decoded ahead" : "decoded when prepared");
        // Each pass starts with no copies, so the prepared copy, not one left from an earlier
        // pass, is what gets drawn.
        ScaledPictures::releaseCopies();

        // Decoded before its size is known, as at start-up.
        if (decodedAhead)
            ScaledPictures::decodeAhead ("window_morda");

        // Prepared at the size drawn, and at one that is never drawn.
        ScaledPictures::prepare ("window_morda", 1800, 1125);
        // A copy prepared at a size never drawn must not change what the drawn size uses.
        ScaledPictures::prepare ("window_morda", 700, 300);
        const auto prepared = render (true);
        const auto onTheSpot = render (false);
        saveTestArtefact (prepared, decodedAhead ? "pictures-decoded-ahead-125" : "pictures-prepared-125");

        EXPECT_EQ (differingPixels (prepared, onTheSpot), 0);
        // The centre of the 1800 by 1125 image must be covered, so the prepared copy was drawn and
        // not skipped.
        EXPECT_GT (prepared.getPixelAt (900, 560).getAlpha(), 0);
    }
}

// A copy made at a picture's size in screen pixels is copied as it is, to the
// nearest pixel, even where that size is a fraction of a pixel off the
// placement (a 116 x 72 tile at 110 % is 127.6 x 79.2 pixels): resampling it
// again would cost a full resampling at every paint.
TEST (Pictures, ACopyAtTheRoundedPixelSizeIsCopiedPixelForPixel)
{
    const auto tile = Embedded::picture ("tile_name_editable");
    // The tile is 116 by 72 at origin zero, the size the rounded 128 by 79 below assumes.
    ASSERT_EQ (tile.getBounds(), juce::Rectangle<int> (116, 72));

    juce::Image image (juce::Image::ARGB, 200, 120, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.1f));
        ScaledPictures::drawAt (g, tile, 3, 5);
    }

    // At (3.3, 5.5) in pixels: copied to (3, 6).
    const auto copy = ScaledPictures::scaledCopy (tile, 128, 79);
    int differing = 0;

    for (int y = 0; y < copy.getHeight(); ++y)
        for (int x = 0; x < copy.getWidth(); ++x)
            if (image.getPixelAt (x + 3, y + 6) != copy.getPixelAt (x, y))
                ++differing;

    EXPECT_EQ (differing, 0);
    // Column 2 lies left of the copy placed at x 3, so it stays transparent.
    EXPECT_EQ (image.getPixelAt (2, 50).getAlpha(), 0) << "nothing left of the copy";
}

// An idle window holds no resampled copy: the copies go a few seconds after
// the last draw, nothing keeps waking up once they have gone, and the next
// draw makes the same pixels again.
TEST (Pictures, CopiesGoWhenNothingIsDrawnForAWhileAndComeBackTheSame)
{
    const juce::RectanglePlacement top (juce::RectanglePlacement::yTop);
    const auto window = Embedded::picture ("window_tarqa");

    auto render = [&]
    {
        juce::Image image (juce::Image::ARGB, 1584, 990, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.1f));
        ScaledPictures::draw (g, "window_tarqa", { 0.0f, 0.0f, 1440.0f, 900.0f }, top);
        return image;
    };

    const auto before = render();
    const auto copy = ScaledPictures::scaledCopy (window, 1584, 990);
    // The draw started the countdown to releasing the copies.
    EXPECT_TRUE (ScaledPictures::releaseIsPending());

    // Pumps messages for up to 60 seconds until the copies have been released.
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! ScaledPictures::releaseIsPending(); }, 60000));
    // A different pixel-data pointer shows the copy was made anew after the release.
    EXPECT_NE (ScaledPictures::scaledCopy (window, 1584, 990).getPixelData(), copy.getPixelData()) << "made again";

    const auto after = render();
    saveTestArtefact (after, "pictures-after-release-110");
    // The remade copy draws the same pixels as the one released.
    EXPECT_EQ (differingPixels (before, after), 0);
    EXPECT_GT (after.getPixelAt (792, 495).getAlpha(), 0);

    // Releasing by hand also clears the pending release, leaving the cache empty for later tests.
    ScaledPictures::releaseCopies();
    EXPECT_FALSE (ScaledPictures::releaseIsPending());
}
