// Writes small synthetic packages and containers, made by the test builders,
// as seeds for the firmware fuzz targets: <folder>/firmware_package and
// <folder>/firmware_container.

#include "tests/firmware/FirmwareFileBuilder.h"
#include "SeedSupport.h"

using namespace firmwarefiles;

int main (int argc, char** argv)
{
    juce::File root;

    if (! seeds::rootFromArguments (argc, argv, root))
        return 2;

    const auto packages = root.getChildFile ("firmware_package");
    // Every seed is the builder's bytes as they are, with no mode or stretch prefix.
    const auto save = [] (const juce::File& folder, const char* name, const Bytes& bytes)
    {
        seeds::save (folder, name, bytes.data(), bytes.size());
    };

    save (packages, "empty", PackageBuilder().build());
    // A package with three parts, the first of which is given a tag as well as a size.
    save (packages, "parts", PackageBuilder().addPart ("K9 code", 600, "TAG").addPart ("stm32F030 code", 200)
                                 .addPart ("GD2 spi flash boot", 100).build());
    save (packages, "d27", PackageBuilder().withTail ('D', '2', '7').addPart ("FPGA", 300).build());

    const auto containers = root.getChildFile ("firmware_container");
    ContainerBuilder one;
    one.addEntry ("MRD27", 2).addItem (200).addItem (30);
    save (containers, "one", one.build());

    ContainerBuilder three;
    // Three entries, one of which has a sixteen-character name, followed by an item.
    three.addEntry ("MRD27").addEntry ("MRDB4", 0).addEntry ("ABCDEFGHIJKLMNOP", 4).addItem (50);
    // The second of the three entries is marked with a bad digest, so the seed also carries a
    // damaged entry.
    three.entries[1].badDigest = true;
    save (containers, "three", three.build());
    return 0;
}
