/*
 * Asks each showing desktop window to repaint, either entirely or only where a given screen
 * rectangle falls, converted into that window's own coordinates.
 */
#include "widgets/RepaintBehind.h"

namespace
{
template <typename Repaint>
void forEachWindow (Repaint&& repaint)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            repaint (*window);
}
}

void repaintBehind (juce::Rectangle<int> screenArea)
{
    // An empty area skips the walk over the windows altogether.
    if (! screenArea.isEmpty())
        forEachWindow ([screenArea] (juce::Component& window) { window.repaint (window.getLocalArea (nullptr, screenArea)); });
}

void repaintAllWindows()
{
    forEachWindow ([] (juce::Component& window) { window.repaint(); });
}
