#pragma once

#include "widgets/WindowDragMouseListener.h"

/** A component whose body drags the window it sits in: the nearest enclosing
    document window, else the program's main window. Message thread. */
class WindowDragComponent : public juce::Component,
                            public WindowDragMouseListener
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::Component* getDragTarget() override;
};
