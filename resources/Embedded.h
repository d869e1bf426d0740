#pragma once

#include "OrvekPictures.h"

#include <juce_graphics/juce_graphics.h>

/** The pictures and the typeface compiled into the program (resources/pictures,
    resources/fonts). Message thread, like all drawing. */
namespace Embedded
{
/** The embedded PNG file of the picture of that name, or null. */
inline const char* pictureFile (const juce::String& name, int& size)
{
    size = 0;
    const auto resourceName = name.replaceCharacter ('-', '_') + "_png";
    return OrvekPictures::getNamedResource (resourceName.toRawUTF8(), size);
}

/** The picture of that name without ".png", e.g. "toolbar_copy_normal_small"
    or "window_" + line ("tarqa" / "morda"). Cached after the first use; an
    invalid image when there is no such picture. */
inline juce::Image picture (const juce::String& name)
{
    int size = 0;

    if (const auto* data = pictureFile (name, size))
        return juce::ImageCache::getFromMemory (data, size);

    jassertfalse;
    return {};
}

/** The picture of that name decoded afresh, outside JUCE's image cache: for
    another thread than the message thread. An invalid image when there is
    no such picture. */
inline juce::Image decodedPicture (const juce::String& name)
{
    int size = 0;

    if (const auto* data = pictureFile (name, size))
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);

    return {};
}

/** "tarqa" or "morda": the part of a picture name that depends on the line. */
inline const char* lineName (bool isMordaLine)
{
    return isMordaLine ? "morda" : "tarqa";
}

/** The program's typeface (DejaVu Sans), made from the embedded font file. */
inline juce::Typeface::Ptr typeface()
{
    return juce::Typeface::createSystemTypefaceFor (OrvekPictures::DejaVuSans_ttf,
                                                    (size_t) OrvekPictures::DejaVuSans_ttfSize);
}
}
