#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** Draws pictures at a window scale other than 100 % from copies resampled
    once to the screen's pixel size, so a paint only copies pixels instead of
    resampling the whole picture every time. At 100 % (or where the size
    already matches) the picture is drawn as it is. Message thread only; the
    copies go when the framework shuts down. */
class ScaledPictures : private juce::DeletedAtShutdown
{
public:
    ~ScaledPictures() override;

    /** Like Graphics::drawImage (picture, area, placement). */
    static void draw (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                      juce::RectanglePlacement placement = juce::RectanglePlacement::centred);

    /** Like Graphics::drawImageAt (picture, x, y). */
    static void drawAt (juce::Graphics& g, const juce::Image& picture, int x, int y);

    /** The copy of picture resampled (as a paint would) to width x height pixels, made on first use. */
    static juce::Image scaledCopy (const juce::Image& picture, int width, int height);

private:
    static void drawPlaced (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> placed);

    struct Key
    {
        const void* pixels;
        int width, height;
        bool operator< (const Key& other) const
        {
            return std::tie (pixels, width, height) < std::tie (other.pixels, other.width, other.height);
        }
    };

    struct Entry
    {
        juce::Image source;   // keeps the key's pixel data alive, so its address is not reused
        juce::Image scaled;
    };

    std::map<Key, Entry> entries;
    juce::int64 cachedPixels = 0;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ScaledPictures)
};
