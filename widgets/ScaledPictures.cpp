#include "widgets/ScaledPictures.h"

namespace
{
// A few window sizes' worth of every picture; beyond that all copies go and
// are made again as needed (a window being resized passes through many sizes).
constexpr size_t maxEntries = 512;
constexpr juce::int64 maxPixels = 12 * 1024 * 1024;

// The renderer copies pixels only when the whole transform is this close to a translation.
constexpr float blitTolerance = 0.002f;
}

JUCE_IMPLEMENT_SINGLETON (ScaledPictures)

ScaledPictures::~ScaledPictures()
{
    clearSingletonInstance();
}

juce::Image ScaledPictures::scaledCopy (const juce::Image& picture, int width, int height)
{
    const Key key { picture.getPixelData(), width, height };
    auto& entries = getInstance()->entries;

    if (const auto found = entries.find (key); found != entries.end())
        return found->second.scaled;

    auto& pixels = getInstance()->cachedPixels;

    if (entries.size() >= maxEntries || pixels + (juce::int64) width * height > maxPixels)
    {
        entries.clear();
        pixels = 0;
    }

    auto scaled = picture.rescaled (width, height, juce::Graphics::mediumResamplingQuality);
    entries[key] = { picture, scaled };
    pixels += (juce::int64) width * height;
    return scaled;
}

void ScaledPictures::draw (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                           juce::RectanglePlacement placement)
{
    if (! picture.isValid())
        return;

    const auto bounds = picture.getBounds().toFloat();
    drawPlaced (g, picture, bounds.transformedBy (placement.getTransformToFit (bounds, area)));
}

void ScaledPictures::drawAt (juce::Graphics& g, const juce::Image& picture, int x, int y)
{
    if (picture.isValid())
        drawPlaced (g, picture, picture.getBounds().toFloat().withPosition ((float) x, (float) y));
}

void ScaledPictures::drawPlaced (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> placed)
{
    if (placed.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt (placed.getWidth() * scale);
    const auto height = juce::roundToInt (placed.getHeight() * scale);
    const auto plain = width <= 0 || height <= 0 || (width == picture.getWidth() && height == picture.getHeight());
    const auto& drawn = plain ? picture : scaledCopy (picture, width, height);
    const auto sx = placed.getWidth() / (float) drawn.getWidth();
    const auto sy = placed.getHeight() / (float) drawn.getHeight();

    juce::Graphics::ScopedSaveState state (g);

    // Pixel for pixel on the screen: copied to the nearest pixel, as a blit would be.
    if (std::abs (sx * scale - 1.0f) < blitTolerance && std::abs (sy * scale - 1.0f) < blitTolerance)
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    g.drawImageTransformed (drawn, juce::AffineTransform::scale (sx, sy).translated (placed.getX(), placed.getY()));
}
