#include "banks/files/BankFileSupport.h"
#include "banks/files/FavFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Text from files becomes a String only when it is well-formed UTF-8: JUCE's
    // string code reads and writes past its buffers on broken or overlong forms.
    const auto* text = reinterpret_cast<const char*> (data);

    if (! isWellFormedUtf8 (text, size))
        return 0;

    FavFile favourites;

    if (! favourites.loadFromXml (juce::String::fromUTF8 (text, (int) size)))
        return 0;

    const auto ids = favourites.ids;
    FavFile again;
    again.loadFromXml (FavFile::toXml (ids));

    if (again.ids != ids)
        std::abort();

    // Resolving and reordering whatever was read stays inside the lists.
    favourites.setBankNames ({ "A", "B", "C", "D", "E", "F", "G", "H", "I" });

    for (int bank = 0; bank < favourites.bankNames.size(); ++bank)
        favourites.setPatchNames (bank, { "one", "two" });

    std::vector<int> order;

    for (size_t i = 0; i < ids.size(); ++i)
        order.push_back ((int) (ids.size() - 1 - i));

    favourites.reorder (order);
    return 0;
}
