/*
 * Reads an area of the X root window back as a JUCE RGB image. It opens the default display, clips
 * the area to the screen size and fetches a ZPixmap image. Each pixel is then converted to 0..255
 * channels through the image's red, green and blue masks. Every failure gives a null image: no
 * display, an empty area after clipping, or a failed fetch.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
/** One channel of a pixel as 0..255, by the channel's mask. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    // A zero mask has no set bit, so the shift search below would never stop; it reads as an
    // absent channel.
    if (mask == 0)
        return 0;

    int shift = 0;
    // Shifts down to the mask's lowest set bit and scales by the mask's full width. For example, a
    // mask 0x00ff00 gives shift 8 and top 255, so a raw field of 0x80 becomes 0x80 * 255 / 255 =
    // 128.
    while (((mask >> shift) & 1) == 0)
        ++shift;

    const auto top = (double) (mask >> shift);
    return (juce::uint8) juce::roundToInt ((double) ((pixel & mask) >> shift) * 255.0 / top);
}
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    // The deleter closes the display on every return path, including the early ones.
    const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);

    if (display == nullptr)
        return {};

    const auto screen = DefaultScreen (display.get());
    area = area.getIntersection ({ DisplayWidth (display.get(), screen), DisplayHeight (display.get(), screen) });

    if (area.isEmpty())
        return {};

    // XImage is freed with XDestroyImage through this deleter, so each early return after the
    // fetch releases it too.
    const auto destroy = [] (XImage* image) { XDestroyImage (image); };
    const std::unique_ptr<XImage, decltype (destroy)> shot (XGetImage (display.get(), RootWindow (display.get(), screen),
                                                                       area.getX(), area.getY(),
                                                                       (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                                                       AllPlanes, ZPixmap),
                                                             destroy);
    if (shot == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (shot.get(), x, y);
            image.setPixelAt (x, y, juce::Colour (channel (pixel, shot->red_mask),
                                                  channel (pixel, shot->green_mask),
                                                  channel (pixel, shot->blue_mask)));
        }

    return image;
}
