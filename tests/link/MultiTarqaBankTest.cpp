/*
 * Tests MultiTarqaBank as a mirror of one multi bank and its two part-name lists. First it is fed
 * name lists and records directly while listener notices are counted. Then it runs against a
 * simulated unit through DispatcherBench and DirectUnitLink. There, insert, swap and rename must
 * leave the mirror unchanged until the unit confirms, and afterwards all three name lists must
 * match the unit's for every slot.
 */
#include "UnitBench.h"
#include "link/unit/MultiTarqaBank.h"
#include "link/protocol/SysExCodes.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/PatchFields.h"
#include "support/LineScope.h"
#include "support/SlotRange.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace
{
struct CountingListener : BankDatBase::Listener
{
    // Counts every change notice, whatever its arguments.
    void bankDatChanged (int, int, juce::String) override { ++notices; }
    int notices = 0;
};

juce::StringArray numberedNames (const juce::String& prefix, int count)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add (prefix + juce::String (i));
    return names;
}
}

TEST (MultiTarqaBankMirror, ThreeListsFillMultisAndPartsAndOnlyTheMultiListNotifies)
{
    DispatcherBench bench;
    auto bank = std::make_unique<MultiTarqaBank>();
    bank->bankNumber = 2;
    CountingListener listener;
    bank->addListener (&listener);

    bank->setPatchNames (2, numberedNames ("M", 128));
    bank->setPatchNames (10, numberedNames ("U", 128));
    bank->setPatchNames (15, numberedNames ("L", 128));
    // Lists 3 and 11 match neither the bank number nor the part lists, so the names stay as set.
    // Only list 2 notified.
    bank->setPatchNames (3, numberedNames ("X", 128));
    bank->setPatchNames (11, numberedNames ("X", 128));

    EXPECT_EQ (bank->getPatchName (7), "M7");
    EXPECT_EQ (bank->getPartName (7, false), "U7");
    EXPECT_EQ (bank->getPartName (7, true), "L7");
    EXPECT_EQ (listener.notices, 1);

    // A single rename notifies whichever of the three it names.
    bank->updatePatchName (10, 7, "Upper");
    bank->updatePatchName (15, 7, "Lower");
    bank->updatePatchName (2, 7, "Multi");
    bank->updatePatchName (2, 128, "Nowhere");
    EXPECT_EQ (bank->getPatchName (7), "Multi");
    EXPECT_EQ (bank->getPartName (7, false), "Upper");
    EXPECT_EQ (bank->getPartName (7, true), "Lower");
    EXPECT_EQ (listener.notices, 4);

    EXPECT_EQ (bank->getBankInfo(), (BankInfo { BankInfo::unitMulti, 2, {} }));
    // Slot 128 is outside the bank: its colour reads 1 and a rename returns -1.
    EXPECT_EQ (bank->getPatchColour (128), 1);
    EXPECT_EQ (bank->setPatchName (128, "No"), -1);
}

TEST (MultiTarqaBankMirror, MultiRecordsFromTheUnitStayInsideTheirSlot)
{
    DispatcherBench bench;
    auto bank = std::make_unique<MultiTarqaBank>();
    CountingListener listener;
    bank->addListener (&listener);

    // A 600-byte record of 'c' checks that reads stop at each field's end and that nothing past
    // the slot is written.
    std::vector<uint8_t> record (600, 'c');
    record[PatchFields::mordaColour] = 9;

    selectLine (true);
    EXPECT_EQ (bank->setMordaMultiData (4, record.data(), (int) record.size()), 0);
    EXPECT_EQ (bank->mordaEntries[4].record[63], 0) << "the category text is terminated";
    EXPECT_EQ (bank->getPatchCategory (4), std::string (19, 'c'));
    EXPECT_EQ (bank->getPatchName (4), juce::String::repeatedString ("c", 20)) << "read no further than the name field";
    EXPECT_EQ (bank->getPatchColour (4), 9);
    EXPECT_EQ (bank->mordaEntries[4].used, 1) << "nothing written beyond the record's 256 bytes";

    selectLine (false);
    // On the other line the category byte picks a table entry; a value of 200 yields an empty
    // category.
    record[PatchFields::tarqaMultiCategory] = 2;
    EXPECT_EQ (bank->setTarqaMultiData (4, record.data(), (int) record.size()), 0);
    EXPECT_EQ (bank->getPatchCategory (4), g_tarqaMultiCategories[2].toStdString());
    record[PatchFields::tarqaMultiCategory] = 200;
    bank->setTarqaMultiData (4, record.data(), 128);
    EXPECT_EQ (bank->getPatchCategory (4), "");
    // Each of the three set calls notified once.
    EXPECT_EQ (listener.notices, 3);
}

//==============================================================================
namespace
{
// Multi bank 3 (index 2) of a Mordatrone MRDB4, with its two part banks 10
// and 15, mirrored and edited through the program's dispatcher.
class MultiTarqaBankWithUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unit and the bench both use the serial slice size. Requesting bank 2 fetches the
        // three name lists, which name each slot M3-, U3- and L3- followed by the slot number.
        selectLine (true);
        link.unit.fillWithTestContent();
        link.unit.setSliceSize (SysExMessageQueue::serialSliceSize);
        bench.queue.sliceSize = SysExMessageQueue::serialSliceSize;
        link.connectTo (bench.queue);
        bench.deliver = [this] { link.deliverDueFrames(); };

        bank->requestFromUnit (2);
        ASSERT_TRUE (bench.runUntilIdle());
        ASSERT_EQ (bank->getPatchName (10), "M3-10");
        ASSERT_EQ (bank->getPartName (10, true), "L3-10");
    }

    /** Slots whose three names differ from the unit's. */
    juce::StringArray outOfStep()
    {
        juce::StringArray wrong;
        for (int slot = 0; slot < 128; ++slot)
        {
            const auto& unit = link.unit;
            if (bank->getPatchName (slot).toStdString() != unit.multiName (2, slot)
                || bank->getPartName (slot, false).toStdString() != unit.patchName (10, slot)
                || bank->getPartName (slot, true).toStdString() != unit.patchName (15, slot))
                wrong.add (juce::String (slot));
        }
        return wrong;
    }

    DispatcherBench bench;
    DirectUnitLink link { 6, bench.clock };
    std::unique_ptr<MultiTarqaBank> bank = std::make_unique<MultiTarqaBank>();
};
}

TEST_F (MultiTarqaBankWithUnit, InsertKeepsMultiAndPartNamesInStep)
{
    // Inserting slots 10 to 12 at 5 puts M3-10 at slot 5 and pushes the old slot 5 three places
    // on, to 8.
    bank->insertPatches (5, slotRange (10, 13));
    EXPECT_EQ (bank->getPatchName (5), "M3-5") << "nothing moves before the unit confirmed";

    ASSERT_TRUE (bench.runUntilIdle());
    EXPECT_EQ (bank->getPatchName (5), "M3-10");
    EXPECT_EQ (bank->getPartName (5, false), "U3-10");
    EXPECT_EQ (bank->getPartName (8, true), "L3-5");
    EXPECT_TRUE (outOfStep().isEmpty()) << outOfStep().joinIntoString (",");

    // Several ranges go as several unit requests; the mirror follows each.
    juce::SparseSet<int> spread;
    spread.addRange ({ 2, 4 });
    spread.addRange ({ 40, 42 });
    bank->insertPatches (20, spread);
    ASSERT_TRUE (bench.runUntilIdle());
    EXPECT_EQ (bank->getPatchName (18), "M3-2");
    EXPECT_EQ (bank->getPatchName (20), "M3-40");
    EXPECT_TRUE (outOfStep().isEmpty()) << outOfStep().joinIntoString (",");
}

TEST_F (MultiTarqaBankWithUnit, SwapAndRenameFollowTheUnit)
{
    // Swapping 0 with 100 to 102 exchanges 1 with 101 as well.
    bank->swapPatches (0, slotRange (100, 103));
    bank->setPatchName (50, "Sixteen Chars Ok");
    ASSERT_TRUE (bench.runUntilIdle());

    EXPECT_EQ (bank->getPatchName (1), "M3-101");
    EXPECT_EQ (bank->getPartName (101, true), "L3-1");
    EXPECT_EQ (bank->getPatchName (50), "Sixteen Chars Ok");
    EXPECT_TRUE (outOfStep().isEmpty()) << outOfStep().joinIntoString (",");

    // The swap asked for the three lists again, after the swap itself.
    const auto codes = link.unit.requestCodes();
    // Three list requests come from SetUp and three more follow the swap.
    EXPECT_EQ (std::count (codes.begin(), codes.end(), (int) REQ_GET_PATCH_LIST), 6);
}
