/*
 * Both functions work on copies and leave their inputs untouched: one trims text to a UTF-8 byte
 * budget, the other splits a string at each occurrence of a delimiter.
 */
#include "banks/model/StringFunctions.h"

juce::String limitUtf8Length (const juce::String& text, int maxBytes)
{
    const auto limit = (size_t) juce::jmax (0, maxBytes);
    auto result = text;

    // Each pass drops one whole character, so a multi-byte character is never cut in half; a limit
    // of 3 on "ab" followed by a two-byte character gives "ab".
    while (result.getNumBytesAsUTF8() > limit)
        result = result.dropLastCharacters (1);

    return result;
}

std::vector<std::string> splitString (const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;

    if (delimiter.empty())
    {
        if (! text.empty())
            pieces.push_back (text);

        return pieces;
    }

    std::string::size_type start = 0;

    for (auto pos = text.find (delimiter, start); pos != std::string::npos; pos = text.find (delimiter, start))
    {
        pieces.push_back (text.substr (start, pos - start));
        start = pos + delimiter.size();
    }

    // An empty remainder is skipped, which is why a trailing delimiter adds no empty last piece.
    if (start != text.size())
        pieces.push_back (text.substr (start));

    return pieces;
}
