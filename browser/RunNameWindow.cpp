#include "RunNameWindow.h"

std::vector<juce::String> runNameWindow (MyAlertWindow& window)
{
    if (auto* parent = MyAlertWindow::getDialogParent())
    {
        // Made a child while it is hidden: shown first, it would take the system's keyboard focus
        // as a window of its own and lose it to nothing when it moved into the main window.
        parent->addChildComponent (window);
        window.centreWithSize (window.getWidth(), window.getHeight());
        window.setVisible (true);
    }
    else
    {
        window.centreAroundComponent (nullptr, window.getWidth(), window.getHeight());
    }

    window.toFront (true);
    const int result = window.runModalLoop();

    if (auto* parent = window.getParentComponent())
        parent->removeChildComponent (&window);

    if (result != 0)
        return window.getNames();
    return {};
}
