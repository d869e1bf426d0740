/*
 * Tests WaitWindowJobRunner in two ways. Called from the message thread, the job must run on
 * another thread while a modal window is up, and the window must close afterwards. Called from any
 * other thread, the job must run on the calling thread at once. The second test checks that a
 * patch rename made through BankDatManager reaches the file when that runner carries its edits.
 * Each test pumps messages on the test thread so the window can open and close.
 */
#include "widgets/WaitWindowJobRunner.h"
#include "banks/manager/BankDatManager.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
void pumpUntil (const std::function<bool()>& done)
{
    pumpMessagesUntil (done);
}
}

TEST (WaitWindowJobRunner, RunsEachJobOffTheMessageThreadUnderAModalWindow)
{
    WaitWindowJobRunner runner;
    std::atomic<bool> offMessageThread { false }, modal { false }, finished { false };
    juce::WaitableEvent looked;

    // The job lasts until the message thread has looked for the window.
    runner.runJob ([&]
    {
        offMessageThread = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        juce::MessageManager::callAsync ([&]
        {
            modal = juce::Component::getCurrentlyModalComponent() != nullptr;
            looked.signal();
        });
        // The wait gives up after 20 seconds, so a window that never shows leaves modal false
        // instead of hanging the job.
        looked.wait (20000);
        finished = true;
    });

    // Waits for the job to end and for the window to be gone too, since modal alone turns true
    // while the window is still up.
    pumpUntil ([&] { return finished && modal && juce::Component::getCurrentlyModalComponent() == nullptr; });
    EXPECT_TRUE (offMessageThread);
    EXPECT_TRUE (modal);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // Off the message thread (a browser's wait window already) the job runs there and then.
    std::thread::id ranOn;
    // From a plain thread runJob runs the job in place, so ranOn is set by the time join returns.
    std::thread caller ([&] { runner.runJob ([&] { ranOn = std::this_thread::get_id(); }); });
    // Taken before join, after which the thread object no longer holds that id.
    const auto callerId = caller.get_id();
    caller.join();
    EXPECT_EQ (ranOn, callerId);
}

TEST (WaitWindowJobRunner, CarriesTheManagersFileEdits)
{
    const auto folder = juce::File::createTempFile ("runner");
    folder.createDirectory();
    const auto path = folder.getChildFile ("bank.tarqa").getFullPathName();
    selectLine (false);

    {
        TarqaDat bank;
        // The patch starts out carrying Old; after the rename the reloaded file must read New.
        const uint8_t patch[64] = { 0, 0, 0, 0, 0, 'O', 'l', 'd' };
        bank.setTarqaPatchData (3, patch, (int) sizeof (patch));
        ASSERT_TRUE (bank.saveToFile (path));
    }

    auto* manager = BankDatManager::getInstance();
    manager->setJobRunner (std::make_shared<WaitWindowJobRunner>());
    const auto pane = manager->openSingleFile (path);
    manager->renamePatch (pane, 3, "New");

    // The job runs under the window; the next edit waits for it.
    manager->waitForEditJobs();
    // Lets the window close before the manager is deleted and the file is read back.
    pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    BankDatManager::deleteInstance();

    TarqaDat reader;
    reader.load (path);
    EXPECT_EQ (reader.getPatchName (3), "New");
    folder.deleteRecursively();
}
