#include "banks/files/GuardedXml.h"

#include "banks/files/BankFileSupport.h"

#include <string_view>

namespace GuardedXml
{
namespace
{
    /** Position just after the first `close` at or after from; npos when none. */
    size_t skipPast (std::string_view text, size_t from, std::string_view close) noexcept
    {
        const auto found = text.find (close, from);
        return found == std::string_view::npos ? found : found + close.size();
    }

    bool startsAt (std::string_view text, size_t at, std::string_view what) noexcept
    {
        return text.compare (at, what.size(), what) == 0;
    }

    /** The position of the '>' that ends the tag opened at `from`, honouring
        quoted attribute values; npos when it is never closed. */
    size_t tagEnd (std::string_view text, size_t from) noexcept
    {
        char quote = 0;

        for (auto i = from; i < text.size(); ++i)
        {
            const auto c = text[i];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                return i;
            }
        }

        return std::string_view::npos;
    }
}

bool nestingWithin (const char* data, size_t numBytes, int maxDepth) noexcept
{
    if (data == nullptr)
        return numBytes == 0;

    const std::string_view text (data, numBytes);
    constexpr auto none = std::string_view::npos;
    int depth = 0;
    size_t i = 0;

    while ((i = text.find ('<', i)) != none)
    {
        if (startsAt (text, i, "<?"))
            i = skipPast (text, i + 2, "?>");
        else if (startsAt (text, i, "<!--"))
            i = skipPast (text, i + 4, "-->");
        else if (startsAt (text, i, "<![CDATA["))
            i = skipPast (text, i + 9, "]]>");
        else if (startsAt (text, i, "<!"))
            return false;
        else
        {
            const auto end = tagEnd (text, i + 1);

            if (end == none)
                return false;

            if (text[i + 1] == '/')
            {
                if (--depth < 0)
                    return false;
            }
            else
            {
                // An empty element <a/> is a level too, though nothing nests in it.
                if (depth + 1 > maxDepth)
                    return false;

                if (text[end - 1] != '/')
                    ++depth;
            }

            i = end + 1;
        }

        if (i == none)
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxDepth)
{
    const auto* raw = text.toRawUTF8();

    if (! nestingWithin (raw, std::strlen (raw), maxDepth))
        return {};

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, int maxDepth, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return {};

    juce::FileInputStream in (file);
    juce::MemoryBlock bytes;

    if (in.failedToOpen() || ! readStreamLimited (in, bytes, maxBytes)
         || ! isWellFormedUtf8 (bytes.getData(), bytes.getSize()))
        return {};

    return parse (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()), maxDepth);
}
}
