/*
 * Saves rendered test images as PNG files in the folder named by ORVEK_TEST_ARTEFACTS, or in
 * "artefacts" otherwise, and snapshots a component at each scale, so 0.6 is saved as "name-60".
 */
#include "Artefacts.h"

void saveTestArtefact (const juce::Image& image, const juce::String& name)
{
    const auto folderName = juce::SystemStats::getEnvironmentVariable ("ORVEK_TEST_ARTEFACTS", {});
    const auto folder = folderName.isNotEmpty() ? juce::File (folderName)
                                                : juce::File::getCurrentWorkingDirectory().getChildFile ("artefacts");
    folder.createDirectory();

    const auto file = folder.getChildFile (name + ".png");
    // Deleting the old file first matters because juce::FileOutputStream appends to an existing
    // file instead of replacing it.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

void saveScaledSnapshots (juce::Component& component, const juce::String& name, std::initializer_list<float> scales)
{
    for (auto scale : scales)
        saveTestArtefact (component.createComponentSnapshot (component.getLocalBounds(), true, scale),
                          name + "-" + juce::String (juce::roundToInt (scale * 100.0f)));
}
