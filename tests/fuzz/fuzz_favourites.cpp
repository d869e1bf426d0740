// The favourites list, read as Restore reads it: the input is the text of
// the favourites entry of a backup file on disk. A list that is read must
// come back the same through the program's backup writer.
#include "BackupFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& archive = fuzz::keptStream (1);
    openpaths::writeFavouritesBackup (archive, data, size);

    const auto file = backupfuzz::backupFile ("input", false);
    fuzz::writeFile (file, archive.getData(), archive.getDataSize());

    auto& image = backupfuzz::image (0);

    if (! openpaths::openBackup (image, file, false))
        return 0;

    auto& favourites = image.favourites;
    const auto ids = favourites.ids;
    backupfuzz::checkFavouritesRoundTrip (ids, false);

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
