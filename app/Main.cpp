/*
 * Program entry: START_JUCE_APPLICATION creates and runs OrvekManagerApplication.
 */
#include "OrvekManagerApplication.h"

START_JUCE_APPLICATION (OrvekManagerApplication)
