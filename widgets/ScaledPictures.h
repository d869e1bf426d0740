#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <future>
#include <map>
#include <vector>

/** Draws pictures at a window scale other than 100 % from copies resampled
    once to the screen's pixel size, so a paint only copies pixels instead of
    resampling the whole picture every time. At 100 % (or where the size
    already matches) the picture is drawn as it is. Message thread only; the
    copies go when the framework shuts down, and whenever nothing has been
    drawn for a few seconds: an idle window then holds no copy of its
    background (the framework lets go of its own window image the same way). */
class ScaledPictures : private juce::DeletedAtShutdown,
                       private juce::Timer
{
public:
    ~ScaledPictures() override;

    /** Like Graphics::drawImage (picture, area, placement). */
    static void draw (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                      juce::RectanglePlacement placement = juce::RectanglePlacement::centred);

    /** Like draw (g, Embedded::picture (name), area, placement), but only the
        picture at the size drawn is kept (two sizes of a name at most): the
        embedded picture is decoded again only when a new size is needed, and
        its full-size copy is not held while a resampled one is drawn. */
    static void draw (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
                      juce::RectanglePlacement placement = juce::RectanglePlacement::centred);

    /** Begins making the named picture's copy at width x height pixels on
        another thread, so that the first draw of it at that size finds the
        copy made, or waits only for the rest of the work. For the start-up,
        where the window's background is the largest piece of its first
        paint and the size is known well before. */
    static void prepare (const juce::String& name, int width, int height);

    /** Begins decoding the named picture on another thread before its size
        is known; a later prepare() of that name resamples what it decoded.
        For the window's background, whose decode can run while the framework
        is still connecting to the display. */
    static void decodeAhead (const juce::String& name);

    /** Like Graphics::drawImageAt (picture, x, y). */
    static void drawAt (juce::Graphics& g, const juce::Image& picture, int x, int y);

    /** The copy of picture resampled (as a paint would) to width x height pixels, made on first use. */
    static juce::Image scaledCopy (const juce::Image& picture, int width, int height);

    /** Lets go of every copy; the next draw makes what it needs again. */
    static void releaseCopies();

    /** True while copies are held and their release after the last draw is pending. */
    static bool releaseIsPending();

    /** How long after the last draw the copies go. */
    static constexpr int idleMilliseconds = 5000;

private:
    void noteUse();
    void timerCallback() override;

    static void drawPlaced (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> placed);
    static void drawSized (juce::Graphics& g, const juce::Image& drawn, juce::Rectangle<float> placed, float scale);
    juce::Image namedCopy (const juce::String& name, int width, int height);
    juce::Image keepNamed (const juce::String& name, const juce::Image& sized);
    void makeRoomFor (juce::int64 newPixels);
    void takePrepared (const juce::String& name);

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

    struct NamedEntry
    {
        juce::String name;
        juce::Image sized;
        juce::uint32 lastUse = 0;
    };

    struct Prepared
    {
        juce::Image sized;
        juce::Rectangle<int> fullBounds;
    };

    struct PendingEntry
    {
        juce::String name;
        std::future<Prepared> result;
    };

    struct PendingDecode
    {
        juce::String name;
        std::shared_future<juce::Image> picture;
    };

    std::map<Key, Entry> entries;
    std::vector<PendingEntry> pendingEntries;   // waited for before the copies they make are looked up
    std::vector<PendingDecode> pendingDecodes;   // taken by the prepare() of their name
    std::vector<NamedEntry> namedEntries;
    std::map<juce::String, juce::Rectangle<int>> namedBounds;   // each name's full size, learnt at its first decode
    juce::uint32 useCount = 0;
    juce::uint32 lastDrawn = 0;   // millisecond counter
    juce::int64 cachedPixels = 0;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ScaledPictures)
};
