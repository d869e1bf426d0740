#include "widgets/WaitWindowJobRunner.h"

void WaitWindowJobRunner::runJob (std::function<void()> job)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
    {
        job();
        return;
    }

    // The previous window's job has ended (the manager waits for it), so
    // releasing that window does not wait long.
    auto window = std::make_shared<CommonWaitWindow>();
    window->job = std::move (job);
    waitWindow = window;
    window->launchThread();
}
