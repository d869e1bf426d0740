#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A mouse listener that moves a window: presses, drags and releases are
    handed, unchanged, to the component getDragTarget names (by default the
    program's main window, which drags itself by its body). Message thread. */
class WindowDragMouseListener : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The component that moves; null when there is none, and then the
        events go nowhere. */
    virtual juce::Component* getDragTarget();

    /** The program's main window, through the running application's
        ApplicationDelegate; null when the application offers none. */
    static juce::Component* findMainWindow();
};
