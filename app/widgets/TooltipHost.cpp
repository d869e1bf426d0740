/*
 * Creates the tooltip window on the first mouse enter or move over the program, and drops it once
 * an exit leaves the pointer over no component. Exits are checked through an async update, so an
 * exit followed by an enter on the next component keeps the same window.
 */
#include "app/widgets/TooltipHost.h"

TooltipHost::TooltipHost (int millisecondsBeforeTipAppears)
    : delayMs (millisecondsBeforeTipAppears)
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

TooltipHost::~TooltipHost()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    // No queued exit check may run once the host is gone.
    cancelPendingUpdate();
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
    if (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == nullptr)
        window = nullptr;
}

void TooltipHost::pointerIsOverTheProgram()
{
    if (window != nullptr)
        return;

    // The null parent makes it a desktop window; delayMs is the wait before a tip appears.
    window = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);
    window->setOpaque (false);
}
