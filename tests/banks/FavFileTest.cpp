/*
 * Tests for FavFile, which turns a list of 16-bit patch ids into named favourites once the bank
 * and patch names are known, tells its listeners about the result, reorders the list and reads and
 * writes it as XML. An id holds the bank in its upper bits and the slot in its low 7 bits, so
 * 0x0281 is bank 5, slot 1. setBankNames, setFavouriteIds and setPatchNames fill the state that
 * resolution reads, and a list is sent only after patch names arrive for every bank the ids need.
 */
#include "banks/files/FavFile.h"

#include <gtest/gtest.h>

// Lets gtest print a FavEntry in failure messages, with its id in hex.
void PrintTo (const FavEntry& entry, std::ostream* os)
{
    *os << "{ \"" << entry.name << "\", 0x" << std::hex << entry.id << std::dec << " }";
}

namespace
{
    struct RecordingListener : FavFile::Listener
    {
        explicit RecordingListener (std::vector<RecordingListener*>* callOrder = nullptr) : order (callOrder) {}

        void favouritesChanged (std::vector<FavEntry> entries) override
        {
            // Each call's entries are kept, so a test can count the calls and compare what was
            // sent.
            calls.push_back (std::move (entries));

            // The shared order vector records which listener ran when; it is optional and null by
            // default.
            if (order != nullptr)
                order->push_back (this);
        }

        std::vector<std::vector<FavEntry>> calls;
        std::vector<RecordingListener*>* order;
    };

    juce::StringArray numbered (const char* stem, int count)
    {
        juce::StringArray names;

        for (int i = 0; i < count; ++i)
            names.add (stem + juce::String (i));

        return names;
    }

    void setIds (FavFile& favourites, std::vector<uint16_t> ids)
    {
        // Passes the vector as pointer and count, the form setFavouriteIds takes.
        favourites.setFavouriteIds (ids.data(), (int) ids.size());
    }
}

TEST (FavFile, MoreThanEightBankNamesGetTheMultiBanks)
{
    FavFile favourites;
    favourites.setBankNames (numbered ("Bank", 8));
    EXPECT_EQ (favourites.bankNames.size(), 8);

    // Nine names are more than eight, so the five multi bank names M1 to M5 are appended at
    // indices 9 to 13, making 14.
    favourites.setBankNames (numbered ("Bank", 9));
    ASSERT_EQ (favourites.bankNames.size(), 14);
    EXPECT_EQ (favourites.bankNames[8], "Bank8");
    EXPECT_EQ (favourites.bankNames[9], "M1");
    EXPECT_EQ (favourites.bankNames[13], "M5");
}

TEST (FavFile, ListIsSentOnceNamesOfEveryBankAreKnown)
{
    FavFile favourites;
    RecordingListener listener;
    favourites.addListener (&listener);
    // 0x0281 is bank 5 slot 1, 0x0005 is bank 0 slot 5 and 0x0500 is bank 10 slot 0.
    setIds (favourites, { 0x0281, 0x0005, 0x0500 });
    favourites.setBankNames (numbered ("Bank", 9));   // 14 banks with M1-M5

    for (int bank = 0; bank < 9; ++bank)
        favourites.setPatchNames (bank, numbered (("B" + std::to_string (bank) + "P").c_str(), 128));

    // The instrument reports multi banks as 128 + k; they are kept under 18 + k.
    for (int k = 0; k < 4; ++k)
        favourites.setPatchNames (128 + k, numbered ("Part", 128));

    // Nothing is sent yet, because the names for bank 10 have not arrived.
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_EQ (favourites.patchNames.count (18), 1u);
    EXPECT_EQ (favourites.patchNames.count (10), 0u);

    // Names set for reported bank 120 fill index 10, the last bank the ids need, so the list is
    // sent now, once.
    favourites.setPatchNames (120, numbered ("M3P", 3));   // bank 120 is kept under 10 (M3)
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0], (std::vector<FavEntry> { { "B5P1", 0x0281 }, { "B0P5", 0x0005 }, { "M3P0", 0x0500 } }));
    EXPECT_EQ (favourites.resolved, listener.calls[0]);

    // New ids alone do not resolve; the next names do.
    setIds (favourites, { 0x0502 });
    // The new ids leave the previous result in place until the next names arrive.
    EXPECT_EQ (favourites.resolved.size(), 3u);
    favourites.setPatchNames (120, numbered ("M3P", 3));
    EXPECT_EQ (favourites.resolved, (std::vector<FavEntry> { { "M3P2", 0x0502 } }));
}

TEST (FavFile, IdsBeyondTheNamedBanksResolveToEmptyNames)
{
    FavFile favourites;
    favourites.bankNames = numbered ("Bank", 13);
    // 0x0681 is bank 13, past the 13 named banks 0 to 12; 0x017f is bank 2 slot 127, past its 100
    // names, so both resolve to empty names while the ids are kept.
    setIds (favourites, { 0x0681, 0x0281, 0x017f });

    for (int bank = 0; bank < 13; ++bank)
        favourites.setPatchNames (bank, numbered (("B" + std::to_string (bank) + "P").c_str(), 100));

    EXPECT_EQ (favourites.resolved, (std::vector<FavEntry> { { "", 0x0681 }, { "B5P1", 0x0281 }, { "", 0x017f } }));
    EXPECT_EQ (favourites.ids.size(), 3u);
}

TEST (FavFile, ListenersAreCalledLastRegisteredFirstAndOnce)
{
    FavFile favourites;
    std::vector<RecordingListener*> order;
    RecordingListener first (&order), second (&order), gone (&order);
    favourites.addListener (&first);
    favourites.addListener (&second);
    // Adding first again and adding null change nothing, and gone is removed, so only second and
    // first are called, latest first.
    favourites.addListener (&first);
    favourites.addListener (nullptr);
    favourites.addListener (&gone);
    favourites.removeListener (&gone);

    favourites.callListeners ({ { "x", 1 } });
    EXPECT_EQ (order, (std::vector<RecordingListener*> { &second, &first }));
    EXPECT_EQ (first.calls[0], (std::vector<FavEntry> { { "x", 1 } }));
    EXPECT_TRUE (gone.calls.empty());
}

TEST (FavFile, ReorderMovesIdsAndNamesTogetherOrNothing)
{
    FavFile favourites;
    favourites.setBankNames ({ "A" });
    setIds (favourites, { 1, 2, 3 });
    favourites.setPatchNames (0, { "zero", "one", "two", "three" });
    const auto before = favourites.resolved;

    // Refused: too short, too long, a repeated index, an index out of range and a negative one;
    // after each, ids and names are unchanged.
    for (auto bad : { std::vector<int> { 0, 1 }, std::vector<int> { 0, 1, 2, 3 }, std::vector<int> { 0, 0, 1 },
                      std::vector<int> { 0, 1, 3 }, std::vector<int> { -1, 0, 1 } })
    {
        EXPECT_FALSE (favourites.reorder (bad));
        EXPECT_EQ (favourites.ids, (std::vector<uint16_t> { 1, 2, 3 }));
        EXPECT_EQ (favourites.resolved, before);
    }

    // Position i takes the entry at old index order[i], so {2, 0, 1} turns {1, 2, 3} into {3, 1,
    // 2}.
    EXPECT_TRUE (favourites.reorder ({ 2, 0, 1 }));
    EXPECT_EQ (favourites.ids, (std::vector<uint16_t> { 3, 1, 2 }));
    EXPECT_EQ (favourites.resolved, (std::vector<FavEntry> { { "three", 3 }, { "one", 1 }, { "two", 2 } }));
}

TEST (FavFile, XmlFormRoundTrips)
{
    const auto text = FavFile::toXml ({ 0x0000, 0x0281 });
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                     "<list>\r\n  <patch id=\"0x0000\"/>\r\n  <patch id=\"0x0281\"/>\r\n</list>\r\n");
    // An empty list gives an empty string, not an empty list element.
    EXPECT_EQ (FavFile::toXml ({}), "");

    FavFile favourites;
    EXPECT_TRUE (favourites.loadFromXml (text));
    EXPECT_EQ (favourites.ids, (std::vector<uint16_t> { 0x0000, 0x0281 }));

    // The id of bank 12, slot 127: the highest the instrument has.
    EXPECT_TRUE (favourites.loadFromXml (FavFile::toXml ({ (12 << 7) | 127 })));
    EXPECT_EQ (favourites.ids, (std::vector<uint16_t> { 0x067f }));
}

TEST (FavFile, XmlReaderTakesEveryChildAndRefusesNonXml)
{
    FavFile favourites;
    // Every child counts whatever its tag: one without an id reads as 0, "0X" is accepted, and
    // 0x10281 keeps its low 16 bits, 0x0281.
    EXPECT_TRUE (favourites.loadFromXml ("<other><a id=\"0x0005\"/>text<b/><c id=\"0X0a01\"/><d id=\"0x10281\"/></other>"));
    EXPECT_EQ (favourites.ids, (std::vector<uint16_t> { 0x0005, 0x0000, 0x0a01, 0x0281 }));

    EXPECT_TRUE (favourites.loadFromXml ("<list/>"));
    EXPECT_TRUE (favourites.ids.empty());

    // A declaration is no processing instruction.
    EXPECT_TRUE (favourites.loadFromXml (juce::String::fromUTF8 ("<?xml version=\"1.0\"?>\n<list><patch id=\"0x0102\"/></list>")));
    EXPECT_EQ (favourites.ids, (std::vector<uint16_t> { 0x0102 }));

    // The last three would trip the parser: a processing instruction followed by
    // text (it never returns) and references (it reads past the end of some).
    for (auto* bad : { "", "not xml at all", "<list><patch id=\"0x0001\">", "\x01\x02\x03",
                       "<list><?x?>text</list>", "<?xml version=\"1.0\"?><list><?x?>text</list>", "<list><patch id=\"0x0003\"/>&#x0", "<list><patch id=\"&#x30;x1\"/></list>" })
    {
        // A non-empty list is set before each bad text, to show that a refused text also clears
        // the ids.
        setIds (favourites, { 7 });
        EXPECT_FALSE (favourites.loadFromXml (bad)) << bad;
        EXPECT_TRUE (favourites.ids.empty());
    }
}
