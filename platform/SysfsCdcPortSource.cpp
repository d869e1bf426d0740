/*
 * Lists USB serial ports from a sysfs tree: each class/tty entry is followed through its link to
 * the real device folder, the walk climbs from there to the nearest folder holding both USB ids,
 * and the port becomes a CdcPortInfo with a node path below the device root, a readable label and
 * the two ids. A tty with no such USB folder above it inside the root is left out. The helpers
 * read attributes as trimmed text, so a missing file gives an empty string.
 */
#include "SysfsCdcPortSource.h"

#include "FolderListing.h"

#include <juce_core/juce_core.h>

namespace
{
juce::String readAttribute (const juce::File& folder, const char* name)
{
    return folder.getChildFile (name).loadFileAsString().trim();
}

/** The USB device a tty belongs to: the nearest folder above it with both ids. */
juce::File findUsbDevice (const juce::File& ttyFolder, const juce::File& root)
{
    // The climb ends once the folder is no longer below root (root itself is not a child of
    // itself), so a tty outside the tree or without USB ids above it gives an empty File.
    for (auto folder = ttyFolder; folder.isAChildOf (root); folder = folder.getParentDirectory())
        if (folder.getChildFile ("idVendor").existsAsFile() && folder.getChildFile ("idProduct").existsAsFile())
            return folder;

    return {};
}

/** The node's name below /dev; the kernel gives it in uevent, the class entry's name otherwise. */
juce::String deviceNodeName (const juce::File& ttyFolder)
{
    juce::StringArray lines;
    lines.addLines (ttyFolder.getChildFile ("uevent").loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.startsWith ("DEVNAME="))
        {
            const auto name = line.fromFirstOccurrenceOf ("=", false, false).trim();

            // Refusing empty, absolute or ".." names keeps deviceRoot + "/" + name inside
            // deviceRoot.
            if (name.isNotEmpty() && ! name.startsWithChar ('/') && ! name.contains (".."))
                return name;
        }
    }

    // Without a usable DEVNAME the folder's name serves, e.g. ttyACM0 gives /dev/ttyACM0.
    return ttyFolder.getFileName();
}
}

SysfsCdcPortSource::SysfsCdcPortSource (std::string sysfs, std::string devices)
    : sysfsRoot (std::move (sysfs)), deviceRoot (std::move (devices))
{
}

std::vector<CdcPortInfo> SysfsCdcPortSource::listUsbSerialPorts() const
{
    const juce::File root (sysfsRoot);
    auto entries = FolderListing::list (root.getChildFile ("class/tty"), juce::File::findFilesAndDirectories, false).entries;

    std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName(), true) < 0;
    });

    std::vector<CdcPortInfo> ports;

    for (const auto& entry : entries)
    {
        // Entries in class/tty are links; only their targets sit in the real device hierarchy that
        // findUsbDevice climbs.
        const auto ttyFolder = entry.getLinkedTarget();
        const auto usbDevice = findUsbDevice (ttyFolder, root);

        if (usbDevice == juce::File())
            continue;

        // Label falls back from product to manufacturer to a fixed text.
        auto label = readAttribute (usbDevice, "product");

        if (label.isEmpty())
            label = readAttribute (usbDevice, "manufacturer");

        if (label.isEmpty())
            label = "USB serial port";

        const auto nodeName = deviceNodeName (ttyFolder);

        CdcPortInfo port;
        port.portName = deviceRoot + "/" + nodeName.toStdString();
        // E.g. "Widget (ttyACM0)": the class entry's name tells ports of the same product apart.
        port.friendlyName = (label + " (" + entry.getFileName() + ")").toStdString();
        // At most the first four characters are kept, the width of a 16-bit hex id.
        port.vid = readAttribute (usbDevice, "idVendor").substring (0, 4).toStdString();
        port.pid = readAttribute (usbDevice, "idProduct").substring (0, 4).toStdString();
        ports.push_back (std::move (port));
    }

    return ports;
}
