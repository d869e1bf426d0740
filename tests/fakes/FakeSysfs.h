#pragma once

#include <juce_core/juce_core.h>
#include <string>

/** A sysfs tree in a temporary folder, shaped as the kernel lays out USB
    serial ports: class/tty entries link to the tty folders, which sit below
    their USB interface and device. */
class FakeSysfs
{
public:
    FakeSysfs()    { root.createDirectory(); }
    ~FakeSysfs()   { root.deleteRecursively(); }

    /** A tty below a USB device. nodeName is its name below /dev as the kernel
        gives it ("pts/3" points at a pseudo-terminal); the tty's name when empty. */
    void addUsbTty (const juce::String& ttyName, const juce::String& vid, const juce::String& pid,
                    const juce::String& busPath, const juce::String& product = "MORDATRONE",
                    const juce::String& nodeName = {})
    {
        const auto usbDevice = root.getChildFile ("devices/pci0000:00/0000:00:14.0/usb1/" + busPath);
        writeAttribute (usbDevice, "idVendor", vid);
        writeAttribute (usbDevice, "idProduct", pid);

        if (product.isNotEmpty())
            writeAttribute (usbDevice, "product", product);

        addTty (usbDevice.getChildFile (busPath + ":1.0/tty/" + ttyName), nodeName);
    }

    /** A tty with no USB device above it: a built-in serial port or a console. */
    void addOtherTty (const juce::String& ttyName, const juce::String& parent)
    {
        addTty (root.getChildFile ("devices/" + parent + "/tty/" + ttyName), {});
    }

    void removeTty (const juce::String& ttyName)
    {
        root.getChildFile ("class/tty/" + ttyName).deleteFile();
    }

    std::string path() const   { return root.getFullPathName().toStdString(); }

private:
    static void writeAttribute (const juce::File& folder, const juce::String& name, const juce::String& value)
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithText (value + "\n");
    }

    void addTty (const juce::File& ttyFolder, const juce::String& nodeName)
    {
        const auto name = ttyFolder.getFileName();
        writeAttribute (ttyFolder, "uevent", "MAJOR=166\nMINOR=0\nDEVNAME=" + (nodeName.isNotEmpty() ? nodeName : name));

        const auto classEntry = root.getChildFile ("class/tty/" + name);
        classEntry.getParentDirectory().createDirectory();
        juce::File::createSymbolicLink (classEntry, "../.." + ttyFolder.getFullPathName().fromFirstOccurrenceOf (root.getFullPathName(), false, false), true);
    }

    juce::File root { juce::File::createTempFile ("sysfs") };
};
