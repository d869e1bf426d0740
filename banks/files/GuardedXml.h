#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** The one way XML text from a file (the favourites list, the settings file)
    is parsed. JUCE's parser recurses once per element level, so a document of
    some tens of thousands of nested elements overflows the stack whatever its
    byte size; a byte cap alone does not bound that.

    So the text is first read the way that parser reads it, step by step but
    without recursion: closing tags end at their first '>', quotes count only
    in an opening tag's attribute values, an unknown entity whose name starts
    with '<' is parsed as elements, and comments, CDATA sections, processing
    instructions and the header are skipped where the parser skips them. The
    parse runs only when the elements it would open nest no deeper than the
    format can have and the parser would come to an end inside the text. */
namespace GuardedXml
{
    /** Nesting of each format: the root element is level 1. */
    constexpr int listDepth = 2;        // <list><patch .../></list>
    constexpr int settingsDepth = 1;    // <Config .../>

    /** What JUCE's parser would do with a text. */
    struct Reading
    {
        /** The deepest element level it would open (the document element is
            level 1; 0 when it opens none). Counting stops at limit + 1. */
        int depth = 0;

        /** False when it would never return (a processing instruction before
            text inside an element), would read past the end of the text (a
            cut-off "&#x" reference), would build a string JUCE mishandles (a
            character reference that is no Unicode character), or would take
            entities from a document type declaration; also for text that is
            not well-formed UTF-8. */
        bool isSafe = true;

        /** The elements it would put in the document element (text aside).
            Counting stops at childLimit + 1, and so does the reading. */
        int children = 0;
    };

    /** No bound on the document element's children. */
    constexpr int anyChildren = 0x7ffffffe;

    /** Reads the text as the parser would, without building anything; linear
        in the text's size for a bounded limit, and with no recursion. A text
        whose document element has more than childLimit children is read only
        that far: a list longer than its format allows is refused without
        building it. */
    Reading read (const juce::String& text, int limit, int childLimit = anyChildren);

    /** True when the parser may be given the text: it is safe and nests at
        most maxDepth levels. */
    bool nestingWithin (const juce::String& text, int maxDepth);

    /** The parsed document, or null when the text fails nestingWithin, its
        document element would hold more than maxChildren elements, or it does
        not parse. reading, when given, gets what read found. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxDepth,
                                             int maxChildren = anyChildren, Reading* reading = nullptr);

    /** Reads the file (a regular file of at most maxBytes, well-formed UTF-8)
        and parses it as above; null when it is missing, not a regular file,
        larger, not UTF-8 or refused. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, int maxDepth, juce::int64 maxBytes);
}
