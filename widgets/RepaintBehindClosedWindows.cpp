#include "widgets/RepaintBehindClosedWindows.h"
#include "widgets/RepaintBehind.h"

namespace
{
// Nothing tells of a new window; a look this often finds each one shown long
// enough to be read, and the pointer reaching a window finds it at once.
constexpr int lookForWindowsMs = 40;

/** Once the window is off the display: what it uncovered repaints then. */
void repaintOnceGone (juce::Rectangle<int> screenArea)
{
    juce::MessageManager::callAsync ([screenArea] { repaintBehind (screenArea); });
}
}

RepaintBehindClosedWindows::RepaintBehindClosedWindows()
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    watchNewWindows();
    startTimer (lookForWindowsMs);
}

RepaintBehindClosedWindows::~RepaintBehindClosedWindows()
{
    stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (this);

    for (auto* window : watched)
        window->removeComponentListener (this);
}

void RepaintBehindClosedWindows::timerCallback()                        { watchNewWindows(); }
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
