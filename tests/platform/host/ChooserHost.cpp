#include "platform/DesktopFileChooser.h"

#include <juce_events/juce_events.h>

// A program that opens the desktop's chooser and runs until it answers: the
// test ends it from outside to see that its chooser goes with it.
int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    DesktopFileChooser::Request request;
    request.title = "Chooser host";

    const auto chooser = DesktopFileChooser::launch (request, [] (DesktopFileChooser::Result)
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    if (chooser == nullptr)
        return 2;

    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
