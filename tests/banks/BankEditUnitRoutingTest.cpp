/*
 * Tests how edits to a pane showing one of the instrument's banks are routed to the unit instead
 * of a file. The UnitRouting fixture opens the unit's single bank 3 or multi bank 1 as pane 0 and
 * a full bank file of the same kind as pane 1. run applies a case's edit and compares link->log,
 * the ordered text records of what was sent, with the case's sequences, checks the status text,
 * and requires the file's bytes to stay the same. link->objects holds the pairs of banks handed
 * over with copies and pastes, and some tests check which banks they are. The bool parameter picks
 * the Morda line when true and the Tarqa line otherwise.
 */
#include "ManagerTestSupport.h"
#include "banks/manager/BankEditTexts.h"

using namespace managertest;

namespace
{
struct RoutingCase
{
    const char* name;
    // Applies the edit through the manager passed in, so cases can be written as lambdas.
    std::function<void (BankDatManager&)> edit;
    std::vector<std::string> sequences;   // what reaches the unit, in order
    // Defaults to empty, which means the edit must post no status.
    juce::String text = {};
};

/** Pane 0: the unit's bank 3 (multi bank 1); pane 1: a bank file of the same kind. */
class UnitRouting : public ManagerFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        line = std::make_unique<LineScope> (GetParam());
    }

    void TearDown() override
    {
        ManagerFixture::TearDown();
        line.reset();
    }

    void openBanks (bool multi)
    {
        // The file uses the same line as the parameter and the single or multi form asked for.
        const auto kind = multi ? (GetParam() ? Kind::mordaMulti : Kind::tarqaMulti)
                                : (GetParam() ? Kind::mordaSingle : Kind::tarqaSingle);
        fileKind = kind;
        // The unit bank is opened first so that it becomes pane 0, and the file becomes pane 1.
        ASSERT_EQ (multi ? manager->openUnitMultiBank (1) : manager->openUnitSingleBank (3), 0);
        file = makeFullBankFile (kind, "file", 10);
        ASSERT_EQ (open (kind, file), 1);
        unitBank = manager->getPaneBank (0);
        fileBank = manager->getPaneBank (1);
        // Drains what opening produced on the link and in the status, so each run compares only
        // the edit's own output.
        link->take();
        status.take();
    }

    void run (const RoutingCase& c)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = bytesOf (file);
        c.edit (*manager);
        // Compares the whole ordered log, so extra or missing records both fail.
        EXPECT_EQ (link->log, c.sequences);
        EXPECT_EQ (status.take(), c.text.isEmpty() ? said() : said (c.text));

        // Instrument edits never write the file themselves.
        EXPECT_EQ (bytesOf (file), bytes);
    }

    // The refusal text for deleting unit patches depends on the line.
    const juce::String deleteText() const
    {
        return GetParam() ? BankEditTexts::deleteMordaUnitPatch : BankEditTexts::deleteTarqaUnitPatch;
    }

    std::unique_ptr<LineScope> line;
    Kind fileKind = Kind::tarqaSingle;
    juce::File file;
    BankDatBase* unitBank = nullptr;
    BankDatBase* fileBank = nullptr;
};

std::string lineName (const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mordatrone" : "Tarqatrone"; }
}

TEST_P (UnitRouting, SingleBankEditsGoToTheUnit)
{
    openBanks (false);

    // Designer, category and colour changes, as well as sort, send nothing and post no status.
    // Insert "after" 4 goes out as insert 5. Refusals follow the same slot rules as file banks and
    // send nothing. Delete is refused with the line's text.
    const RoutingCase cases[] = {
        { "rename", [] (auto& m) { m.renamePatch (0, 5, "Name"); }, { "bank 3 rename 5 Name" } },
        { "designer, category, colour", [] (auto& m) { m.changeDesigner (0, 5, "X"); m.changeCategory (0, 5, "Pad"); m.changeColour (0, { 5 }, 2); }, {} },
        { "insert", [] (auto& m) { m.insertPatches (0, 20, 1, slots ({ { 10, 12 } })); }, { "bank 3 insert 20 [10-12]" } },
        { "insert after", [] (auto& m) { m.insertPatches (0, 4, 2, slots ({ { 10, 12 } })); }, { "bank 3 insert 5 [10-12]" } },
        { "insert refused", [] (auto& m) { m.insertPatches (0, 9, 2, slots ({ { 10, 12 } })); }, {}, BankEditTexts::insertPositionNotAllowed },
        { "swap", [] (auto& m) { m.swapPatches (0, 20, slots ({ { 10, 12 } })); }, { "bank 3 swap 20 [10-12]" } },
        { "swap refused", [] (auto& m) { m.swapPatches (0, 126, slots ({ { 10, 12 } })); }, {}, BankEditTexts::swapRangeExceeded },
        { "copy file to unit", [] (auto& m) { m.copyPatches (0, 10, 1, slots ({ { 3, 5 } }), 1); }, { "write 3 [3-5] to 10 burn" } },
        { "copy unit to file", [] (auto& m) { m.copyPatches (1, 10, 1, slots ({ { 3, 5 } }), 0); }, { "read 3 [3-5] to 10 save" } },
        { "copy refused", [] (auto& m) { m.copyPatches (0, 127, 1, slots ({ { 3, 4 } }), 1); }, {}, BankEditTexts::copyRangeExceeded },
        { "copy to clipboard", [] (auto& m) { m.copyToClipboard (0, slots ({ { 3, 5 } })); }, { "read 3 [3-5] to 0" } },
        { "delete", [] (auto& m) { m.deletePatches (0, slots ({ { 3, 5 } })); }, {}, deleteText() },
        { "sort", [] (auto& m) { m.sortPatches (0, { 1, 0 }); }, {} },
        { "paste of nothing", [] (auto& m) { m.pasteFromClipboard (0, 10, 1); }, {}, BankEditTexts::nothingInClipboard },
    };

    for (auto& c : cases)
    {
        run (c);
        auto objects = link->objects;
        // The copy is padded to at least one entry so objects[0] can be read; only the three copy
        // cases below check it.
        objects.resize (std::max<size_t> (objects.size(), 1));
        const auto name = juce::String (c.name);

        if (name == "copy file to unit")
        {
            // For a copy from file to unit, the pair holds the file's bank and then the unit's
            // bank.
            EXPECT_EQ (objects[0].first, fileBank);
            EXPECT_EQ (objects[0].second, unitBank);
        }
        else if (name == "copy unit to file")
        {
            EXPECT_EQ (objects[0].first, fileBank);
        }
        else if (name == "copy to clipboard")
        {
            EXPECT_EQ (objects[0].first, &manager->getClipboardBank());
        }

        // Cleared after each case, since run compares the whole log.
        link->take();
    }
}

TEST_P (UnitRouting, PasteIntoTheUnitSendsTheClipboardsUsedSlots)
{
    openBanks (false);
    // Entries at slots 0 and 5 make the sent list "[0,5]", the clipboard's used slots, not a
    // range.
    put (manager->getClipboardBank(), 0, 70);
    put (manager->getClipboardBank(), 5, 75);

    run ({ "one slot", [] (auto& m) { m.pasteFromClipboard (0, 10, 1); }, { "write 3 [0,5] to 10 burn" } });
    ASSERT_EQ (link->objects.size(), 1u);
    EXPECT_EQ (link->objects[0].first, &manager->getClipboardBank());
    EXPECT_EQ (link->objects[0].second, unitBank);
    link->take();

    // Four selected slots send a paste record with "fill 4".
    run ({ "filled", [] (auto& m) { m.pasteFromClipboard (0, 10, 4); }, { "paste 3 [0,5] to 10 fill 4 burn" } });
    link->take();
    run ({ "two slots", [] (auto& m) { m.pasteFromClipboard (0, 10, 2); }, {}, BankEditTexts::selectSlotToPaste });
    link->take();
    // Two entries from 127 would need slots 127-128, so the paste is refused and nothing is sent.
    run ({ "beyond 127", [] (auto& m) { m.pasteFromClipboard (0, 127, 1); }, {}, BankEditTexts::pasteRangeExceeded });
}

TEST_P (UnitRouting, CopyWithinTheUnitCovers)
{
    // Both panes show unit banks: bank 3 in pane 0 and bank 4 in pane 1.
    ASSERT_EQ (manager->openUnitSingleBank (3), 0);
    ASSERT_EQ (manager->openUnitSingleBank (4), 1);
    link->take();

    // Copying slots 3-5 from bank 4 to bank 3 at slot 10 sends a single "cover" record and no read
    // or write.
    manager->copyPatches (0, 10, 1, slots ({ { 3, 5 } }), 1);
    EXPECT_EQ (link->log, (std::vector<std::string> { "cover 4 [3-5] to 3:10" }));
    ASSERT_EQ (link->objects.size(), 1u);
    EXPECT_EQ (link->objects[0].first, manager->getPaneBank (0));
    EXPECT_EQ (link->objects[0].second, manager->getPaneBank (1));
}

TEST_P (UnitRouting, CopyFromTheUnitRefreshesThePanesOfTheSourceKind)
{
    openBanks (false);
    RecordingPaneListener listener;
    manager->addListener (&listener);

    manager->copyPatches (1, 10, 1, slots ({ { 3, 5 } }), 0);
    // Listener notices arrive through the message queue, so they are flushed before the check.
    flushMessages();
    // Exactly one notice is expected, and it names pane 0 and the unit bank.
    EXPECT_EQ (listener.notices, (std::vector<PaneNotice> { { false, 0, unitBank } }));
    manager->removeListener (&listener);
}

TEST_P (UnitRouting, MultiBankEditsAskForTheNameListsOnce)
{
    openBanks (true);

    // Only a rename with three names at slot 5 sends a multi rename; two names, or slot 128, send
    // nothing. Insert, the write from the file and each paste below are followed by one "lists 1"
    // request, while rename, swap and reads are not.
    const RoutingCase cases[] = {
        { "rename with parts", [] (auto& m) { m.renameMultiWithParts (0, 5, { "A", "B", "C" }); }, { "rename multi 1 5 A B C" } },
        { "rename with two names", [] (auto& m) { m.renameMultiWithParts (0, 5, { "A", "B" }); }, {} },
        { "rename beyond 127", [] (auto& m) { m.renameMultiWithParts (0, 128, { "A", "B", "C" }); }, {} },
        { "rename", [] (auto& m) { m.renamePatch (0, 5, "X"); }, { "bank 1 rename 5 X" } },
        { "insert", [] (auto& m) { m.insertPatches (0, 20, 1, slots ({ { 10, 12 } })); }, { "bank 1 insert 20 [10-12]", "lists 1" } },
        { "swap", [] (auto& m) { m.swapPatches (0, 20, slots ({ { 10, 12 } })); }, { "bank 1 swap 20 [10-12]" } },
        { "copy file to unit", [] (auto& m) { m.copyPatches (0, 10, 1, slots ({ { 3, 5 } }), 1); }, { "write multi 1 [3-5] to 10 burn", "lists 1" } },
        { "copy unit to file", [] (auto& m) { m.copyPatches (1, 10, 1, slots ({ { 3, 5 } }), 0); }, { "read multi 1 [3-5] to 10 save" } },
        { "copy to clipboard", [] (auto& m) { m.copyToClipboard (0, slots ({ { 3, 5 } })); }, { "read multi 1 [3-5] to 0" } },
        { "delete", [] (auto& m) { m.deletePatches (0, slots ({ { 3, 5 } })); }, {}, deleteText() },
    };

    for (auto& c : cases)
    {
        run (c);
        link->take();
    }

    // Clipboard entries at slots 2 and 4 make the sent list "[2,4]".
    put (manager->getClipboardMultiBank(), 2, 72);
    put (manager->getClipboardMultiBank(), 4, 74);
    run ({ "paste", [] (auto& m) { m.pasteFromClipboard (0, 10, 1); }, { "write multi 1 [2,4] to 10 burn", "lists 1" } });
    ASSERT_FALSE (link->objects.empty());
    EXPECT_EQ (link->objects[0].first, &manager->getClipboardMultiBank());
    EXPECT_EQ (link->objects[0].second, unitBank);
    link->take();
    run ({ "paste filled", [] (auto& m) { m.pasteFromClipboard (0, 10, 3); }, { "paste multi 1 [2,4] to 10 fill 3 burn", "lists 1" } });
}

TEST_P (UnitRouting, MultiCopyWithinTheUnitCoversAndAsksForTheNames)
{
    ASSERT_EQ (manager->openUnitMultiBank (1), 0);
    ASSERT_EQ (manager->openUnitMultiBank (2), 1);
    link->take();

    manager->copyPatches (0, 10, 1, slots ({ { 3, 5 } }), 1);
    // A cover between two unit multi banks is also followed by one "lists 1" request.
    EXPECT_EQ (link->log, (std::vector<std::string> { "cover multi 2 [3-5] to 1:10", "lists 1" }));
}

// Runs each test once per line, named after the line.
INSTANTIATE_TEST_SUITE_P (BothLines, UnitRouting, ::testing::Bool(), lineName);
