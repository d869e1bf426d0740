// The favourites list, read as a backup's reader takes it from its entry.
#include "OpenPaths.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FavFile favourites;

    if (! openpaths::openFavourites (favourites, data, size))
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
