#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <string>
#include <vector>

/** Lists folders without handing JUCE a name it cannot take. JUCE builds a
    juce::String from every name the system lists, before any pattern or
    filter sees it, and a name that is not well-formed UTF-8 (an overlong
    form such as C0 80) overruns its string copy. Here the names are read as
    bytes and only well-formed ones become juce::File; the rest are counted
    and left out.

    Any thread; no state of its own. */
class FolderListing
{
public:
    struct Result
    {
        juce::Array<juce::File> entries;          // in the order the system gives them
        std::vector<std::string> unreadablePaths; // full paths, as bytes, of the names left out
    };

    /** The entries of folder (in every sub-folder too when recursive), as
        juce::File::findChildFiles would give them for whatToFind (findFiles,
        findDirectories, either with ignoreHiddenFiles). Linked folders are
        followed once: a link back to a folder already listed is not
        descended again. A folder that cannot be read gives no entries. */
    static Result list (const juce::File& folder, int whatToFind, bool recursive);

    /** A name as the system gives it, as text: empty unless the bytes are a
        usable name (well-formed UTF-8, not "." or "..", no '/'). */
    static juce::String nameFromBytes (const char* bytes, std::size_t length);
};
