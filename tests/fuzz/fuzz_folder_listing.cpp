// File names as raw bytes in a user folder, listed as the browser and the
// start-up checks list them. The names are made with the system's own calls:
// they need not be UTF-8, and a juce::File cannot hold one that is not.
#include "FuzzSupport.h"
#include "ListingInput.h"
#include "OpenPaths.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto listing = listinginput::decode (data, size);
    const auto folder = fuzz::scratchFolder().getChildFile ("listing");
    const std::string base = folder.getFullPathName().toStdString();
    const std::string sub = base + "/Sub";
    ::mkdir (base.c_str(), 0755);

    if (listing.useSubFolder)
        ::mkdir (sub.c_str(), 0755);

    std::vector<std::string> made;

    for (size_t i = 0; i < listing.names.size(); ++i)
    {
        const auto path = (listing.useSubFolder && i % 2 == 1 ? sub : base) + "/" + listing.names[i];
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (fd >= 0)
        {
            ::close (fd);
            made.push_back (path);
        }
    }

    const auto found = openpaths::listUserFolder (folder, listing.kind);

    for (const auto& path : made)
        ::unlink (path.c_str());

    ::rmdir (sub.c_str());

    // Only what was made can be listed: the files, and the sub-folder for the folder kinds.
    if (found.size() > (int) made.size() + 1)
    {
        std::fprintf (stderr, "listed %d entries of %d\n", found.size(), (int) made.size());
        std::abort();
    }

    for (const auto& path : found)
        if (! path.startsWith (folder.getFullPathName() + "/"))
            std::abort();

    return 0;
}
