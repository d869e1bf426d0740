#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <map>
#include <vector>

/** One row of the favourites list: the patch name and its favourite id. */
struct FavEntry
{
    juce::String name;
    int id = 0;

    bool operator== (const FavEntry& other) const { return name == other.name && id == other.id; }
};

/** The instrument's list of favourite patches: 16-bit ids (bank << 7 | slot,
    banks 0-7 the single banks A-H, 8-12 the multi banks M1-M5) with the bank
    and patch names the instrument reported, resolved into (name, id) rows for
    the Favorites view. Also converts the ids to and from their XML form, the
    favourites entry of backup files.

    Two exist: the main editor's (filled by the instrument link, listened to by
    the browser panes) and the backup image's, which only carries ids. Not
    thread-safe: used on the message thread. */
class FavFile
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Receives a copy of the resolved list. Called on the thread that
            changed the names (the message thread). */
        virtual void favouritesChanged (std::vector<FavEntry> entries) = 0;
    };

    FavFile() = default;
    ~FavFile() = default;

    /** Adds a listener unless it is null or already present. */
    void addListener (Listener* listener);
    /** A listener that goes away before the list removes itself here. */
    void removeListener (Listener* listener);

    /** Replaces the id list (null or count <= 0 empties it); the resolved
        list is not rebuilt. */
    void setFavouriteIds (const uint16_t* newIds, int count);

    /** Replaces the bank names; more than 8 names get "M1".."M5" appended. */
    void setBankNames (juce::StringArray names);

    /** Stores the names of one bank (under bank - 110 when bank is above 17);
        once names of every bank are known, rebuilds the resolved list and
        sends it to the listeners. */
    void setPatchNames (int bank, juce::StringArray names);

    /** Forgets the bank and patch names, so a new round of names starts clean. */
    void clearNames();

    /** New ids[i] = old ids[order[i]], and the same for the resolved list.
        Only when order is a permutation of the list's positions and ids and
        resolved list have its length; false (nothing changed) otherwise. Does
        not notify. */
    bool reorder (std::vector<int> order);

    /** Calls favouritesChanged on every listener, last registered first. */
    void callListeners (std::vector<FavEntry> entries);

    /** The XML form of an id list: root "list", one "patch" element with
        id="0x%04x" per id; an empty text for an empty list. A list of at
        most maxIds ids gives at most maxXmlBytes. */
    static juce::String toXml (const std::vector<uint16_t>& idList);

    /** The most ids a list holds: every slot of the 13 banks once. A longer
        list is refused on reading and is never written, so whatever is read
        is written back and read again the same. */
    static constexpr int maxIds = 13 * 128;

    /** The longest XML text of a list that is parsed: up to 160 bytes per
        id, room for any writer's layout (toXml writes 24). A longer list of
        short elements is refused by its count of ids. */
    static constexpr int maxXmlBytes = maxIds * 160;

    enum class XmlRead
    {
        read,
        notAList,    // no XML document, or text no favourites list holds
        tooLong      // more than maxIds ids
    };

    /** Replaces the ids with those of an XML text (the "id" attribute of every
        child element of the root, read as hexadecimal after its "0x"; 0 when
        missing). Unless read, the id list is left empty: for text that holds
        no XML document, text no favourites list holds (broken UTF-8,
        references, processing instructions after the declaration, more than
        maxXmlBytes) or more than maxIds ids. */
    XmlRead readXml (juce::String text);

    /** readXml, true when the list was read. */
    bool loadFromXml (juce::String text);

    std::vector<uint16_t> ids;                       // list order
    juce::StringArray bankNames;                     // index = bank
    std::map<int, juce::StringArray> patchNames;     // bank -> names by slot
    std::vector<FavEntry> resolved;                  // one per id, list order

private:
    juce::ListenerList<Listener> listeners;

    void rebuildResolved();

    JUCE_DECLARE_NON_COPYABLE (FavFile)
};
