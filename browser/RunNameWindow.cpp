#include "RunNameWindow.h"

std::vector<juce::String> runNameWindow (MyAlertWindow& window)
{
    if (auto* parent = MyAlertWindow::getDialogParent())
    {
        window.setVisible (true);
        parent->addChildComponent (window);
        window.centreWithSize (window.getWidth(), window.getHeight());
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
