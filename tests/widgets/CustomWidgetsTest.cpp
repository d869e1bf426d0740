/*
 * Tests the custom combo box, label and text button by calling their mouse and paint methods
 * directly and reading the drawn pixels. It then lays them out in a gallery and checks one
 * composed snapshot, with the combo on the file browser look. RowHeightLook records the row height
 * a pop-up asks its items for, which shows whether the rows follow the combo's font.
 */
#include "widgets/CustomComboBox.h"
#include "widgets/CustomLabel.h"
#include "widgets/MyFileBrowserLookAndFeel.h"
#include "widgets/MytextButton.h"
#include "support/Artefacts.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

namespace
{
/** Remembers the row height a pop-up menu asks its items for. */
struct RowHeightLook : juce::LookAndFeel_V4
{
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                    int& width, int& height) override
    {
        // Stays -1 until a pop-up menu is built, so -1 after the click on the empty box means no
        // menu was made.
        askedRowHeight = standardHeight;
        LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardHeight, width, height);
    }

    int askedRowHeight = -1;
};

}

TEST (CustomComboBox, IgnoresClicksWhileEmptyAndSizesPopupRowsByItsFont)
{
    RowHeightLook look;
    CustomComboBox combo ("combo");
    combo.setLookAndFeel (&look);
    combo.setBounds (0, 0, 200, 30);

    combo.mouseDown (leftMouseEvent (combo, { 10.0f, 10.0f }));
    pumpMessages();
    EXPECT_FALSE (combo.isPopupActive());
    EXPECT_EQ (look.askedRowHeight, -1);

    combo.addItem ("Patch Name", 1);
    combo.addItem ("Category", 2);
    combo.setSelectedId (2, juce::dontSendNotification);
    combo.setFont (juce::Font (24.0f));

    combo.showPopup();
    EXPECT_EQ (look.askedRowHeight, 24);
    // dismissAllActiveMenus is true only if a menu was open. The pump then waits for the combo to
    // see its pop-up closed. Nothing was picked, so the selection stays 2.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (pumpMessagesUntil ([&combo] { return ! combo.isPopupActive(); }));
    EXPECT_EQ (combo.getSelectedId(), 2);

    combo.setLookAndFeel (nullptr);
}

TEST (CustomLabel, LetsClicksThroughAndHalvesItsAlphaWhenDisabled)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 40);
    parent.setVisible (true);
    juce::TextButton button ("under");
    button.setBounds (0, 0, 200, 40);
    CustomLabel label ("title", "Updater");
    label.setBounds (0, 0, 200, 40);
    parent.addAndMakeVisible (button);
    parent.addAndMakeVisible (label);

    // Hit testing at (20, 20) finds the button under the label, so the label lets clicks through
    // to it.
    EXPECT_EQ (parent.getComponentAt (20, 20), &button);

    label.setTextColour (juce::Colour (0xff909090));
    label.setFont (juce::Font (22.0f));
    label.setEnabled (false);

    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        label.paint (g);
    }

    int strongestAlpha = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            strongestAlpha = juce::jmax (strongestAlpha, (int) pixel.getAlpha());
            // Any pixel at alpha 0x80 must keep the text grey's red level of 0x90. The strongest
            // alpha being exactly 0x80, half of opaque, shows that the disabled label draws at
            // half strength.
            if (pixel.getAlpha() == 0x80)
            {
                EXPECT_NEAR (pixel.getRed(), 0x90, 2);
            }
        }
    EXPECT_EQ (strongestAlpha, 0x80);
}

TEST (MytextButton, DrawsItsTextInsideTheFrameThreePixelsFromTheTop)
{
    MytextButton button ("SELECT FILE");
    button.setBounds (0, 0, 160, 20);

    juce::Image image (juce::Image::ARGB, 160, 20, true);
    {
        juce::Graphics g (image);
        button.paintButton (g, false, false);
    }

    // The frame's left and right columns are pure white at mid height.
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (159, 10), juce::Colours::white);

    // Ink is sought only inside a 2-pixel inset, so the frame does not count. The text must start
    // at row 3 or lower and end before row 17.
    const auto ink = pixels::bounds (image, { 2, 2, 156, 16 }, [] (juce::Colour c) { return c.getAlpha() > 0; });
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getY(), 3);
    EXPECT_LE (ink.getBottom(), 17);
    EXPECT_GE (ink.getHeight(), 9);   // capitals of a 14-pixel font
}

TEST (CustomWidgets, Screenshots)
{
    MyFileBrowserLookAndFeel look;
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff545759));

    struct Gallery : juce::Component
    {
        Gallery()
        {
            combo.addItem ("Patch Name", 1);
            combo.addItem ("Category", 2);
            combo.setSelectedId (1);
            disabledTitle.setTextColour (juce::Colour (0xff909090));
            disabledTitle.setFont (juce::Font (22.0f));
            disabledTitle.setEnabled (false);
            title.setTextColour (juce::Colour (0xff909090));
            title.setFont (juce::Font (22.0f));
            // Children are added before their bounds are set; setSize comes last and only sizes
            // the gallery itself.
            for (auto* c : std::initializer_list<juce::Component*> { &combo, &title, &disabledTitle, &select, &start })
                addAndMakeVisible (c);
            combo.setBounds (20, 20, 200, 28);
            title.setBounds (240, 20, 200, 28);
            disabledTitle.setBounds (240, 56, 200, 28);
            select.setBounds (20, 100, 160, 30);
            start.setBounds (200, 100, 160, 30);
            setSize (460, 150);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1c21)); }

        CustomComboBox combo { "combo" };
        CustomLabel title { "title", "Updater" };
        CustomLabel disabledTitle { "disabled", "Updater (disabled)" };
        MytextButton select { "SELECT FILE" }, start { "START UPDATE" };
    } gallery;

    gallery.combo.setLookAndFeel (&look);
    saveScaledSnapshots (gallery, "custom-widgets");

    const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f);
    gallery.combo.setLookAndFeel (nullptr);
    const auto white = pixels::near (juce::Colours::white, 16);
    EXPECT_TRUE (pixels::isNear (image.getPixelAt (5, 5), juce::Colour (0xff1b1c21)));
    // The area (24, 24, 100, 20) lies inside the combo's box at (20, 20, 200, 28). More than 20
    // near-white pixels there means the selected entry's text was drawn.
    EXPECT_GT (pixels::count (image, { 24, 24, 100, 20 }, white), 20) << "the chosen entry is written in the box";

    // Both buttons: a white frame around white capitals.
    for (const auto* button : { &gallery.select, &gallery.start })
    {
        // For each button, its outermost left and right columns at mid height must be white (the
        // frame). More than 50 white pixels inside a 4-pixel inset show the capitals.
        const auto area = button->getBounds();
        EXPECT_TRUE (pixels::isNear (image.getPixelAt (area.getX(), area.getCentreY()), juce::Colours::white));
        EXPECT_TRUE (pixels::isNear (image.getPixelAt (area.getRight() - 1, area.getCentreY()), juce::Colours::white));
        EXPECT_GT (pixels::count (image, area.reduced (4), white), 50);
    }

    // The disabled title is drawn at half strength.
    const auto enabled = pixels::brightest (image, gallery.title.getBounds());
    // Brightest pixel in each title area: the enabled title must pass 0.4, and the disabled one
    // must be at least 0.1 dimmer.
    const auto disabled = pixels::brightest (image, gallery.disabledTitle.getBounds());
    EXPECT_GT (enabled, 0.4f);
    EXPECT_LT (disabled, enabled - 0.1f);
}
