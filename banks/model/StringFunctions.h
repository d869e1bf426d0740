#pragma once

#include <juce_core/juce_core.h>
#include <string>
#include <vector>

/** text shortened from its end, one whole character at a time, until its
    UTF-8 form has at most maxBytes bytes (a limit below 0 counts as 0). Keeps
    typed names within the byte width of a name field. */
juce::String limitUtf8Length (const juce::String& text, int maxBytes);

/** The pieces of text between occurrences of delimiter, in order. Two
    delimiters in a row give an empty piece and a leading one an empty first
    piece; a trailing delimiter gives no empty last piece and an empty text no
    pieces. An empty delimiter gives the whole text as one piece. */
std::vector<std::string> splitString (const std::string& text, const std::string& delimiter);
