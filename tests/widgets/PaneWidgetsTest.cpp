/*
 * Tests four pane widgets: the palette colour lookup, the image button's caption and swatch
 * drawing, the target switch's reports to its listeners and its lit half, and the show-type
 * switch's toggling. Helpers build a left-button press at a point, so mouseDown can be called
 * directly, and render a component into a transparent ARGB image. The tests then count or compare
 * pixels by colour, and some save the images as artefacts. selectLine sets a line that affects
 * drawing, and the target switch test sets it back to false when it ends.
 */
#include "widgets/ListShowTypeSwitch.h"
#include "widgets/MyImageButton.h"
#include "widgets/PaletteColour.h"
#include "widgets/TargetSelectSwitch.h"
#include "resources/Embedded.h"
#include "support/Artefacts.h"
#include "support/LineScope.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

namespace
{
// Event and originator are the same component, with one click, full pressure and the press
// position used as the mouse-down position too.
juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

juce::Image render (juce::Component& component)
{
    // Cleared to transparent, so any pixel the component leaves untouched has alpha 0.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Whether rows hold magenta caption ink (blended into the grey picture by
    anti-aliasing, so red and blue stand well above green). */
bool hasColourInRows (const juce::Image& image, juce::Colour, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Both red and blue must exceed green by more than 60: (200, 80, 190) counts, a grey
            // (120, 120, 120) does not.
            if (p.getRed() > p.getGreen() + 60 && p.getBlue() > p.getGreen() + 60)
                return true;
        }
    return false;
}

struct TargetRecorder : TargetSelectSwitch::Listener
{
    // Both recorders share one log by reference, so the order in which listeners are told is
    // recorded.
    TargetRecorder (std::vector<juce::String>& l, juce::String n) : log (l), name (n) {}
    void targetChanged (int target) override { log.push_back (name + juce::String (target)); }
    std::vector<juce::String>& log;
    juce::String name;
};

struct ShowTypeRecorder : ListShowTypeSwitch::Listener
{
    void showTypeChanged (int type) override { types.push_back (type); }
    std::vector<int> types;
};
}

TEST (PaletteColour, DrawsEachPaletteTextAsTheFrameworkReadsItAndNothingOutsideThePalette)
{
    // Numbers are 1-based: number n reads palette entry n - 1.
    for (int number = 1; number <= 32; ++number)
        EXPECT_EQ (colourForNumber (number), juce::Colour::fromString (g_colourPalette[number - 1])) << number;

    EXPECT_EQ (colourForNumber (1), juce::Colour (0xffc10000));

    // Zero, one past the 32 entries, and far or negative numbers all give a transparent colour
    // rather than an entry.
    for (int number : { 0, 33, 65535, -1 })
        EXPECT_TRUE (colourForNumber (number).isTransparent()) << number;
}

TEST (MyImageButton, DrawsSplitCaptionCentredCaptionOrASwatchInsteadOfTheCaption)
{
    MyImageButton button;
    button.setBounds (0, 0, 68, 28);
    button.setPictures (Embedded::picture ("pane_button_normal"), Embedded::picture ("pane_button_pressed"));
    // Setting the pictures leaves the bounds as they were set, so the pictures are scaled to the
    // button.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 68, 28));   // pictures fit the button, not the reverse
    button.captionColour = juce::Colour (0xffff00ff);   // a colour no picture holds

    button.setButtonText ("APPLY;ORDER");
    auto split = render (button);
    saveTestArtefact (split, "pane-button-apply-order");
    // The text is split at the semicolon, so caption ink appears in both the top and the bottom
    // half.
    EXPECT_TRUE (hasColourInRows (split, button.captionColour, 0, 14));
    EXPECT_TRUE (hasColourInRows (split, button.captionColour, 14, 28));

    button.setButtonText ("RESET");
    auto whole = render (button);
    saveTestArtefact (whole, "pane-button-reset");
    // An unsplit caption is centred: ink in rows 8 to 20, none in the top five rows.
    EXPECT_TRUE (hasColourInRows (whole, button.captionColour, 8, 20));
    EXPECT_FALSE (hasColourInRows (whole, button.captionColour, 0, 5));

    // A fill colour index replaces the caption with a swatch of palette colour 1, read at the
    // button's centre (34, 14).
    button.fillColourIndex = 1;
    auto swatch = render (button);
    EXPECT_FALSE (hasColourInRows (swatch, button.captionColour, 0, 28));
    EXPECT_EQ (swatch.getPixelAt (34, 14), juce::Colour (0xffc10000));

    button.fillColourIndex = 33;   // no such colour: nothing drawn, and no read past the palette
    auto outside = render (button);
    EXPECT_NE (outside.getPixelAt (34, 14), juce::Colour (0xffc10000));
}

TEST (TargetSelectSwitch, ReportsTheHalfClickedToListenersLastAddedFirstWithoutStoringIt)
{
    TargetSelectSwitch sourceSwitch;
    std::vector<juce::String> log;
    TargetRecorder first (log, "a"), second (log, "b");
    sourceSwitch.addListener (&first);
    sourceSwitch.addListener (&second);
    sourceSwitch.addListener (&first);   // once only

    // x 45 lands in the computer half (0) and x 46 in the instrument half (1), so the halves meet
    // between them.
    sourceSwitch.mouseDown (pressAt (sourceSwitch, { 45.0f, 10.0f }));
    sourceSwitch.mouseDown (pressAt (sourceSwitch, { 46.0f, 10.0f }));
    // The presses did not store a target; it is set by hand here, and the next press still
    // reports.
    sourceSwitch.target = 1;
    sourceSwitch.mouseDown (pressAt (sourceSwitch, { 80.0f, 10.0f }));   // already the instrument: told again

    // Each press reaches the last-added listener first, and the repeated add of the first recorder
    // did not register it twice.
    EXPECT_EQ (log, (std::vector<juce::String> { "b0", "a0", "b1", "a1", "b1", "a1" }));

    // The instrument half lit in the line's colour (orange or teal), the computer half grey.
    for (bool morda : { false, true })
    {
        selectLine (morda);
        const auto image = render (sourceSwitch);
        saveTestArtefact (image, juce::String ("source-switch-instrument-") + Embedded::lineName (morda));

        const auto lineColour = [morda] (juce::Colour c)
        {
            const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
            // Teal for the morda line (green and blue each above red by more than 80), orange
            // otherwise (red above green by 60 and blue by 120).
            return c.getAlpha() > 128 && (morda ? (g > r + 80 && b > r + 80) : (r > g + 60 && r > b + 120));
        };
        const auto half = image.getBounds().withTrimmedLeft (image.getWidth() / 2);
        // More than a third of the right, instrument half must be in the line's colour, and the
        // left half none.
        EXPECT_GT (pixels::count (image, half, lineColour), half.getWidth() * half.getHeight() / 3) << morda;
        EXPECT_EQ (pixels::count (image, image.getBounds().withWidth (image.getWidth() / 2), lineColour), 0) << morda;
    }
    // Restores the default line so later tests draw as before.
    selectLine (false);
}

TEST (ListShowTypeSwitch, TogglesOnlyWhileEnabledAndMovesItsIndicator)
{
    // The parent is needed so that disabling it disables the switch, which the press at 279 relies
    // on.
    juce::Component parent;
    ListShowTypeSwitch viewSwitch;
    parent.addAndMakeVisible (viewSwitch);
    ShowTypeRecorder recorder;
    viewSwitch.addListener (&recorder);

    const auto tiles = render (viewSwitch);
    // A press while enabled switches from tiles to the list, type 1.
    viewSwitch.mouseDown (pressAt (viewSwitch, { 10.0f, 10.0f }));
    EXPECT_EQ (viewSwitch.getShowType(), 1);
    const auto list = render (viewSwitch);
    saveTestArtefact (list, "view-switch-list");

    // The indicator sits at y 5 for tiles and y 20 for the list.
    EXPECT_NE (tiles.getPixelAt (6, 8), list.getPixelAt (6, 8));
    EXPECT_NE (tiles.getPixelAt (6, 30), list.getPixelAt (6, 30));

    parent.setEnabled (false);
    viewSwitch.mouseDown (pressAt (viewSwitch, { 10.0f, 10.0f }));
    // While disabled the press is ignored: the type stays 1 and no listener is told.
    EXPECT_EQ (viewSwitch.getShowType(), 1);
    saveTestArtefact (render (viewSwitch), "view-switch-disabled");

    viewSwitch.setShowType (1);   // tells again, changed or not
    // One report from the enabled press and one from setShowType; the disabled press added none.
    EXPECT_EQ (recorder.types, (std::vector<int> { 1, 1 }));
}
