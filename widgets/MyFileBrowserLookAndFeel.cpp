/*
 * Defines the two shared look pointers and draws pop-up rows and progress bars by hand. A pop-up
 * row is either a separator line or, in order, an optional highlight fill, an icon or tick column
 * as wide as the capped font height, an optional sub-menu arrow at the right, and left-aligned
 * text. A progress bar fills from the left for progress in 0..1; any other value draws diagonal
 * stripes that drift with the millisecond counter.
 */
#include "widgets/MyFileBrowserLookAndFeel.h"

MyFileBrowserLookAndFeel* g_fileBrowserLook = nullptr;
MyFileBrowserLookAndFeel* g_comboPopupLook = nullptr;

void MyFileBrowserLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                                  bool hasSubMenu, const juce::String& text, const juce::String&,
                                                  const juce::Drawable* icon, const juce::Colour*)
{
    const auto textColour = findColour (juce::PopupMenu::textColourId);

    if (isSeparator)
    {
        // The separator is a 1-pixel line at the vertical middle, inset 5 pixels at each side, at
        // 30% alpha of the text colour.
        auto line = area.reduced (5, 0);
        g.setColour (textColour.withAlpha (0.3f));
        g.fillRect (line.getX(), line.getY() + juce::roundToInt (line.getHeight() * 0.5f), line.getWidth(), 1);
        return;
    }

    auto r = area.reduced (1);

    if (! isActive)
    {
        // An inactive row gets no highlight, and its text is drawn at half the text colour's
        // alpha.
        g.setColour (textColour.withAlpha (textColour.getFloatAlpha() * 0.5f));
    }
    else if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // A highlighted row uses the highlighted text colour only when it is ticked; an unticked
        // one keeps the normal text colour on the highlight fill.
        g.setColour (isTicked ? findColour (juce::PopupMenu::highlightedTextColourId) : textColour);
    }
    else
    {
        g.setColour (textColour);
    }

    auto font = getPopupMenuFont();
    // Caps the font so the text fits the row: a 26-pixel row is 24 high after the 1-pixel inset,
    // so the cap is 24 / 1.3 ≈ 18.5.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon column is taken even when there is no icon or tick, so every row's text starts at
    // the same x.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
        // After the tick is filled, the text switches to the highlighted text colour, so a ticked
        // row's label takes that colour in every state.
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }

    if (hasSubMenu)
    {
        // The arrow is a chevron arrowH tall and 0.6 × arrowH wide. Taking arrowH pixels off the
        // right keeps the text from running under it.
        const auto arrowH = 0.6f * font.getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    g.drawText (text, r, juce::Justification::centredLeft, true);
}

void MyFileBrowserLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                                double progress, const juce::String& textToShow)
{
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    g.fillAll (bar.findColour (juce::ProgressBar::backgroundColourId));

    // Values outside 0..1, such as the -1 of an endless bar, draw the stripes instead of a fill.
    if (progress >= 0.0 && progress <= 1.0)
    {
        g.setColour (foreground);
        g.fillRect (0.0f, 0.0f, (float) (progress * width), (float) height);
    }
    else
    {
        // Stripes repeat every 2 × height pixels, and the phase moves one pixel every 15 ms and
        // wraps at that width. A 10-high bar repeats every 20 pixels and runs through one cycle in
        // 300 ms.
        const auto stripeWidth = 2 * height;

        if (stripeWidth > 0)
        {
            const auto phase = (int) ((juce::Time::getMillisecondCounter() / 15) % (juce::uint32) stripeWidth);
            const auto half = (float) stripeWidth * 0.5f;

            juce::Path stripes;
            // Each stripe is a parallelogram leaning half a stripe width. Starting at -phase moves
            // the pattern left as the phase grows, and running to width + stripeWidth lays stripes
            // to the right end.
            for (auto x = (float) -phase; x < (float) (width + stripeWidth); x += (float) stripeWidth)
                stripes.addQuadrilateral (x, 0.0f, x + half, 0.0f, x, (float) height, x - half, (float) height);

            g.setColour (foreground.withMultipliedAlpha (0.85f));
            g.fillPath (stripes);
        }
    }

    if (textToShow.isNotEmpty())
    {
        g.setColour (juce::Colour (0xff000000));
        // The text is black, 0.6 of the bar's height, and centred over the whole bar.
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}
