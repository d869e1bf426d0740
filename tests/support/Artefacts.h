#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Writes a picture that a test rendered to the artefact folder (the
    environment variable ORVEK_TEST_ARTEFACTS, else "artefacts" in the test's
    working folder), for people to look at. Never compared against. */
void saveTestArtefact (const juce::Image& image, const juce::String& name);

/** Renders a component at a window scale (0.6, 1.0, 1.5 ...) as it would
    appear on screen, and saves it as "<name>-<percent>.png". */
void saveScaledSnapshots (juce::Component& component, const juce::String& name,
                          std::initializer_list<float> scales = { 0.6f, 1.0f, 1.5f });
