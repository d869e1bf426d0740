/*
 * Drives BankDatManager over the simulated instrument. A DispatcherBench steps the program's
 * dispatcher and queue one millisecond at a time. A DirectUnitLink passes the queue's frames to
 * the unit and hands its answers back on each step. A UnitSequenceBankLink turns the manager's
 * edits into unit sequences. After each run of edits, outOfStep compares every slot name a pane
 * shows with what the unit holds. Further tests post requests directly to check that forgetting a
 * bank clears it from every queued request, and that the link refuses banks it did not make.
 */
#include "UnitBench.h"
#include "link/unit/MultiTarqaBank.h"
#include "link/protocol/RequestMessages.h"
#include "link/unit/TarqaBank.h"
#include "link/unit/UnitSequenceBankLink.h"
#include "support/LogCapture.h"
#include "banks/manager/BankDatManager.h"
#include "banks/model/MultiTarqaDat.h"
#include "support/SlotRange.h"

#include <set>

#include <gtest/gtest.h>

namespace
{
// The bank slot manager over a Tarqatrone Corvelle: its instrument banks are
// made and edited through the unit sequences, and what they show is compared
// with what the unit holds.
class ManagerOverUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names the tests expect, such as B-7 and M1-3, come from this content.
        link.unit.fillWithTestContent();
        link.connectTo (bench.queue);
        // Each bench step delivers the frames the unit has made due by then, so answers arrive
        // only between queue ticks.
        bench.deliver = [this] { link.deliverDueFrames(); };
        manager = BankDatManager::getInstance();
        // The link posts to the bench's dispatcher, so the bench's steps carry out every manager
        // edit.
        manager->setUnitBankLink (std::make_shared<UnitSequenceBankLink> (bench.proc));
    }

    void TearDown() override
    {
        BankDatManager::deleteInstance();
    }

    // Lists, as text, every slot whose name in the pane differs from the unit; an empty list means
    // the pane is in step.
    juce::StringArray outOfStep (int pane)
    {
        juce::StringArray wrong;
        auto* bank = manager->getPaneBank (pane);
        const auto& unit = link.unit;

        for (int slot = 0; slot < 128; ++slot)
        {
            if (auto* multi = dynamic_cast<MultiTarqaBank*> (bank))
            {
                // A multi's name is checked against its multi bank, part false against single bank
                // 8 + index and part true against 13 + index.
                const auto index = multi->bankNumber;
                if (multi->getPatchName (slot).toStdString() != unit.multiName (index, slot)
                    || multi->getPartName (slot, false).toStdString() != unit.patchName (8 + index, slot)
                    || multi->getPartName (slot, true).toStdString() != unit.patchName (13 + index, slot))
                    wrong.add (juce::String (slot));
            }
            else if (auto* single = dynamic_cast<TarqaBank*> (bank))
            {
                if (single->getPatchName (slot).toStdString() != unit.patchName (single->bankNumber, slot))
                    wrong.add (juce::String (slot));
            }
        }
        return wrong;
    }

    DispatcherBench bench;
    // Declared after bench because it holds a reference to bench.clock, which must already exist.
    DirectUnitLink link { 3, bench.clock };
    BankDatManager* manager = nullptr;
};
}

TEST_F (ManagerOverUnit, SingleBanksShowWhatTheUnitHoldsAfterEveryEdit)
{
    const auto first = manager->openUnitSingleBank (1);
    const auto second = manager->openUnitSingleBank (2);
    ASSERT_TRUE (bench.runUntilIdle());
    ASSERT_EQ (manager->getPaneBank (first)->getPatchName (7), "B-7");
    ASSERT_EQ (manager->getPaneBank (first)->getBankInfo(), (BankInfo { BankInfo::unitSingle, 1, {} }));

    manager->renamePatch (first, 7, "Renamed");
    // Inserting two slots at 2 moves the renamed slot 7 to 9, where the check below expects it.
    manager->insertPatches (first, 2, 0, slotRange (10, 12));
    manager->swapPatches (first, 40, slotRange (50, 52));
    // Copies slots 0 to 2 of the first pane to slot 60 of the second, so slot 60 shows B-0.
    manager->copyPatches (second, 60, 0, slotRange (0, 3), first);
    ASSERT_TRUE (bench.runUntilIdle());

    EXPECT_EQ (manager->getPaneBank (first)->getPatchName (9), "Renamed");
    EXPECT_EQ (manager->getPaneBank (second)->getPatchName (60), "B-0");
    EXPECT_TRUE (outOfStep (first).isEmpty()) << outOfStep (first).joinIntoString (",");
    EXPECT_TRUE (outOfStep (second).isEmpty()) << outOfStep (second).joinIntoString (",");
    // No status text means no sequence failed.
    EXPECT_TRUE (bench.statusTexts.isEmpty()) << bench.statusTexts.joinIntoString (" | ");
}

TEST_F (ManagerOverUnit, MultiBanksKeepMultiAndPartNamesInStep)
{
    const auto pane = manager->openUnitMultiBank (0);
    ASSERT_TRUE (bench.runUntilIdle());
    ASSERT_EQ (manager->getPaneBank (pane)->getPatchName (3), "M1-3");

    manager->renameMultiWithParts (pane, 3, { "Multi", "Upper", "Lower" });
    // The insert moves the renamed slot 3 to 0, and the swap with 100 then places it at 100.
    manager->insertPatches (pane, 0, 0, slotRange (3, 5));
    manager->swapPatches (pane, 100, slotRange (0, 1));
    ASSERT_TRUE (bench.runUntilIdle());

    auto* multi = dynamic_cast<MultiTarqaBank*> (manager->getPaneBank (pane));
    ASSERT_NE (multi, nullptr);
    EXPECT_EQ (multi->getPatchName (100), "Multi");
    EXPECT_EQ (multi->getPartName (100, true), "Lower");
    EXPECT_TRUE (outOfStep (pane).isEmpty()) << outOfStep (pane).joinIntoString (",");
}

TEST_F (ManagerOverUnit, AReleasedBankIsNamedByNoRequest)
{
    const auto pane = manager->openUnitSingleBank (4);
    // Only one step, so the bank's list request is still queued when the pane lets go.
    bench.step();
    auto* bank = manager->getPaneBank (pane);
    ASSERT_NE (bank, nullptr);

    manager->copyToClipboard (pane, slotRange (0, 4));
    bench.step();
    manager->releasePane (pane);

    // Every queued list request must have dropped the released bank, so no answer can reach it.
    for (const auto& request : bench.proc.getRequests())
    {
        if (auto* list = dynamic_cast<ReqGetPatchListMsg*> (request.get()))
        {
            EXPECT_EQ (list->singleTarget, nullptr);
        }
    }

    EXPECT_TRUE (bench.runUntilIdle());
    // The clipboard copy still completes after the release and holds the unit's slot 3.
    EXPECT_EQ (manager->getClipboardBank().getPatchName (3), "E-3");
}

TEST_F (ManagerOverUnit, ACopyIntoAFileSavesItUnlessThePaneLetGoOfIt)
{
    const auto folder = juce::File::createTempFile ("copies");
    folder.createDirectory();
    const auto kept = folder.getChildFile ("kept.tarqa");
    const auto left = folder.getChildFile ("left.tarqa");
    {
        TarqaDat empty;
        // Both files start as empty banks; the bytes of left are kept for comparison at the end.
        ASSERT_TRUE (empty.saveToFile (kept.getFullPathName()));
        ASSERT_TRUE (empty.saveToFile (left.getFullPathName()));
    }
    juce::MemoryBlock leftBefore;
    left.loadFileAsData (leftBefore);

    const auto unitPane = manager->openUnitSingleBank (0);
    ASSERT_TRUE (bench.runUntilIdle());

    auto filePane = manager->openSingleFile (kept.getFullPathName());
    manager->copyPatches (filePane, 0, 0, slotRange (5, 9), unitPane);
    ASSERT_TRUE (bench.runUntilIdle());
    TarqaDat reread;
    ASSERT_EQ (reread.load (kept.getFullPathName()), 0);
    // Copying slots 5 to 8 to slot 0 puts slot 8's patch at 3, and the finished copy has saved the
    // file.
    EXPECT_EQ (reread.getPatchName (3), "A-8");

    // The pane moves on while the patches are still coming: its bank is gone
    // when the unit is done, and nothing may save it.
    manager->releasePane (filePane);
    filePane = manager->openSingleFile (left.getFullPathName());
    manager->copyPatches (filePane, 0, 0, slotRange (0, 100), unitPane);
    // After five steps the copy of 100 slots is still running when the pane is released.
    for (int ms = 0; ms < 5; ++ms)
        bench.step();
    manager->releasePane (filePane);
    EXPECT_TRUE (bench.runUntilIdle());

    juce::MemoryBlock leftAfter;
    left.loadFileAsData (leftAfter);
    // The file bank was gone before the copy ended, so left keeps its original bytes.
    EXPECT_EQ (leftAfter, leftBefore);
    EXPECT_TRUE (bench.statusTexts.isEmpty()) << bench.statusTexts.joinIntoString (" | ");
    folder.deleteRecursively();
}

namespace
{
struct NamedBanks
{
    TarqaBank* single;
    MultiTarqaBank* multi;
    // Named by the multi read as a whole and, through its two parts, by the two single reads.
    MultiTarqaDat* file;
};

// One of every request that names bank objects, naming those given in every field.
std::vector<ComnReqMessage*> requestsNaming (const NamedBanks& b)
{
    static const uint8_t bytes[] = { 1 };
    auto* cover = new ReqCoverPatchMsg();
    cover->singleTarget = b.single;
    cover->singleSource = b.single;
    cover->multiTarget = b.multi;
    cover->multiSource = b.multi;

    // 13 requests naming banks in 17 fields in all: four in the cover, two in the list request,
    // one in each other request.
    return { new ReqGetPatchListMsg (1, b.single, b.multi), new ReqUploadMsg (1, 2, 3, &b.file->upperPart),
             new ReqUploadMsg (1, 2, 3, &b.file->lowerPart), new ReqDownloadMsg (1, 2, bytes, 1, b.single),
             new ReqRenameMsg (1, 2, "A", b.single), new ReqRenameMsg (0x81, 2, "A", b.multi), cover,
             new ReqInsertPatchMsg (1, 2, {}, b.single), new ReqInsertPatchMsg (1, 2, {}, b.multi),
             new ReqSwapPatchMsg (1, 2, {}, b.single), new ReqSwapPatchMsg (1, 2, {}, b.multi),
             new ReqGetMultiPatchMsg (1, 2, 3, b.file), new ReqSetMultiPatchMsg (1, 2, bytes, 1, b.multi) };
}

std::vector<const void*> banksNamedBy (ComnReqMessage* r)
{
    // Null fields come back too but never count, since neither set holds null.
    if (auto* q = dynamic_cast<ReqGetPatchListMsg*> (r))  return { q->singleTarget, q->multiTarget };
    if (auto* q = dynamic_cast<ReqUploadMsg*> (r))        return { q->target };
    if (auto* q = dynamic_cast<ReqDownloadMsg*> (r))      return { q->instrumentBank };
    if (auto* q = dynamic_cast<ReqRenameMsg*> (r))        return { q->singleBank, q->multiBank };
    if (auto* q = dynamic_cast<ReqCoverPatchMsg*> (r))    return { q->singleTarget, q->singleSource, q->multiTarget, q->multiSource };
    // Insert and swap requests share SlotMoveRequest, so this line covers four of the thirteen.
    if (auto* q = dynamic_cast<SlotMoveRequest*> (r))     return { q->singleBank, q->multiBank };
    if (auto* q = dynamic_cast<ReqGetMultiPatchMsg*> (r)) return { q->target };
    if (auto* q = dynamic_cast<ReqSetMultiPatchMsg*> (r)) return { q->instrumentBank };
    return {};
}
}

TEST (ReleasedBanks, EveryRequestLetsGoOfTheReleasedBanksAndOfNoOther)
{
    DispatcherBench bench;
    auto single = std::make_unique<TarqaBank>();
    auto multi = std::make_unique<MultiTarqaBank>();
    auto file = std::make_unique<MultiTarqaDat>();
    auto keptSingle = std::make_unique<TarqaBank>();
    auto keptMulti = std::make_unique<MultiTarqaBank>();
    auto keptFile = std::make_unique<MultiTarqaDat>();

    for (auto* request : requestsNaming ({ single.get(), multi.get(), file.get() }))
        bench.proc.postMessage (request);
    for (auto* request : requestsNaming ({ keptSingle.get(), keptMulti.get(), keptFile.get() }))
        bench.proc.postMessage (request);
    bench.pumpMessages();

    // A released file also releases its two parts, which the read requests name.
    const std::set<const void*> released { single.get(), multi.get(), file.get(), &file->upperPart, &file->lowerPart };
    const std::set<const void*> kept { keptSingle.get(), keptMulti.get(), keptFile.get(), &keptFile->upperPart, &keptFile->lowerPart };

    const auto count = [&bench] (const std::set<const void*>& banks)
    {
        int named = 0;
        for (const auto& request : bench.proc.getRequests())
            for (auto* bank : banksNamedBy (request.get()))
                named += banks.count (bank) > 0 ? 1 : 0;
        return named;
    };

    ASSERT_EQ (bench.proc.getRequests().size(), 26u);
    const auto keptBefore = count (kept);
    // Before anything is forgotten both sets are named equally, 17 fields each.
    ASSERT_EQ (count (released), keptBefore);
    ASSERT_EQ (keptBefore, 17);

    for (const BankDatBase* bank : { (BankDatBase*) single.get(), (BankDatBase*) multi.get(), (BankDatBase*) file.get() })
        UnitSequenceBankLink::forgetBank (bench.proc, *bank);

    EXPECT_EQ (count (released), 0);
    EXPECT_EQ (count (kept), keptBefore);
}

// The manager hands the link only the banks it made; any other bank is a
// wiring error: reported, and nothing goes to the unit.
TEST (UnitSequenceBankLinkWiring, BankThatIsNotAnInstrumentBankIsReportedAndPostsNothing)
{
    DispatcherBench bench;
    UnitSequenceBankLink link (bench.proc);
    auto fileBank = std::make_unique<TarqaDat>();
    auto multiFileBank = std::make_unique<MultiTarqaDat>();
    auto& file = *fileBank;
    auto& multiFile = *multiFileBank;
    juce::SparseSet<int> slots;
    slots.addRange ({ 0, 2 });

    struct Case
    {
        const char* operation;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "requestUnitBank",        [&] { link.requestUnitBank (file, false, 0); } },
        { "requestMultiPatchLists", [&] { link.requestMultiPatchLists (0, multiFile); } },
        { "writePatches",           [&] { link.writePatches (0, slots, file, 0, true, &file); } },
        { "pastePatches",           [&] { link.pastePatches (0, slots, file, 0, 2, true, &file); } },
        { "coverPatches",           [&] { link.coverPatches (0, 0, slots, 1, file, file); } },
        { "writeMultiPatches",      [&] { link.writeMultiPatches (0, slots, multiFile, 0, true, &multiFile); } },
        { "pasteMultiPatches",      [&] { link.pasteMultiPatches (0, slots, multiFile, 0, 2, true, &multiFile); } },
        { "renameMultiPatchParts",  [&] { link.renameMultiPatchParts (0, 0, { "M", "U", "L" }, multiFile); } },
    };

    for (const auto& c : cases)
    {
        // A fresh capture per case, so each case sees only its own log line.
        LogCapture log;
        c.run();
        EXPECT_EQ (log.lines(), juce::StringArray ("UnitSequenceBankLink: nothing is wired (" + juce::String (c.operation)
                                                   + ": the bank is not an instrument bank)")) << c.operation;
        // Nothing is posted for a rejected bank, not even a keep and leave frame.
        EXPECT_TRUE (bench.proc.getRequests().empty()) << c.operation;
    }
}
