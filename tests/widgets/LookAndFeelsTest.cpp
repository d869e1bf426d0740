/*
 * Tests the custom look-and-feels. The file browser look's progress bar and pop-up menu items are
 * drawn straight into images and checked pixel by pixel. The alert look's fonts are compared with
 * the default look's, and the shared look-and-feel globals are created and deleted. The last test
 * builds a gallery of live progress bars and a hand-drawn pop-up list. It waits on the message
 * loop until the bars show their values, then checks the snapshot's colours.
 */
#include "widgets/MyAlertLoolAndFeel.h"
#include "widgets/MyAlertWindowLookAndFeel.h"
#include "widgets/MyFileBrowserLookAndFeel.h"
#include "widgets/SharedLookAndFeels.h"
#include "support/Artefacts.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

namespace
{
// Two fixed colours, so exact pixel equality can tell the filled part from the unfilled one.
const juce::Colour foreground (0xffff5000), background (0xffffffff);

juce::Image drawBar (juce::LookAndFeel& look, double progress, int width = 100, int height = 10)
{
    double value = progress;
    // ProgressBar holds a reference to value, which lives until drawing is done.
    juce::ProgressBar bar (value);
    bar.setColour (juce::ProgressBar::foregroundColourId, foreground);
    bar.setColour (juce::ProgressBar::backgroundColourId, background);

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The progress is passed straight to drawProgressBar.
    look.drawProgressBar (g, bar, width, height, progress, {});
    return image;
}

struct MenuColours
{
    // Three distinct primaries, so a pixel's colour shows which role it was drawn in.
    juce::Colour text { 0xffff0000 }, highlightedText { 0xff00ff00 }, highlightedBackground { 0xff0000ff };
};

juce::Image drawMenuItem (MyFileBrowserLookAndFeel& look, bool separator, bool highlighted, bool ticked,
                          juce::Rectangle<int> size = { 0, 0, 160, 24 })
{
    const MenuColours colours;
    look.setColour (juce::PopupMenu::textColourId, colours.text);
    look.setColour (juce::PopupMenu::highlightedTextColourId, colours.highlightedText);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, colours.highlightedBackground);

    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    look.drawPopupMenuItem (g, size, separator, true, highlighted, ticked, false, "Category", {}, nullptr, nullptr);
    return image;
}

// Counts matching pixels over the whole image.
int countPixels (const juce::Image& image, std::function<bool (juce::Colour)> matches)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}
}

TEST (MyFileBrowserLookAndFeel, DrawsAFlatBarOrMovingStripes)
{
    MyFileBrowserLookAndFeel look;
    double value = 0.0;
    juce::ProgressBar bar (value);
    EXPECT_FALSE (look.isProgressBarOpaque (bar));

    // At 0.5 over 100 columns, columns 0 to 49 are foreground and 50 to 99 background. The top,
    // middle and bottom rows all match, so the fill is flat and has an exact edge.
    const auto half = drawBar (look, 0.5);
    for (int y : { 0, 5, 9 })
    {
        EXPECT_EQ (half.getPixelAt (0, y), foreground);
        EXPECT_EQ (half.getPixelAt (49, y), foreground);
        EXPECT_EQ (half.getPixelAt (50, y), background);
        EXPECT_EQ (half.getPixelAt (99, y), background);
    }

    // -1 asks for the endless style. Along the middle row, at least 20 columns must be
    // stripe-coloured (green below 0xc0, which the white background is not) and at least 20 plain
    // background.
    const auto endless = drawBar (look, -1.0);
    int stripeColumns = 0, backgroundColumns = 0;
    for (int x = 0; x < 100; ++x)
    {
        const auto pixel = endless.getPixelAt (x, 5);
        stripeColumns += pixel.getGreen() < 0xc0 ? 1 : 0;
        backgroundColumns += pixel == background ? 1 : 0;
    }
    EXPECT_GT (stripeColumns, 20);
    EXPECT_GT (backgroundColumns, 20);
}

TEST (MyFileBrowserLookAndFeel, DrawsOneFaintSeparatorLineAndKeepsTheTextColourOnAnUntickedHighlight)
{
    MyFileBrowserLookAndFeel look;
    // A separator in a 100 x 10 row must ink exactly one row, leave x = 2 clear and be 30% opaque
    // at its middle.
    const auto separator = drawMenuItem (look, true, false, false, { 0, 0, 100, 10 });
    int inkedRows = 0;
    for (int y = 0; y < separator.getHeight(); ++y)
    {
        bool inked = false;
        for (int x = 0; x < separator.getWidth(); ++x)
            inked = inked || separator.getPixelAt (x, y).getAlpha() > 0;
        inkedRows += inked ? 1 : 0;
    }
    EXPECT_EQ (inkedRows, 1);
    EXPECT_EQ (separator.getPixelAt (2, 5).getAlpha(), 0);
    EXPECT_NEAR (separator.getPixelAt (50, 5).getFloatAlpha(), 0.3f, 0.01f);

    auto reddish = [] (juce::Colour c) { return c.getRed() > 0xc0 && c.getGreen() < 0x40; };
    auto greenish = [] (juce::Colour c) { return c.getGreen() > 0xc0 && c.getRed() < 0x40; };

    const auto highlighted = drawMenuItem (look, false, true, false);
    // Highlighted but not ticked: the text keeps the red text colour, no green highlighted-text
    // pixels appear, and the background is the blue highlight.
    EXPECT_GT (countPixels (highlighted, reddish), 20);
    EXPECT_EQ (countPixels (highlighted, greenish), 0);
    EXPECT_EQ (highlighted.getPixelAt (150, 12), juce::Colour (0xff0000ff));
    EXPECT_EQ (highlighted.getPixelAt (0, 12).getAlpha(), 0);   // the row is reduced by one pixel

    const auto highlightedTicked = drawMenuItem (look, false, true, true);
    // Ticked and highlighted, the text switches to the green highlighted-text colour.
    EXPECT_GT (countPixels (highlightedTicked, greenish), 20);
}

TEST (LookAndFeels, AlertLooksAreSilentOrEmphasisedAndTheSharedOnesComeAndGo)
{
    MyAlertWindowLookAndFeel warning;
    auto& standard = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_TRUE (warning.getAlertWindowTitleFont().isBold());
    // The warning look's title and message fonts are bold and 1.5 times the height of the default
    // look's.
    EXPECT_FLOAT_EQ (warning.getAlertWindowTitleFont().getHeight(), standard.getAlertWindowTitleFont().getHeight() * 1.5f);
    EXPECT_TRUE (warning.getAlertWindowMessageFont().isBold());
    EXPECT_FLOAT_EQ (warning.getAlertWindowMessageFont().getHeight(), standard.getAlertWindowMessageFont().getHeight() * 1.5f);

    createSharedLookAndFeels();
    ASSERT_NE (g_fileBrowserLook, nullptr);
    ASSERT_NE (g_comboPopupLook, nullptr);
    ASSERT_NE (g_alertLook, nullptr);
    // The file browser and combo pop-up looks are separate objects, and only the pop-up one has
    // the 0xff545759 menu background.
    EXPECT_NE (g_fileBrowserLook, g_comboPopupLook);
    EXPECT_EQ (g_comboPopupLook->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff545759));
    EXPECT_NE (g_fileBrowserLook->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff545759));
    // The sound is only triggered; nothing about it is checked.
    g_alertLook->playAlertSound();

    deleteSharedLookAndFeels();
    EXPECT_EQ (g_fileBrowserLook, nullptr);
    EXPECT_EQ (g_comboPopupLook, nullptr);
    EXPECT_EQ (g_alertLook, nullptr);
}

TEST (LookAndFeels, Screenshots)
{
    createSharedLookAndFeels();

    struct Gallery : juce::Component
    {
        Gallery()
        {
            for (auto* bar : { &half, &endless })
            {
                // Each bar uses the shared file browser look, so createSharedLookAndFeels must run
                // before the gallery is built.
                bar->setLookAndFeel (g_fileBrowserLook);
                bar->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffe57224));
                bar->setColour (juce::ProgressBar::backgroundColourId, juce::Colours::white);
                bar->setTextToDisplay ("Reading...");
                addAndMakeVisible (bar);
            }
            half.setBounds (20, 16, 300, 30);
            endless.setBounds (20, 56, 300, 30);
            setSize (520, 260);
        }

        ~Gallery() override
        {
            half.setLookAndFeel (nullptr);
            endless.setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff1b1c21));

            // A pop-up list as the combo boxes show it.
            auto& look = *g_comboPopupLook;
            // Room for five 24-pixel rows plus 10. The rows start at y 5, and one is a 10-pixel
            // separator, so the list ends at 5 + 4 * 24 + 10 = 111 of 130.
            juce::Rectangle<int> menu (340, 16, 160, 5 * 24 + 10);
            g.saveState();
            // Drawing is shifted to the menu's corner and clipped to its size. The saved state is
            // restored afterwards, so later painting is unaffected.
            g.setOrigin (menu.getPosition());
            g.reduceClipRegion (0, 0, menu.getWidth(), menu.getHeight());
            look.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
            struct Row { const char* text; bool separator, active, highlighted, ticked, subMenu; };
            const Row rows[] = { { "Patch Name", false, true, false, true, false },
                                 { "Category", false, true, true, false, false },
                                 { "", true, true, false, false, false },
                                 { "Designer", false, false, false, false, false },
                                 { "Color", false, true, false, false, true } };
            int y = 5;
            for (const auto& row : rows)
            {
                const int h = row.separator ? 10 : 24;
                look.drawPopupMenuItem (g, { 0, y, menu.getWidth(), h }, row.separator, row.active, row.highlighted,
                                        row.ticked, row.subMenu, row.text, {}, nullptr, nullptr);
                y += h;
            }
            g.restoreState();
        }

        double halfValue = 0.5, endlessValue = -1.0;
        juce::ProgressBar half { halfValue }, endless { endlessValue };
    };

    {
        Gallery gallery;
        gallery.setVisible (true);
        const auto snapshot = [&gallery] { return gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f); };
        const auto orange = pixels::near (juce::Colour (0xffe57224), 12);
        const auto white = pixels::near (juce::Colours::white, 12);

        // The bars pick up their values on their own timers: the half bar half
        // filled, the endless one striped orange and white from end to end.
        const auto half = gallery.half.getBounds().withTrimmedTop (3).withHeight (1);   // a row above the text
        const auto endless = gallery.endless.getBounds().withTrimmedTop (3).withHeight (1);
        const auto stripe = pixels::near (juce::Colour (0xffe88745), 16);
        // Polls snapshots until at least 45% of the half bar's row is orange (135 of 300 pixels)
        // and the endless row shows a stripe pixel.
        EXPECT_TRUE (pumpMessagesUntil ([&]
        {
            const auto image = snapshot();
            return pixels::count (image, half, orange) >= half.getWidth() * 45 / 100 && pixels::count (image, endless, stripe) > 0;
        }));
        saveScaledSnapshots (gallery, "look-and-feels");

        const auto image = snapshot();
        // The orange fill must end within 4 pixels of the bar's centre, and three quarters along
        // the row is still white.
        EXPECT_NEAR (pixels::bounds (image, half, orange).getRight(), half.getCentreX(), 4);
        EXPECT_TRUE (pixels::isNear (image.getPixelAt (half.getX() + half.getWidth() * 3 / 4, half.getY()), juce::Colours::white));

        // The first and last thirds of the endless bar each hold both stripe and white pixels, so
        // the stripes run its full width.
        for (const auto third : { endless.withWidth (endless.getWidth() / 3),
                                  endless.withTrimmedLeft (endless.getWidth() * 2 / 3) })
        {
            EXPECT_GT (pixels::count (image, third, stripe), 10);
            EXPECT_GT (pixels::count (image, third, white), 10);
        }

        // The pop-up list: its grey, the highlighted row darker, the ticked and plain rows with white text.
        EXPECT_TRUE (pixels::isNear (image.getPixelAt (5, 5), juce::Colour (0xff1b1c21)));
        // With the menu at (340, 16), (345, 20) is in the grey top margin. (345, 56) lies in the
        // highlighted Category row, which spans y 45 to 69 in the image. The text boxes below
        // match the rows: Patch Name from 21, Category from 45, Designer from 79.
        EXPECT_TRUE (pixels::isNear (image.getPixelAt (345, 20), juce::Colour (0xff545759)));
        EXPECT_TRUE (pixels::isNear (image.getPixelAt (345, 56), juce::Colour (0xff181f22)));
        EXPECT_GT (pixels::count (image, { 350, 21, 140, 24 }, white), 30) << "Patch Name";
        EXPECT_GT (pixels::count (image, { 350, 45, 140, 24 }, white), 30) << "Category";
        // Designer is drawn inactive, so no near-white text pixels appear in its row.
        EXPECT_EQ (pixels::count (image, { 350, 79, 140, 24 }, white), 0) << "Designer is greyed out";
    }
    // The globals are deleted only after the gallery has gone at the closing brace, since its
    // destructor detaches the bars from g_fileBrowserLook.
    deleteSharedLookAndFeels();
}
