/*
 * Draws pictures through resampled copies held in two caches: one keyed by an image's pixel data
 * address and size, one keyed by embedded picture name holding at most two sizes per name. Both
 * caches share one budget of entries and pixels, and crossing either limit empties both at once.
 * Work started by prepare and decodeAhead runs on other threads; draw collects its results on the
 * message thread before looking the name up. Every draw restarts the idle count, and a timer drops
 * all copies once nothing has been drawn for idleMilliseconds.
 */
#include "widgets/ScaledPictures.h"

#include "platform/FreedMemory.h"
#include "resources/Embedded.h"

namespace
{
// A few window sizes' worth of every picture; beyond that all copies go and
// are made again as needed (a window being resized passes through many sizes).
constexpr size_t maxEntries = 512;
// 12,582,912 pixels across both caches, about 48 MiB as 4-byte ARGB pixels.
constexpr juce::int64 maxPixels = 12 * 1024 * 1024;

// Sizes of one named picture kept at once: the one on screen and the one before it.
constexpr int sizesPerName = 2;

/** The picture at width x height: itself when it has that size. */
juce::Image atSize (const juce::Image& picture, int width, int height)
{
    // When the size already matches, the same image is returned and no resampling is done.
    const auto same = picture.getWidth() == width && picture.getHeight() == height;
    return same ? picture : picture.rescaled (width, height, juce::Graphics::mediumResamplingQuality);
}
}

// getInstance creates the object on first use; DeletedAtShutdown deletes it when the framework
// shuts down.
JUCE_IMPLEMENT_SINGLETON (ScaledPictures)

ScaledPictures::~ScaledPictures()
{
    // After this, getInstanceWithoutCreating returns null, so releaseCopies and releaseIsPending
    // do nothing.
    clearSingletonInstance();
}

juce::Image ScaledPictures::scaledCopy (const juce::Image& picture, int width, int height)
{
    // Images that share pixel data find the same entry, so copies of one Image object reuse one
    // scaled copy.
    const Key key { picture.getPixelData(), width, height };
    auto* self = getInstance();
    self->noteUse();
    auto& entries = self->entries;

    // A hit adds nothing to the pixel count.
    if (const auto found = entries.find (key); found != entries.end())
        return found->second.scaled;

    // Multiplied as int64; for example, a 1920 x 1080 copy adds 2,073,600 pixels to the budget.
    self->makeRoomFor ((juce::int64) width * height);

    auto scaled = picture.rescaled (width, height, juce::Graphics::mediumResamplingQuality);
    entries[key] = { picture, scaled };
    return scaled;
}

void ScaledPictures::releaseCopies()
{
    if (auto* self = getInstanceWithoutCreating())
    {
        // Stopping the timer makes releaseIsPending report false until the next draw starts it
        // again.
        self->stopTimer();
        self->pendingDecodes.clear();
        self->entries.clear();
        self->namedEntries.clear();
        self->cachedPixels = 0;
    }
}

bool ScaledPictures::releaseIsPending()
{
    const auto* self = getInstanceWithoutCreating();
    // The timer runs from the first use after a release until the copies are let go.
    return self != nullptr && self->isTimerRunning();
}

void ScaledPictures::noteUse()
{
    lastDrawn = juce::Time::getMillisecondCounter();

    // Checked a few times over the idle time rather than re-armed at every draw.
    if (! isTimerRunning())
        startTimer (idleMilliseconds / 4);
}

void ScaledPictures::timerCallback()
{
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps around.
    if (juce::Time::getMillisecondCounter() - lastDrawn >= (juce::uint32) idleMilliseconds)
    {
        // releaseCopies also stops the timer, so nothing runs again until the next draw.
        releaseCopies();
        // A copy is megabytes that the allocator would otherwise keep for reuse.
        releaseFreedMemory();
    }
}

void ScaledPictures::makeRoomFor (juce::int64 newPixels)
{
    // Example: 12,000,000 pixels held plus a new 2,073,600 exceeds 12,582,912, so both caches
    // empty and the count restarts at 2,073,600.
    if (entries.size() + namedEntries.size() >= maxEntries || cachedPixels + newPixels > maxPixels)
    {
        entries.clear();
        namedEntries.clear();
        cachedPixels = 0;
    }

    cachedPixels += newPixels;
}

juce::Image ScaledPictures::namedCopy (const juce::String& name, int width, int height)
{
    // useCount works as a clock: the entry with the smaller lastUse is the one used less recently.
    ++useCount;
    noteUse();
    int sizesOfName = 0;
    auto oldest = namedEntries.end();

    // One pass either returns an exact size match or counts this name's other sizes and finds the
    // least recently used of them.
    for (auto it = namedEntries.begin(); it != namedEntries.end(); ++it)
    {
        if (it->name != name)
            continue;

        if (it->sized.getWidth() == width && it->sized.getHeight() == height)
        {
            it->lastUse = useCount;
            return it->sized;
        }

        ++sizesOfName;
        if (oldest == namedEntries.end() || it->lastUse < oldest->lastUse)
            oldest = it;
    }

    // Example: with 800 x 600 and 1200 x 900 held, a draw at 1600 x 1200 drops whichever has the
    // lower lastUse and subtracts its pixels.
    if (sizesOfName >= sizesPerName)
    {
        cachedPixels -= (juce::int64) oldest->sized.getWidth() * oldest->sized.getHeight();
        namedEntries.erase (oldest);
    }

    const auto picture = Embedded::picture (name);

    // An empty image tells draw to paint nothing.
    if (! picture.isValid())
        return {};

    // A request at the picture's own size keeps the full picture itself as the entry.
    return keepNamed (name, atSize (picture, width, height));
}

juce::Image ScaledPictures::keepNamed (const juce::String& name, const juce::Image& sized)
{
    // keepNamed checks only the shared budget; the two-per-name limit is applied by namedCopy
    // before it calls this.
    makeRoomFor ((juce::int64) sized.getWidth() * sized.getHeight());
    namedEntries.push_back ({ name, sized, useCount });
    return sized;
}

void ScaledPictures::prepare (const juce::String& name, int width, int height)
{
    // A size of zero or less starts no work.
    if (width <= 0 || height <= 0)
        return;

    auto* self = getInstance();
    std::shared_future<juce::Image> decoded;

    // Only the first decodeAhead of this name is taken; its result feeds the resampling below.
    for (auto it = self->pendingDecodes.begin(); it != self->pendingDecodes.end(); ++it)
    {
        if (it->name == name)
        {
            decoded = it->picture;
            self->pendingDecodes.erase (it);
            break;
        }
    }

    // Decoded here, apart from JUCE's image cache (which is for the message
    // thread), and resampled as namedCopy would.
    self->pendingEntries.push_back ({ name, std::async (std::launch::async, [name, width, height, decoded]
    {
        // get waits for the decodeAhead task if that task is still running; with no such task, the
        // picture is decoded here.
        const auto picture = decoded.valid() ? decoded.get() : Embedded::decodedPicture (name);

        // An invalid result is left for takePrepared, which discards it.
        if (! picture.isValid())
            return Prepared {};

        // The full bounds let draw place the picture without decoding it on the message thread.
        return Prepared { atSize (picture, width, height), picture.getBounds() };
    }) });
}

void ScaledPictures::decodeAhead (const juce::String& name)
{
    // The future is shared so that prepare can copy it into its own task.
    getInstance()->pendingDecodes.push_back ({ name, std::async (std::launch::async, [name]
    {
        return Embedded::decodedPicture (name);
    }).share() });
}

void ScaledPictures::takePrepared (const juce::String& name)
{
    for (auto it = pendingEntries.begin(); it != pendingEntries.end();)
    {
        if (it->name != name)
        {
            ++it;
            continue;
        }

        // get blocks until the task has finished, so a draw waits only for the work still left.
        auto prepared = it->result.get();
        it = pendingEntries.erase (it);

        if (! prepared.sized.isValid())
            continue;

        // emplace keeps any bounds already learnt for the name.
        namedBounds.emplace (name, prepared.fullBounds);
        // A fresh count makes the prepared copy the newest size of its name.
        ++useCount;
        keepNamed (name, prepared.sized);
    }
}

void ScaledPictures::draw (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
                           juce::RectanglePlacement placement)
{
    auto* self = getInstance();

    // With nothing pending, the scan of pendingEntries is skipped.
    if (! self->pendingEntries.empty())
        self->takePrepared (name);
    auto bounds = self->namedBounds.find (name);

    if (bounds == self->namedBounds.end())
    {
        // The size of a picture not drawn before comes from its first decode.
        const auto picture = Embedded::picture (name);

        if (! picture.isValid())
            return;

        bounds = self->namedBounds.emplace (name, picture.getBounds()).first;
    }

    const auto full = bounds->second.toFloat();
    // Example: a 1000 x 500 picture centred in a 400 x 400 area is placed as 400 x 200 at y = 100.
    const auto placed = full.transformedBy (placement.getTransformToFit (full, area));

    if (placed.isEmpty())
        return;

    // At a scale of 1.5, that 400 x 200 placement needs a 600 x 300 copy.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    auto width = juce::roundToInt (placed.getWidth() * scale);
    auto height = juce::roundToInt (placed.getHeight() * scale);

    // If rounding gives zero, the copy is made at full size instead.
    if (width <= 0 || height <= 0)
    {
        width = bounds->second.getWidth();
        height = bounds->second.getHeight();
    }

    const auto drawn = self->namedCopy (name, width, height);

    if (drawn.isValid())
        drawSized (g, drawn, placed, scale);
}

void ScaledPictures::draw (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                           juce::RectanglePlacement placement)
{
    if (! picture.isValid())
        return;

    const auto bounds = picture.getBounds().toFloat();
    // The placement is worked out the same way as in Graphics::drawImage, then handed to
    // drawPlaced.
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
    // No copy is made when the size matches (at 100 % scale) or rounds to nothing; the picture is
    // then drawn as it is.
    const auto plain = width <= 0 || height <= 0 || (width == picture.getWidth() && height == picture.getHeight());
    drawSized (g, plain ? picture : scaledCopy (picture, width, height), placed, scale);
}

void ScaledPictures::drawSized (juce::Graphics& g, const juce::Image& drawn, juce::Rectangle<float> placed, float scale)
{
    // The saved state puts the resampling quality back after the draw.
    juce::Graphics::ScopedSaveState state (g);

    // A copy made at the placement's size in screen pixels is copied pixel for
    // pixel to the nearest pixel, as a blit would be: resampling it again to
    // the fraction of a pixel it is off would cost a full resampling per paint.
    if (scale > 0.0f && juce::roundToInt (placed.getWidth() * scale) == drawn.getWidth()
        && juce::roundToInt (placed.getHeight() * scale) == drawn.getHeight())
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Example: at a scale of 1.5, a 150-pixel-wide copy is shrunk by 1/1.5 to 100 units and
        // moved to the placement's corner.
        g.drawImageTransformed (drawn, juce::AffineTransform::scale (1.0f / scale).translated (placed.getX(), placed.getY()));
        return;
    }

    // Any other size is stretched onto the placement, one factor per axis.
    const auto sx = placed.getWidth() / (float) drawn.getWidth();
    const auto sy = placed.getHeight() / (float) drawn.getHeight();
    g.drawImageTransformed (drawn, juce::AffineTransform::scale (sx, sy).translated (placed.getX(), placed.getY()));
}
