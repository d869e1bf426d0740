/*
 * Hands each press, drag and release to the component returned by getDragTarget. By default, that
 * component is found through the running application's delegate.
 */
#include "widgets/WindowDragMouseListener.h"

#include "widgets/ApplicationDelegate.h"

void WindowDragMouseListener::mouseDown (const juce::MouseEvent& e)
{
    // With no target, the event is dropped.
    if (auto* target = getDragTarget())
        target->mouseDown (e);
}

void WindowDragMouseListener::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* target = getDragTarget())
        target->mouseDrag (e);
}

void WindowDragMouseListener::mouseUp (const juce::MouseEvent& e)
{
    if (auto* target = getDragTarget())
        target->mouseUp (e);
}

juce::Component* WindowDragMouseListener::getDragTarget()
{
    return findMainWindow();
}

juce::Component* WindowDragMouseListener::findMainWindow()
{
    // The cast gives null when no application is running or when it is not an ApplicationDelegate.
    if (auto* delegate = dynamic_cast<ApplicationDelegate*> (juce::JUCEApplicationBase::getInstance()))
        return delegate->getMainWindow();

    return nullptr;
}
