/*
 * Creates a tooltip window while the pointer moves over the watched component and destroys it when
 * the pointer leaves or rests. Exits are settled asynchronously, and a rest timer that every move
 * restarts ends the window.
 */
#include "widgets/TooltipHost.h"

TooltipHost::TooltipHost (juce::Component& watchedComponent, int millisecondsBeforeTipAppears, int millisecondsAtRest)
    : watched (watchedComponent), delayMs (millisecondsBeforeTipAppears), restMs (millisecondsAtRest)
{
    // true makes events from every nested child arrive here as well.
    watched.addMouseListener (this, true);
}

TooltipHost::~TooltipHost()
{
    watched.removeMouseListener (this);
    // The pending update and the timer are cancelled so that neither fires on a destroyed object.
    cancelPendingUpdate();
    stopTimer();
    window = nullptr;
}

void TooltipHost::mouseEnter (const juce::MouseEvent&)   { pointerIsOverTheProgram(); }
void TooltipHost::mouseMove (const juce::MouseEvent&)    { pointerIsOverTheProgram(); }

void TooltipHost::mouseExit (const juce::MouseEvent&)
{
    // Leaving one component is often entering the next: decide once the events are through.
    triggerAsyncUpdate();
}

void TooltipHost::handleAsyncUpdate()
{
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    // A pointer that has moved to another child of the watched component keeps the window.
    if (under == nullptr || ! (under == &watched || watched.isParentOf (under)))
    {
        stopTimer();
        window = nullptr;
    }
}

void TooltipHost::timerCallback()
{
    // The pointer has rested: the next move brings the window back.
    stopTimer();
    window = nullptr;
}

void TooltipHost::pointerIsOverTheProgram()
{
    // startTimer restarts the countdown, so the rest period runs from the latest move.
    startTimer (restMs);

    if (window != nullptr)
        return;

    // With a null parent, the tooltip window sits on the desktop, not inside a component.
    window = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);
    window->setOpaque (false);
}
