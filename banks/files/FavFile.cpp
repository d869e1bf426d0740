#include "banks/files/FavFile.h"

#include "banks/files/BankFileSupport.h"
#include "banks/files/GuardedXml.h"

#include <cstring>


namespace
{
    // JUCE's XML parser reads past the end of its text on broken UTF-8 and on
    // some cut-off character and entity references, and never returns from a
    // processing instruction that is followed by text. A favourites list holds
    // none of these (elements with "0x" ids after the leading declaration), so
    // text that has any of them is refused before the parser sees it.
    bool isPlainListText (const juce::String& text)
    {
        const auto* raw = text.toRawUTF8();
        const auto numBytes = std::strlen (raw);

        if (! isWellFormedUtf8 (raw, numBytes))
            return false;

        if (std::strchr (raw, '&') != nullptr)
            return false;

        // Searched on the bytes, without copies: the text can be a few hundred
        // kilobytes, and '&', "<?" and "?>" are ASCII.
        auto body = text.getCharPointer().findEndOfWhitespace();

        if (*body == (juce::juce_wchar) 0xfeff)
            body = (body + 1).findEndOfWhitespace();

        const auto* rest = body.getAddress();

        if (std::strncmp (rest, "<?", 2) == 0)
        {
            rest = std::strstr (rest, "?>");

            if (rest == nullptr)
                return true;

            rest += 2;
        }

        return std::strstr (rest, "<?") == nullptr;
    }

    uint16_t parseId (const juce::String& text)
    {
        auto digits = text.trim();

        if (digits.startsWithIgnoreCase ("0x"))
            digits = digits.substring (2);

        uint32_t value = 0;

        for (auto c : digits)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (c);

            if (digit < 0)
                break;

            value = ((value << 4) | (uint32_t) digit) & 0xffffu;
        }

        return (uint16_t) value;
    }
}

void FavFile::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void FavFile::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void FavFile::setFavouriteIds (const uint16_t* newIds, int count)
{
    if (newIds == nullptr || count <= 0)
        ids.clear();
    else
        ids.assign (newIds, newIds + count);
}

void FavFile::setBankNames (juce::StringArray names)
{
    if (names.size() > 8)
        names.addArray ({ "M1", "M2", "M3", "M4", "M5" });

    bankNames = std::move (names);
}

void FavFile::setPatchNames (int bank, juce::StringArray names)
{
    patchNames[bank > 17 ? bank - 110 : bank] = std::move (names);

    if ((int) patchNames.size() != bankNames.size())
        return;

    rebuildResolved();
    callListeners (resolved);
}

void FavFile::clearNames()
{
    bankNames.clear();
    patchNames.clear();
}

void FavFile::rebuildResolved()
{
    resolved.clear();
    resolved.reserve (ids.size());

    for (auto id : ids)
    {
        const int bank = id >> 7;
        const int slot = id & 0x7f;
        juce::String name;

        if (bank < bankNames.size())
        {
            const auto found = patchNames.find (bank);

            if (found != patchNames.end())
                name = found->second[slot];   // empty beyond the array
        }

        resolved.push_back ({ name, id });
    }
}

bool FavFile::reorder (std::vector<int> order)
{
    if (order.size() != ids.size() || order.size() != resolved.size())
        return false;

    // Every position exactly once, so no index can reach outside the list.
    std::vector<bool> seen (order.size(), false);

    for (auto index : order)
    {
        if (index < 0 || index >= (int) order.size() || seen[(size_t) index])
            return false;

        seen[(size_t) index] = true;
    }

    std::vector<uint16_t> newIds;
    std::vector<FavEntry> newResolved;

    for (auto index : order)
    {
        newIds.push_back (ids[(size_t) index]);
        newResolved.push_back (resolved[(size_t) index]);
    }

    ids = std::move (newIds);
    resolved = std::move (newResolved);
    return true;
}

void FavFile::callListeners (std::vector<FavEntry> entries)
{
    listeners.call ([&entries] (Listener& listener) { listener.favouritesChanged (entries); });
}

juce::String FavFile::toXml (const std::vector<uint16_t>& idList)
{
    if (idList.empty())
        return {};

    juce::XmlElement list ("list");

    // Built from the back: appending walks the whole list of children each time.
    for (auto id = idList.rbegin(); id != idList.rend(); ++id)
    {
        auto* patch = new juce::XmlElement ("patch");
        patch->setAttribute ("id", juce::String::formatted ("0x%04x", (unsigned int) *id));
        list.prependChildElement (patch);
    }

    return list.toString();
}

FavFile::XmlRead FavFile::readXml (juce::String text)
{
    ids.clear();

    // Longer than any list of maxIds; nesting is bounded by the guarded parse.
    if (text.getNumBytesAsUTF8() > (size_t) maxXmlBytes)
        return XmlRead::tooLong;

    if (! isPlainListText (text))
        return XmlRead::notAList;

    // A list of more ids than a unit holds is refused before it is built.
    GuardedXml::Reading reading;
    const auto document = GuardedXml::parse (text, GuardedXml::listDepth, maxIds, &reading);

    if (reading.children > maxIds)
        return XmlRead::tooLong;

    if (document == nullptr)
        return XmlRead::notAList;

    for (auto* child : document->getChildIterator())
        if (! child->isTextElement())
            ids.push_back (parseId (child->getStringAttribute ("id")));

    if ((int) ids.size() > maxIds)
    {
        ids.clear();
        return XmlRead::tooLong;
    }

    return XmlRead::read;
}

bool FavFile::loadFromXml (juce::String text)
{
    return readXml (text) == XmlRead::read;
}
