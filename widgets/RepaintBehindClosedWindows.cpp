#include "widgets/RepaintBehindClosedWindows.h"
#include "widgets/RepaintBehind.h"

namespace
{
/** Once the window is off the display: what it uncovered repaints then. */
void repaintOnceGone (juce::Rectangle<int> screenArea)
{
    juce::MessageManager::callAsync ([screenArea] { repaintBehind (screenArea); });
}
}

RepaintBehindClosedWindows::RepaintBehindClosedWindows()
{
    // Nothing tells of a new window. A box or dialog takes the keyboard focus
    // as it shows, and one that did not is closed with a click, which the
    // pointer reaching it announces first.
    juce::Desktop::getInstance().addFocusChangeListener (this);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    watchNewWindows();
}

RepaintBehindClosedWindows::~RepaintBehindClosedWindows()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    for (auto* window : watched)
        window->removeComponentListener (this);
}

void RepaintBehindClosedWindows::globalFocusChanged (juce::Component*)  { watchNewWindows(); }
void RepaintBehindClosedWindows::mouseEnter (const juce::MouseEvent&)   { watchNewWindows(); }
void RepaintBehindClosedWindows::mouseMove (const juce::MouseEvent&)    { watchNewWindows(); }
void RepaintBehindClosedWindows::mouseDown (const juce::MouseEvent&)    { watchNewWindows(); }

void RepaintBehindClosedWindows::watchNewWindows()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        if (auto* window = desktop.getComponent (i); window != nullptr && ! watched.contains (window))
        {
            watched.add (window);
            window->addComponentListener (this);
        }
    }
}

void RepaintBehindClosedWindows::componentVisibilityChanged (juce::Component& window)
{
    if (! window.isVisible())
        repaintOnceGone (window.getScreenBounds());
}

void RepaintBehindClosedWindows::componentBeingDeleted (juce::Component& window)
{
    watched.removeFirstMatchingValue (&window);
    window.removeComponentListener (this);

    if (window.isVisible())
        repaintOnceGone (window.getScreenBounds());
}
