#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives components that need the top-level window (in-window dialogs, window
    dragging) a way to reach it. Reached by a dynamic cast from the running
    JUCEApplication instance. */
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    /** The top-level window, or nullptr when there is none. */
    virtual juce::Component* getMainWindow() { return nullptr; }
};
