/*
 * Forwards its own presses and drags to the drag listener, and moves the nearest document window
 * above it when there is one.
 */
#include "widgets/WindowDragComponent.h"

// Component is itself a mouse listener, so these overrides send the component's own events to the
// drag behaviour.
void WindowDragComponent::mouseDown (const juce::MouseEvent& e)  { WindowDragMouseListener::mouseDown (e); }
void WindowDragComponent::mouseDrag (const juce::MouseEvent& e)  { WindowDragMouseListener::mouseDrag (e); }
void WindowDragComponent::mouseUp (const juce::MouseEvent& e)    { WindowDragMouseListener::mouseUp (e); }

juce::Component* WindowDragComponent::getDragTarget()
{
    // A component inside a dialog moves that dialog, not the main window.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        return window;

    return WindowDragMouseListener::getDragTarget();
}
