#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** The one way XML text from a file (the favourites list, the settings file)
    is parsed. JUCE's parser recurses once per element level, so a document of
    some tens of thousands of nested elements overflows the stack whatever its
    byte size; a byte cap alone does not bound that. The text is scanned first
    and refused when its elements nest deeper than the format can have, or
    when it holds a document type declaration (none of our formats has one, and
    it is where entity definitions would come from). */
namespace GuardedXml
{
    /** Nesting of each format: the root element is level 1. */
    constexpr int listDepth = 2;        // <list><patch .../></list>
    constexpr int settingsDepth = 1;    // <Config .../>

    /** True when the UTF-8 text's elements nest at most maxDepth levels, every
        tag, comment, CDATA section and processing instruction is closed and
        there is no "<!DOCTYPE" or other "<!" declaration. Linear in the size
        of the text, with no recursion. */
    bool nestingWithin (const char* text, size_t numBytes, int maxDepth) noexcept;

    /** The parsed document, or null when the text fails nestingWithin or does
        not parse. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxDepth);

    /** Reads the file (at most maxBytes, well-formed UTF-8) and parses it as
        above; null when it is missing, larger, not UTF-8 or refused. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, int maxDepth, juce::int64 maxBytes);
}
