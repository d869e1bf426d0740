#pragma once

#include "widgets/MyAlertWindow.h"

#include <vector>

/** Shows a name window inside the main window (when there is one), centred,
    runs it modally and returns its names when it closed with OK, else an
    empty vector. */
std::vector<juce::String> runNameWindow (MyAlertWindow& window);
