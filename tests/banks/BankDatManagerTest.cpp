/*
 * Tests BankDatManager through ManagerFixture, whose manager, link, status, folder and file
 * helpers every test uses. The manager holds two panes. Opening a file or unit bank gives a pane
 * number or -1, reopening reloads the same bank object and raises its use count, and each release
 * lowers the count until the pane is freed. Change and reload notices reach listeners
 * asynchronously and carry the pane's bank at delivery. Edits run as jobs on an EditJobRunner,
 * which release, deletion and later edits of the same bank wait for; read-only and unreadable
 * files refuse every edit with a status text.
 */
#include "ManagerTestSupport.h"
#include "banks/files/BankFileCheck.h"
#include "banks/manager/BankEditTexts.h"
#include "support/ThreadStates.h"

#include <atomic>
#include <thread>

using namespace managertest;

namespace
{
/** Runs each job on a thread of its own, starting it only once the thread
    that asked for it has stopped to wait: as a wait window would while the
    user's next action already waits for the job. */
class DelayedThreadRunner : public EditJobRunner
{
public:
    // Joins every job thread, so none outlives the runner it captured as this.
    ~DelayedThreadRunner() override
    {
        for (auto& thread : threads)
            thread.join();
    }

    void runJob (std::function<void()> job) override
    {
        // The asker's id is read here, on the calling thread, before the job thread starts.
        threads.emplace_back ([this, asker = threadstate::currentId(), job = std::move (job)]
        {
            // The job starts only after the asker has blocked; a false result fails the test.
            EXPECT_TRUE (threadstate::waitUntilBlocked (asker));

            // Counted as the job starts: a manager that waited for the job's
            // end always sees the count, which one taken after job() would race.
            ++ran;
            job();
        });
    }

    // Atomic because job threads raise it while the test thread reads it.
    std::atomic<int> ran { 0 };

private:
    std::vector<std::thread> threads;
};

/** Loses every job without running it. */
struct DroppingRunner : EditJobRunner
{
    // The job is discarded; releasing a pane must still finish, as the last runner test checks.
    void runJob (std::function<void()>) override {}
};

class BankDatManagerTest : public ManagerFixture {};
}

TEST_F (BankDatManagerTest, SameFileInBothBrowsersSharesOnePaneAndReloadsIt)
{
    const auto file = makeFullBankFile (Kind::tarqaSingle, "shared", 4);
    const auto pane = manager->openSingleFile (file.getFullPathName());
    ASSERT_EQ (pane, 0);
    auto* bank = manager->getPaneBank (pane);

    // Changed on disk meanwhile: the second open reads the file again.
    makeBankFile (Kind::tarqaSingle, "shared", { { 0, 50 } });
    EXPECT_EQ (manager->openSingleFile (file.getFullPathName()), pane);
    EXPECT_EQ (manager->getUseCount (pane), 2);
    EXPECT_EQ (manager->getPaneBank (pane), bank);
    EXPECT_EQ (print (*bank, 0), printOf (Kind::tarqaSingle, 50));
    EXPECT_EQ (print (*bank, 1), juce::String());

    // With a use count of 2, the first release keeps the bank and the second frees the pane.
    manager->releasePane (pane);
    EXPECT_EQ (manager->getPaneBank (pane), bank);
    manager->releasePane (pane);
    EXPECT_EQ (manager->getPaneBank (pane), nullptr);
    EXPECT_EQ (manager->getUseCount (pane), 0);

    // A release too many changes nothing.
    manager->releasePane (pane);
    EXPECT_EQ (manager->getUseCount (pane), 0);
}

TEST_F (BankDatManagerTest, ThirdBankFindsNoPaneAndCreatesNothing)
{
    const auto a = makeFullBankFile (Kind::tarqaSingle, "a", 2);
    const auto b = makeFullBankFile (Kind::tarqaMulti, "b", 2);
    const auto c = makeFullBankFile (Kind::tarqaSingle, "c", 2);

    // The two panes are taken in order, 0 then 1.
    EXPECT_EQ (manager->openSingleFile (a.getFullPathName()), 0);
    EXPECT_EQ (manager->openMultiFile (b.getFullPathName()), 1);
    // With both taken, every further open gives -1; the unit bank open does not even reach the
    // link, whose log stays empty.
    EXPECT_EQ (manager->openSingleFile (c.getFullPathName()), -1);
    EXPECT_EQ (manager->openUnitSingleBank (2), -1);
    EXPECT_TRUE (link->take().empty());
    EXPECT_EQ (manager->getUseCount (0), 1);
    EXPECT_EQ (manager->getUseCount (1), 1);

    // The same path as a multi bank is another bank.
    EXPECT_EQ (manager->openMultiFile (a.getFullPathName()), -1);

    // Freeing pane 0 lets the third file have it.
    manager->releasePane (0);
    EXPECT_EQ (manager->openSingleFile (c.getFullPathName()), 0);
}

TEST_F (BankDatManagerTest, ChangeReachesEveryPaneOfTheSameKindOnTheMessageThread)
{
    RecordingPaneListener first, second;
    manager->addListener (&first);
    manager->addListener (&second);
    // The repeated add has no effect: second gets one notice per pane, just as first does.
    manager->addListener (&second);

    const auto a = manager->openSingleFile (makeFullBankFile (Kind::tarqaSingle, "a", 4).getFullPathName());
    const auto b = manager->openSingleFile (makeFullBankFile (Kind::tarqaSingle, "b", 4).getFullPathName());
    flushMessages();

    manager->renamePatch (a, 1, "Renamed");
    // Notices arrive only when the message loop runs, not inside renamePatch.
    EXPECT_TRUE (first.notices.empty()) << "notices are asynchronous";
    flushMessages();

    // One notice per pane, each with its own bank, however many slots changed.
    const std::vector<PaneNotice> expected { { false, a, manager->getPaneBank (a) }, { false, b, manager->getPaneBank (b) } };
    auto sorted = [] (std::vector<PaneNotice> notices)
    {
        std::sort (notices.begin(), notices.end(), [] (auto& x, auto& y) { return x.pane < y.pane; });
        return notices;
    };
    EXPECT_EQ (sorted (first.notices), expected);
    EXPECT_EQ (sorted (second.notices), expected);

    // A multi-bank pane does not hear of single banks.
    manager->releasePane (b);
    const auto multi = manager->openMultiFile (makeFullBankFile (Kind::tarqaMulti, "m", 2).getFullPathName());
    first.notices.clear();
    manager->renamePatch (a, 2, "Again");
    flushMessages();
    EXPECT_EQ (first.notices, (std::vector<PaneNotice> { { false, a, manager->getPaneBank (a) } }));
    juce::ignoreUnused (multi);

    manager->removeListener (&first);
    manager->removeListener (&second);
}

TEST_F (BankDatManagerTest, ListenersAreCalledLastRegisteredFirst)
{
    std::vector<int> order;

    struct Ordered : BankDatManager::Listener
    {
        Ordered (std::vector<int>& o, int i) : out (o), id (i) {}
        void paneReloaded (int, BankDatBase*) override { out.push_back (id); }
        std::vector<int>& out;
        int id;
    } one (order, 1), two (order, 2);

    manager->addListener (&one);
    manager->addListener (&two);
    // No pane is open, yet the notice still reaches both listeners.
    manager->notifyPaneReloaded (0);
    flushMessages();
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));

    manager->removeListener (&one);
    manager->removeListener (&two);
}

TEST_F (BankDatManagerTest, NoticeCarriesTheBankThePaneHoldsWhenItRuns)
{
    RecordingPaneListener listener;
    manager->addListener (&listener);

    const auto pane = manager->openSingleFile (makeFullBankFile (Kind::tarqaSingle, "a", 4).getFullPathName());
    manager->renamePatch (pane, 0, "Renamed");
    // Both notices are queued while the pane still holds the first bank.
    manager->notifyPaneReloaded (pane);

    // Released and reused before the notices run.
    manager->releasePane (pane);
    ASSERT_EQ (manager->openSingleFile (makeFullBankFile (Kind::tarqaSingle, "b", 4).getFullPathName()), pane);
    auto* newBank = manager->getPaneBank (pane);
    // Delivered after the reuse, both notices carry the new bank, not the one in place when they
    // were queued.
    flushMessages();

    EXPECT_EQ (listener.notices, (std::vector<PaneNotice> { { false, pane, newBank }, { true, pane, newBank } }));

    // A freed pane reports no bank.
    listener.notices.clear();
    manager->notifyPaneReloaded (pane);
    // Released before delivery, the pane reports nullptr.
    manager->releasePane (pane);
    flushMessages();
    EXPECT_EQ (listener.notices, (std::vector<PaneNotice> { { true, pane, nullptr } }));

    manager->removeListener (&listener);
}

TEST_F (BankDatManagerTest, NoticesQueuedBeforeTheManagerWentAwayAreDropped)
{
    RecordingPaneListener listener;
    manager->addListener (&listener);
    manager->openSingleFile (makeFullBankFile (Kind::tarqaSingle, "a", 4).getFullPathName());
    manager->renamePatch (0, 0, "Renamed");
    manager->notifyPaneReloaded (0);

    // Deleting the manager while both notices are still queued; no removeListener follows, because
    // the manager is gone.
    BankDatManager::deleteInstance();
    flushMessages();
    EXPECT_TRUE (listener.notices.empty());
}

TEST_F (BankDatManagerTest, PaneNumbersOutOfRangeDoNothing)
{
    const auto file = makeFullBankFile (Kind::tarqaSingle, "a", 4);
    manager->openSingleFile (file.getFullPathName());
    manager->openSingleFile (makeFullBankFile (Kind::tarqaSingle, "b", 4).getFullPathName());
    const auto before = bytesOf (file);
    RecordingPaneListener listener;
    manager->addListener (&listener);
    // Puts something on the clipboard, so any call with a bad pane that touched it would show in
    // the count below.
    manager->copyToClipboard (0, slots ({ { 0, 1 } }));

    // Two panes are open, so -1 and 2 are both out of range. Each call, including the copy whose
    // other pane is valid, must neither write, report nor notify.
    for (int pane : { -1, 2 })
    {
        manager->renamePatch (pane, 0, "X");
        manager->changeDesigner (pane, 0, "X");
        manager->changeCategory (pane, 0, "Pad");
        manager->renameMultiWithParts (pane, 0, { "A", "B", "C" });
        manager->changeColour (pane, { 0 }, 3);
        manager->insertPatches (pane, 5, 1, slots ({ { 0, 1 } }));
        manager->swapPatches (pane, 5, slots ({ { 0, 1 } }));
        manager->copyPatches (pane, 5, 1, slots ({ { 0, 1 } }), 0);
        manager->copyPatches (0, 5, 1, slots ({ { 0, 1 } }), pane);
        manager->copyToClipboard (pane, slots ({ { 2, 3 } }));
        manager->pasteFromClipboard (pane, 5, 1);
        manager->deletePatches (pane, slots ({ { 0, 1 } }));
        manager->sortPatches (pane, { 1, 0 });
        manager->releasePane (pane);
        manager->notifyPaneReloaded (pane);
        EXPECT_EQ (manager->getPaneBank (pane), nullptr);
    }

    flushMessages();
    EXPECT_TRUE (listener.notices.empty());
    EXPECT_TRUE (status.take().empty());
    EXPECT_EQ (bytesOf (file), before);
    // The earlier copy of slots 0 to 1 is still the clipboard's two patches.
    EXPECT_EQ (manager->getClipboardBank().countPatches(), 2);
    // The bad releases leave pane 0's use count as it was.
    EXPECT_EQ (manager->getUseCount (0), 1);
    manager->removeListener (&listener);
}

TEST_F (BankDatManagerTest, InstrumentBanksAreMadeAndAskedForByTheLink)
{
    const auto single = manager->openUnitSingleBank (3);
    const auto multi = manager->openUnitMultiBank (1);
    ASSERT_EQ (single, 0);
    ASSERT_EQ (multi, 1);
    auto* singleBank = manager->getPaneBank (single);
    auto* multiBank = manager->getPaneBank (multi);
    // Each unit bank open tells the link to create the bank and then asks the unit for it; take
    // returns the log and empties it.
    EXPECT_EQ (link->take(), (std::vector<std::string> { "create single 3", "request single 3", "create multi 1", "request multi 1" }));

    // Reuse asks the unit again; another bank number is another bank.
    EXPECT_EQ (manager->openUnitSingleBank (3), single);
    // Both panes are in use, so bank 4 gets -1; reopening banks 3 and 1 only asks the unit again.
    EXPECT_EQ (manager->openUnitSingleBank (4), -1);
    EXPECT_EQ (manager->openUnitMultiBank (1), multi);
    EXPECT_EQ (link->log, (std::vector<std::string> { "request single 3", "request multi 1" }));
    // objects keeps one entry per created bank, and its first member is the bank pointer.
    ASSERT_EQ (link->objects.size(), 2u);
    EXPECT_EQ (link->objects[0].first, singleBank);
    EXPECT_EQ (link->objects[1].first, multiBank);
    link->take();

    // A change the unit confirmed reaches the pane.
    RecordingPaneListener listener;
    manager->addListener (&listener);
    // FakeUnitBank::changed plays a change the unit confirmed.
    dynamic_cast<FakeUnitBank*> (singleBank)->changed();
    flushMessages();
    EXPECT_EQ (listener.notices, (std::vector<PaneNotice> { { false, single, singleBank } }));
    manager->removeListener (&listener);

    // The link hears of a bank before it goes, so no late answer reaches it.
    manager->releasePane (single);
    // The first of two releases leaves the bank in use, so the link is told nothing yet.
    EXPECT_TRUE (link->released.empty());
    manager->releasePane (single);
    EXPECT_EQ (link->released, (std::vector<const void*> { singleBank }));

    // The clipboards are made on first use; the link hears of those that were made.
    const void* clipboards[] { &manager->getClipboardBank(), &manager->getClipboardMultiBank() };
    BankDatManager::deleteInstance();
    manager = nullptr;
    // released[0] is the single bank from above; deletion adds the multi bank, then the single and
    // multi clipboards in that order.
    ASSERT_EQ (link->released.size(), 4u);   // the multi bank and both clipboards
    EXPECT_EQ (link->released[1], multiBank);
    EXPECT_EQ (link->released[2], clipboards[0]);
    EXPECT_EQ (link->released[3], clipboards[1]);
}

TEST_F (BankDatManagerTest, WithoutTheLinkInstrumentBanksCannotBeOpened)
{
    // With no link, unit bank opens fail and take no pane.
    manager->setUnitBankLink (nullptr);
    EXPECT_EQ (manager->openUnitSingleBank (0), -1);
    EXPECT_EQ (manager->openUnitMultiBank (0), -1);
    EXPECT_EQ (manager->getUseCount (0), 0);
}

//==============================================================================
TEST_F (BankDatManagerTest, ReleasingAPaneWaitsForTheRunningEditJob)
{
    auto runner = std::make_shared<DelayedThreadRunner>();
    const auto file = makeFullBankFile (Kind::tarqaSingle, "a", 4);
    const auto pane = manager->openSingleFile (file.getFullPathName());
    manager->setJobRunner (runner);

    manager->renamePatch (pane, 2, "Renamed");
    // The job waits for the asking thread to block, so right after renamePatch nothing has run.
    EXPECT_EQ (runner->ran, 0);
    // releasePane blocks on the pending job, and the job runs meanwhile, so the count is 1 when it
    // returns and the file holds the rename.
    manager->releasePane (pane);
    EXPECT_EQ (runner->ran, 1);
    EXPECT_EQ (manager->getPaneBank (pane), nullptr);

    auto reader = std::make_unique<TarqaDat>();
    reader->load (file.getFullPathName());
    EXPECT_EQ (reader->getPatchName (2), "Renamed");
}

TEST_F (BankDatManagerTest, DeletingTheManagerWaitsForTheRunningEditJob)
{
    auto runner = std::make_shared<DelayedThreadRunner>();
    const auto file = makeFullBankFile (Kind::mordaSingle, "a", 6);
    // A Mordatrone single bank, read with the matching line in place.
    const LineScope line (true);
    const auto pane = manager->openSingleFile (file.getFullPathName());
    manager->setJobRunner (runner);

    manager->swapPatches (pane, 4, slots ({ { 0, 1 } }));
    // deleteInstance blocks until the swap job has run; the file then shows markers 0 and 4
    // exchanged.
    BankDatManager::deleteInstance();
    manager = nullptr;
    EXPECT_EQ (runner->ran, 1);

    auto reader = std::make_unique<TarqaDat>();
    reader->load (file.getFullPathName());
    EXPECT_EQ (reader->getPatchName (4), "P0");
    EXPECT_EQ (reader->getPatchName (0), "P4");
}

TEST_F (BankDatManagerTest, EditsWaitForTheRunningJobOfTheSameBank)
{
    auto runner = std::make_shared<DelayedThreadRunner>();
    const auto file = makeFullBankFile (Kind::tarqaSingle, "a", 8);
    const auto pane = manager->openSingleFile (file.getFullPathName());
    manager->setJobRunner (runner);

    // The swap's job has not run yet when the delete comes.
    manager->swapPatches (pane, 5, slots ({ { 0, 0 } }));
    // deletePatches blocks for the swap's job, which then runs, so ran is 1 when it returns. The
    // pane shows the swap applied before the delete: marker 0 in slot 5 and slot 0 empty.
    manager->deletePatches (pane, slots ({ { 0, 0 } }));
    EXPECT_EQ (runner->ran, 1);

    auto* bank = manager->getPaneBank (pane);
    EXPECT_EQ (print (*bank, 0), juce::String());
    EXPECT_EQ (print (*bank, 5), printOf (Kind::tarqaSingle, 0));
    expectFileMatchesPane (Kind::tarqaSingle, pane);
}

TEST_F (BankDatManagerTest, AJobTheRunnerDropsDoesNotHoldUpTheManager)
{
    const auto pane = manager->openSingleFile (makeFullBankFile (Kind::tarqaSingle, "a", 4).getFullPathName());
    manager->setJobRunner (std::make_shared<DroppingRunner>());
    manager->renamePatch (pane, 0, "Lost");
    // The release returns and frees the pane, although the job never ran.
    manager->releasePane (pane);
    EXPECT_EQ (manager->getPaneBank (pane), nullptr);
}

//==============================================================================
class UnreadableBankFile : public BankDatManagerTest, public ::testing::WithParamInterface<Kind> {};

TEST_P (UnreadableBankFile, IsShownReadOnlyAndNoEditWritesIt)
{
    const auto kind = GetParam();
    const LineScope line (isMorda (kind));
    // Plain text under a bank file name, which is not a valid bank file of this kind.
    const auto file = folder.getChildFile (juce::String ("broken") + extensionOf (kind));
    ASSERT_TRUE (file.replaceWithText ("this is not a bank file"));
    const auto bytes = bytesOf (file);

    // Something to paste and to copy from.
    const auto good = open (kind, makeFullBankFile (kind, "good", 8));
    manager->copyToClipboard (good, slots ({ { 0, 1 } }));

    // Opening still succeeds; the pane is marked read-only and the refusal is reported once.
    const auto pane = open (kind, file);
    ASSERT_GE (pane, 0);
    EXPECT_TRUE (manager->isPaneReadOnly (pane));
    // No Mordatrone bank starts so, and no Tarqatrone bank without the zip mark.
    const auto refusal = BankEditTexts::damaged (BankFileCheck::problemText (file.getFullPathName(),
                                                                              isMorda (kind) ? juce::String ("is not a Mordatrone bank file")
                                                                                             : BankFileCheck::notZipProblem()));
    EXPECT_EQ (status.take(), said (refusal));

    const std::vector<std::function<void()>> edits {
        [&] { manager->renamePatch (pane, 0, "X"); },
        [&] { manager->changeDesigner (pane, 0, "X"); },
        [&] { manager->changeCategory (pane, 0, "Pad"); },
        [&] { manager->changeColour (pane, { 0 }, 3); },
        [&] { manager->renameMultiWithParts (pane, 0, { "A", "B", "C" }); },
        [&] { manager->pasteFromClipboard (pane, 0, 1); },
        [&] { manager->deletePatches (pane, slots ({ { 0, 3 } })); },
        [&] { manager->sortPatches (pane, { 1, 0 }); },
        [&] { manager->copyPatches (pane, 0, 1, slots ({ { 0, 1 } }), good); },
    };

    // Each edit must report the refusal again and leave the file's bytes as they were.
    for (size_t i = 0; i < edits.size(); ++i)
    {
        edits[i]();
        const auto texts = status.take();

        // A multi rename on a single bank is no edit at all.
        if (! (i == 4 && ! isMulti (kind)))
        {
            EXPECT_EQ (texts, said (refusal)) << "edit " << i;
        }

        EXPECT_EQ (bytesOf (file), bytes) << "edit " << i;
    }

    // Copying from it is no edit of it; reading it again once it is good makes it editable.
    manager->copyToClipboard (pane, slots ({ { 0, 1 } }));
    // Rewrites the same file as a good bank of two patches; reopening it reloads the pane it
    // already has.
    makeFullBankFile (kind, "broken", 2);
    EXPECT_EQ (open (kind, file), pane);
    EXPECT_FALSE (manager->isPaneReadOnly (pane));
    // Now an edit reports nothing and is written to the file.
    manager->renamePatch (pane, 1, "Good");
    EXPECT_TRUE (status.take().empty());
    expectFileMatchesPane (kind, pane);
}

// One case per bank kind, named by kindName.
INSTANTIATE_TEST_SUITE_P (AllKinds, UnreadableBankFile, ::testing::ValuesIn (allKinds),
                          [] (const auto& info) { return std::string (kindName (info.param)); });

//==============================================================================
class ReadOnlyBankFile : public BankDatManagerTest, public ::testing::WithParamInterface<Kind> {};

TEST_P (ReadOnlyBankFile, IsShownWithItsReasonAndNoEditWritesIt)
{
    const auto kind = GetParam();
    const LineScope line (isMorda (kind));
    const auto file = makeFullBankFile (kind, "locked", 4);
    // The file itself is marked read-only, and its bytes are kept to show that no edit wrote it.
    ASSERT_TRUE (file.setReadOnly (true));
    const auto bytes = bytesOf (file);

    const auto pane = open (kind, file);
    ASSERT_GE (pane, 0);
    EXPECT_TRUE (manager->isPaneReadOnly (pane));
    const auto reason = BankEditTexts::readOnlyFile (file.getFullPathName());
    EXPECT_EQ (manager->getPaneReadOnlyText (pane), reason);
    EXPECT_EQ (status.take(), said (reason));

    manager->renamePatch (pane, 0, "X");
    manager->deletePatches (pane, slots ({ { 0, 1 } }));
    // Each refused edit repeats the reason once.
    EXPECT_EQ (status.take(), said (reason, reason));
    EXPECT_EQ (bytesOf (file), bytes);

    // Made writable again, the reopened bank can be edited.
    ASSERT_TRUE (file.setReadOnly (false));
    // Reopening the now writable file clears both the flag and the reason.
    EXPECT_EQ (open (kind, file), pane);
    EXPECT_FALSE (manager->isPaneReadOnly (pane));
    EXPECT_TRUE (manager->getPaneReadOnlyText (pane).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (AllKinds, ReadOnlyBankFile, ::testing::ValuesIn (allKinds),
                          [] (const auto& info) { return std::string (kindName (info.param)); });
