#include "widgets/CommonWaitWindow.h"
#include "widgets/WaitingWindow.h"
#include "support/MessagePump.h"
#include "support/ThreadStates.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
template <typename Window>
void expectJobRunsOnItsOwnThreadUnderAModalWindow (const juce::String& title)
{
    auto window = std::make_shared<Window>();
    EXPECT_EQ (window->getAlertWindow()->getName(), title);

    std::atomic<bool> ranOffMessageThread { false }, finished { false };
    std::atomic<bool> wasModalDuringJob { false };
    juce::WaitableEvent looked;

    // The job lasts until the message thread has looked for the window.
    window->job = [&]
    {
        ranOffMessageThread = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        juce::MessageManager::callAsync ([&]
        {
            wasModalDuringJob = juce::Component::getCurrentlyModalComponent() != nullptr;
            looked.signal();
        });
        looked.wait (20000);
        finished = true;
    };
    window->launchThread();

    pumpMessagesUntil ([&] { return finished && ! window->getAlertWindow()->isVisible(); });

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
    std::atomic<bool> finishedWriting { false }, dropping { false };
    juce::WaitableEvent writing;
    const auto owner = threadstate::currentId();

    auto window = std::make_shared<CommonWaitWindow>();
    window->job = [&]
    {
        writing.signal();

        // A slow write, still going when the window is dropped: it ends only
        // once the owner has stopped to wait for it.
        EXPECT_TRUE (pollUntil ([&] { return dropping.load(); }));
        EXPECT_TRUE (threadstate::waitUntilBlocked (owner));
        finishedWriting = true;
    };
    window->launchThread();
    ASSERT_TRUE (writing.wait (20000));

    // The owner drops its window while the job writes, as the editor does at shutdown.
    dropping = true;
    window = nullptr;
    EXPECT_TRUE (finishedWriting);
}
