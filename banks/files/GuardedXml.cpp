#include "banks/files/GuardedXml.h"

#include "banks/files/BankFileSupport.h"
#include "platform/RegularFileInputStream.h"

#include <cstring>
#include <limits>
#include <vector>

namespace GuardedXml
{
namespace
{
    using Text = juce::String::CharPointerType;
    using juce::CharacterFunctions;
    using juce::CharPointer_ASCII;

    /** Searches that find nothing scan the rest of the text, and the parser
        repeats some of them (once per '&' without a ';' after it in a run of
        text, once per level for a closing tag without '>'). Text that would
        make it scan more than this many times its own size is refused as a
        hang. */
    constexpr juce::int64 maxRescansPerByte = 16;

    // The parser's own test for characters of a name.
    bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static const uint32_t legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
            return (legalChars[c >> 5] & (1u << (c & 31))) != 0;

        return CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    Text findEndOfToken (Text p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    bool isUnicodeScalar (int64_t code) noexcept
    {
        return code >= 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
    }

    /** juce::XmlDocument's reading, step for step, with its recursion turned
        into a stack of frames and without building elements. Each member
        function below mirrors the parser's function of the same name; where
        they differ it is to stop instead of doing something unsafe. */
    class ShadowParser
    {
    public:
        ShadowParser (const juce::String& text, int depthLimit, int childLimit)
            : input (text.getCharPointer()), limit (depthLimit), maxChildren (childLimit)
        {
            ends.push_back (text.getCharPointer().getAddress() + text.getNumBytesAsUTF8());
            rescanBudget = maxRescansPerByte * ((juce::int64) text.getNumBytesAsUTF8() + 1024);
        }

        Reading run()
        {
            if (! input.isEmpty() && parseHeader() && parseDTD())
            {
                descend (readNextElement());

                while (! frames.empty() && ! stopped)
                    step();
            }

            return { juce::jmin (deepest, limit + 1), isSafe, children };
        }

    private:
        enum class Opened { none, leaf, withChildren };
        enum class Pause { returned, childElement, entity };    // why a readChildElements loop stopped
        enum class BlockEnd { ended, returned, entity };        // how a character block ended

        /** A readChildElements call in progress, or the loop that parses an
            entity's text as elements. */
        struct Frame
        {
            bool isEntity = false;
            bool inText = false;            // stopped inside a character block
            Text textStart { nullptr };     // where that block began
            juce::String entity;            // an entity frame's text, kept alive
            Text savedInput { nullptr };
            bool savedOutOfData = false;
        };

        Text input;
        const int limit;
        const int maxChildren;
        int children = 0;                   // elements made inside the document element
        bool outOfData = false;
        bool isSafe = true;
        bool stopped = false;
        int deepest = 0;
        int openLevels = 0;                 // children frames on the stack
        juce::int64 rescanBudget = 0;
        std::vector<Frame> frames;
        std::vector<const char*> ends;      // end of the text being read (the document or an entity)
        juce::String pendingEntity;

        void refuse() noexcept        { isSafe = false; stopped = true; outOfData = true; }

        /** Steps over an opening of openLength characters and what follows up
            to and past close, as the parser skips comments and instructions;
            false when close never comes (the rest of the text was scanned). */
        bool skipPast (int openLength, const char* close)
        {
            input += openLength;
            const auto found = input.indexOf (CharPointer_ASCII (close));

            if (found < 0)
            {
                outOfData = true;
                rescannedToEnd();
                return false;
            }

            input += found + (int) std::strlen (close);
            return true;
        }

        void rescannedToEnd()
        {
            rescanBudget -= ends.back() - input.getAddress();

            if (rescanBudget < 0)
                refuse();
        }

        //==============================================================================
        void step()
        {
            auto& frame = frames.back();

            if (frame.isEntity)
            {
                const auto opened = readNextElement();

                if (opened == Opened::none && ! stopped)
                {
                    input = frame.savedInput;
                    outOfData = frame.savedOutOfData;
                    frames.pop_back();
                    ends.pop_back();
                }

                descend (opened);
                return;
            }

            switch (readChildElements (frame))
            {
                case Pause::returned:
                    frames.pop_back();
                    --openLevels;
                    break;

                case Pause::childElement:
                {
                    // A child element: when none comes, the parent's loop ends.
                    const auto opened = readNextElement();

                    if (opened == Opened::none)
                    {
                        frames.pop_back();
                        --openLevels;
                    }

                    descend (opened);
                    break;
                }

                case Pause::entity:
                {
                    Frame entityFrame;
                    entityFrame.isEntity = true;
                    entityFrame.entity = pendingEntity;
                    entityFrame.savedInput = input;
                    entityFrame.savedOutOfData = outOfData;
                    frames.push_back (std::move (entityFrame));

                    const auto& text = frames.back().entity;
                    input = text.getCharPointer();
                    ends.push_back (text.getCharPointer().getAddress() + text.getNumBytesAsUTF8());
                    outOfData = false;
                    break;
                }
            }
        }

        void descend (Opened opened)
        {
            if (opened != Opened::withChildren || stopped)
                return;

            frames.emplace_back();
            ++openLevels;
        }

        //==============================================================================
        bool parseHeader()
        {
            skipNextWhiteSpace();

            if (CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                auto headerEnd = CharacterFunctions::find (input, CharPointer_ASCII ("?>"));

                if (headerEnd.isEmpty())
                    return false;

                input = headerEnd + 2;
                skipNextWhiteSpace();
            }

            return true;
        }

        // None of our formats has a document type declaration, and the
        // parser would take entity definitions (nested without bound) from one.
        bool parseDTD()
        {
            if (CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            {
                refuse();
                return false;
            }

            return true;
        }

        juce::juce_wchar readNextChar() noexcept
        {
            auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        void skipNextWhiteSpace()
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    break;
                }

                if (*input == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        if (! skipPast (4, "-->"))
                            break;

                        continue;
                    }

                    if (input[1] == '?')
                    {
                        if (! skipPast (2, "?>"))
                            break;

                        continue;
                    }
                }

                break;
            }
        }

        void readQuotedString()
        {
            auto quote = readNextChar();

            while (! outOfData)
            {
                auto c = readNextChar();

                if (c == quote)
                    break;

                --input;

                if (c == '&')
                {
                    juce::String ignored;
                    readEntity (ignored);
                }
                else
                {
                    for (;;)
                    {
                        auto character = *input;

                        if (character == quote)
                        {
                            ++input;
                            return;
                        }

                        if (character == '&')
                            break;

                        if (character == 0)
                        {
                            outOfData = true;
                            break;
                        }

                        ++input;
                    }
                }
            }
        }

        /** Up to the point where the parser would read the element's
            children: none when it makes no element, leaf when the element
            ends there, withChildren when its children follow. */
        Opened readNextElement()
        {
            skipNextWhiteSpace();

            if (outOfData || *input != '<')
                return Opened::none;

            ++input;
            auto endOfToken = findEndOfToken (input);

            if (endOfToken == input)
            {
                skipNextWhiteSpace();
                endOfToken = findEndOfToken (input);

                if (endOfToken == input)
                    return Opened::none;
            }

            // Here the parser makes the element, one level below its parent.
            deepest = juce::jmax (deepest, openLevels + 1);

            if (deepest > limit)
            {
                stopped = true;
                return Opened::none;
            }

            // Elements that an entity's text makes land in the same parent.
            if (openLevels == 1 && ++children > maxChildren)
            {
                stopped = true;
                return Opened::none;
            }

            input = endOfToken;

            for (;;)
            {
                skipNextWhiteSpace();
                auto c = *input;

                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    return Opened::leaf;
                }

                if (c == '>')
                {
                    ++input;
                    return Opened::withChildren;
                }

                // An attribute; anything else ends the element where it stands.
                if (! isIdentifierChar (c))
                    return Opened::leaf;

                input = findEndOfToken (input);
                skipNextWhiteSpace();

                if (readNextChar() != '=')
                    return Opened::leaf;

                skipNextWhiteSpace();
                auto nextChar = *input;

                if (nextChar != '"' && nextChar != '\'')
                    return Opened::leaf;

                readQuotedString();

                if (stopped)
                    return Opened::none;
            }
        }

        /** Runs the frame's readChildElements loop until it returns
            (returned), needs the next child element (childElement) or has an
            entity to parse as elements (entity, in pendingEntity). */
        Pause readChildElements (Frame& frame)
        {
            for (;;)
            {
                if (! frame.inText)
                {
                    auto preWhitespaceInput = input;
                    skipNextWhiteSpace();

                    if (outOfData)
                        return Pause::returned;

                    if (*input == '<')
                    {
                        auto c1 = input[1];

                        if (c1 == '/')
                        {
                            // The closing tag ends at its first '>', quotes or not.
                            auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                            if (closeTag >= 0)
                                input += closeTag + 1;
                            else
                                rescannedToEnd();

                            return Pause::returned;
                        }

                        if (c1 == '!' && CharacterFunctions::compareUpTo (input + 2, CharPointer_ASCII ("[CDATA["), 7) == 0)
                        {
                            input += 9;

                            for (;;)
                            {
                                auto c0 = *input;

                                if (c0 == 0)
                                {
                                    outOfData = true;
                                    break;
                                }

                                if (c0 == ']' && input[1] == ']' && input[2] == '>')
                                {
                                    input += 3;
                                    break;
                                }

                                ++input;
                            }

                            continue;
                        }

                        return Pause::childElement;
                    }

                    input = preWhitespaceInput;
                    frame.inText = true;
                    frame.textStart = input;
                }

                const auto end = readCharacterBlock();

                if (end == BlockEnd::returned)
                    return Pause::returned;

                if (end == BlockEnd::entity)
                    return Pause::entity;

                frame.inText = false;

                // The block rolled back to where the last pass began and took
                // nothing (a processing instruction before text): the parser
                // would go round this loop for ever.
                if (input.getAddress() == frame.textStart.getAddress())
                {
                    refuse();
                    return Pause::returned;
                }
            }
        }

        BlockEnd readCharacterBlock()
        {
            for (;;)
            {
                auto c = *input;

                if (c == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        if (! skipPast (4, "-->"))
                            return BlockEnd::returned;

                        continue;
                    }

                    return BlockEnd::ended;
                }

                if (c == 0)
                {
                    outOfData = true;
                    return BlockEnd::returned;
                }

                if (c == '&')
                {
                    juce::String entity;
                    readEntity (entity);

                    if (stopped)
                        return BlockEnd::returned;

                    if (entity.startsWithChar ('<') && entity[1] != 0)
                    {
                        pendingEntity = entity;
                        return BlockEnd::entity;
                    }
                }
                else
                {
                    for (;; ++input)
                    {
                        auto nextChar = *input;

                        if (nextChar == '\r')
                        {
                            nextChar = '\n';

                            if (input[1] == '\n')
                                continue;
                        }

                        if (nextChar == '<' || nextChar == '&')
                            break;

                        if (nextChar == 0)
                        {
                            outOfData = true;
                            return BlockEnd::returned;
                        }
                    }
                }
            }
        }

        void readEntity (juce::String& result)
        {
            ++input;

            if (input.compareIgnoreCaseUpTo (CharPointer_ASCII ("amp;"), 4) == 0)
            {
                input += 4;
                result += '&';
            }
            else if (input.compareIgnoreCaseUpTo (CharPointer_ASCII ("quot;"), 5) == 0)
            {
                input += 5;
                result += '"';
            }
            else if (input.compareIgnoreCaseUpTo (CharPointer_ASCII ("apos;"), 5) == 0)
            {
                input += 5;
                result += '\'';
            }
            else if (input.compareIgnoreCaseUpTo (CharPointer_ASCII ("lt;"), 3) == 0)
            {
                input += 3;
                result += '<';
            }
            else if (input.compareIgnoreCaseUpTo (CharPointer_ASCII ("gt;"), 3) == 0)
            {
                input += 3;
                result += '>';
            }
            else if (*input == '#')
            {
                int64_t charCode = 0;
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;
                    int numChars = 0;

                    while (input[0] != ';')
                    {
                        auto hexValue = CharacterFunctions::getHexDigitValue (input[0]);

                        if (hexValue < 0 || ++numChars > 8)
                            break;

                        charCode = (charCode << 4) | hexValue;
                        ++input;
                    }

                    // The parser steps over the character that ended the
                    // digits, even when it is the end of the text.
                    if (input[0] == 0)
                    {
                        refuse();
                        return;
                    }

                    ++input;
                }
                else if (input[0] >= '0' && input[0] <= '9')
                {
                    int numChars = 0;

                    for (;;)
                    {
                        const auto firstChar = input[0];

                        if (firstChar == 0)
                            return;

                        if (firstChar == ';')
                            break;

                        if (++numChars > 12)
                            break;

                        charCode = charCode * 10 + ((int) firstChar - '0');
                        ++input;
                    }

                    ++input;
                }
                else
                {
                    result += '&';
                    return;
                }

                // JUCE writes any 32-bit value as UTF-8 it cannot read back
                // safely (some decode as a zero in mid-string).
                if (! isUnicodeScalar (charCode))
                {
                    refuse();
                    return;
                }

                result << (juce::juce_wchar) charCode;
            }
            else
            {
                auto entityNameStart = input;
                auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

                if (closingSemiColon < 0)
                {
                    outOfData = true;
                    result += '&';
                    rescannedToEnd();
                }
                else
                {
                    input += closingSemiColon + 1;

                    // With no document type declaration an unknown entity
                    // stays its own name.
                    result += juce::String (entityNameStart, (size_t) closingSemiColon);
                }
            }
        }
    };
}

Reading read (const juce::String& text, int limit, int childLimit)
{
    const auto* raw = text.toRawUTF8();

    if (! isWellFormedUtf8 (raw, text.getNumBytesAsUTF8()))
        return { 0, false };

    constexpr auto most = std::numeric_limits<int>::max() - 1;
    return ShadowParser (text, juce::jlimit (0, most, limit), juce::jlimit (0, most, childLimit)).run();
}

bool nestingWithin (const juce::String& text, int maxDepth)
{
    const auto reading = read (text, maxDepth);
    return reading.isSafe && reading.depth <= maxDepth;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxDepth, int maxChildren, Reading* reading)
{
    const auto found = read (text, maxDepth, maxChildren);

    if (reading != nullptr)
        *reading = found;

    if (! found.isSafe || found.depth > maxDepth || found.children > maxChildren)
        return {};

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, int maxDepth, juce::int64 maxBytes)
{
    RegularFileInputStream in (file);
    juce::MemoryBlock bytes;

    if (in.failedToOpen() || in.getTotalLength() > maxBytes || ! readStreamLimited (in, bytes, maxBytes, in.getTotalLength())
         || ! isWellFormedUtf8 (bytes.getData(), bytes.getSize()))
        return {};

    return parse (textOfWellFormedUtf8 (bytes.getData(), bytes.getSize()), maxDepth);
}
}
