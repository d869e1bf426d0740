/*
 * Checks that both wait windows run their job on a thread of their own while their alert window is
 * modal, and then close it. It also checks that dropping the last shared_ptr to a window blocks
 * until the job is done.
 */
#include "app/widgets/CommonWaitWindow.h"
#include "app/widgets/WaitingWindow.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
// The job records, on its own thread, whether it runs off the message thread, and posts a check of
// the modal component to the message thread. The flags are atomic because the job thread writes
// them while this thread reads them.
template <typename Window>
void expectJobRunsOnItsOwnThreadUnderAModalWindow (const juce::String& title)
{
    auto window = std::make_shared<Window>();
    EXPECT_EQ (window->getAlertWindow()->getName(), title);

    std::atomic<bool> ranOffMessageThread { false }, finished { false };
    std::atomic<bool> wasModalDuringJob { false };

    window->job = [&]
    {
        ranOffMessageThread = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        juce::MessageManager::callAsync ([&] { wasModalDuringJob = juce::Component::getCurrentlyModalComponent() != nullptr; });
        juce::Thread::sleep (150);
        finished = true;
    };
    window->launchThread();

    // Pumps the message loop at most 100 times for 20 ms, about two seconds, until the job has
    // finished and the alert is hidden; the posted callAsync also runs in here.
    for (int i = 0; i < 100 && (window->getAlertWindow()->isVisible() || ! finished); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_TRUE (finished);
    EXPECT_TRUE (ranOffMessageThread);
    EXPECT_TRUE (wasModalDuringJob);
    EXPECT_FALSE (window->getAlertWindow()->isVisible());
    EXPECT_FALSE (window->getAlertWindow()->isCurrentlyModal());
}
}

TEST (WaitWindows, RunTheJobOnTheirOwnThreadWhileModalAndCloseAfterIt)
{
    expectJobRunsOnItsOwnThreadUnderAModalWindow<CommonWaitWindow> ("Waiting...");
    expectJobRunsOnItsOwnThreadUnderAModalWindow<WaitingWindow> ("Applying...");
}

TEST (WaitWindows, ReleasingTheWindowWaitsForTheJobInsteadOfKillingIt)
{
    std::atomic<bool> finishedWriting { false };

    auto window = std::make_shared<CommonWaitWindow>();
    window->job = [&]
    {
        juce::Thread::sleep (300);
        finishedWriting = true;
    };
    window->launchThread();

    // The owner drops its window at once, as the editor does at shutdown.
    window = nullptr;
    EXPECT_TRUE (finishedWriting);
}
