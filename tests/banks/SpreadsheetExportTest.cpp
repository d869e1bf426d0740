/*
 * Tests the spreadsheet export of bank files: the workbook name built from a bank's file name and
 * a day, the sheet layout for each line, multi banks, files that are not banks, the list of
 * workbooks an export would overwrite, concurrent exports and saves from two processes, and the
 * background job that posts an ExportFileMessage. The fixture makes a temp folder with "banks" and
 * "sheets" subfolders. writeBank saves a TarqaDat for the selected line, and XlsxContent::read
 * reopens each workbook so cells, merges and column widths can be checked. Every test ends on line
 * false with settings reset.
 */
#include "banks/model/MultiTarqaDat.h"
#include "banks/files/SettingsStore.h"
#include "banks/state/SharedState.h"
#include "banks/export/SpreadsheetExport.h"
#include "banks/model/TarqaDat.h"
#include "XlsxContent.h"
#include "support/LineScope.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A fixed day keeps workbook names predictable; juce::Time counts months from zero, and the last
// argument selects local time.
const juce::Time exportDay (2025, 0, 1, 12, 0, 0, 0, true);

class SpreadsheetExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        selectLine (false);
        // createTempFile gives a name not yet on disk; createDirectory on a child also creates the
        // missing parent.
        folder = juce::File::createTempFile ("export");
        ASSERT_TRUE (folder.getChildFile ("banks").createDirectory());
        ASSERT_TRUE (folder.getChildFile ("sheets").createDirectory());
    }

    void TearDown() override
    {
        selectLine (false);
        resetSettings();
        folder.deleteRecursively();
    }

    // A bank of the current line with three named patches: a coloured one, one
    // without colour and one with a colour number no palette entry has.
    juce::String writeBank (const juce::String& name)
    {
        const auto path = folder.getChildFile ("banks").getChildFile (name).getFullPathName();
        // The line is read from the global flag, so the patch size and setter match the selected
        // line.
        const auto morda = g_isMordaLine.load();
        // The patch bytes are all zero; the slots differ only in the names and colours set below.
        std::vector<uint8_t> patch ((size_t) (morda ? SlotSize::mordaFilePatch : SlotSize::tarqaFilePatch));
        auto bank = std::make_unique<TarqaDat>();

        for (int slot : { 0, 1, 2 })
        {
            if (morda)
                bank->setMordaPatchData (slot, patch.data(), (int) patch.size());
            else
                bank->setTarqaPatchData (slot, patch.data(), (int) patch.size());
        }

        bank->setPatchName (0, "Glass Pad");
        bank->setPatchCategory (0, "Pad");
        bank->setPatchDesigner (0, "Someone");
        bank->setPatchColour ({ 0 }, 5);
        bank->setPatchName (1, "Plain");
        bank->setPatchColour ({ 1 }, 0);
        bank->setPatchName (2, "Odd");
        bank->setPatchColour ({ 2 }, 40);
        EXPECT_TRUE (bank->saveToFile (path));
        return path;
    }

    juce::File sheets() const { return folder.getChildFile ("sheets"); }

    juce::File folder;
};

TEST_F (SpreadsheetExport, WorkbookNameCarriesTheBankNameAndTheDay)
{
    // The name is the bank's whole file name, extension kept, then an underscore, the day as
    // digits and ".xlsx".
    EXPECT_EQ (getBankWorkbookName ("/x/demo.tarqa", exportDay), "demo.tarqa_20250101.xlsx");
    EXPECT_EQ (getBankWorkbookName ("/x/My Bank.Mordatronemulti", exportDay), "My Bank.Mordatronemulti_20250101.xlsx");
}

// headers lists the line's column titles from B on; category and designer are the values expected
// in row 3.
struct LayoutCase
{
    bool morda;
    const char* bankName;
    std::vector<const char*> headers;   // from column B on
    const char* category;
    const char* designer;
};

class ExportLayout : public SpreadsheetExport, public ::testing::WithParamInterface<LayoutCase> {};

// Row 1 holds the bold workbook name merged over B1:D1, row 2 the bold headers, and rows 3 to 130
// slots 1 to 128, with the slot number as a number cell in column A.
TEST_P (ExportLayout, SheetHoldsTitleHeadersAndOneRowPerSlot)
{
    const auto& c = GetParam();
    selectLine (c.morda);
    const auto bank = writeBank (c.bankName);

    ASSERT_TRUE (writeBankWorkbook (bank, sheets(), exportDay));
    const auto workbook = sheets().getChildFile (juce::String (c.bankName) + "_20250101.xlsx");
    const auto content = XlsxContent::read (workbook);
    ASSERT_TRUE (content.opened);

    EXPECT_EQ (content.sheetNames, juce::StringArray ({ "Bank Info" }));
    EXPECT_EQ (content.mergedRanges, juce::StringArray ({ "B1:D1" }));
    EXPECT_EQ (content.text ("B1"), workbook.getFileName());
    EXPECT_TRUE (content.cells.at ("B1").bold);

    const juce::StringArray columns { "B", "C", "D", "E" };
    for (size_t i = 0; i < c.headers.size(); ++i)
    {
        EXPECT_EQ (content.text (columns[(int) i] + "2"), c.headers[i]);
        EXPECT_TRUE (content.cells.at (columns[(int) i] + "2").bold);
    }
    // The column just after the last header stays empty.
    EXPECT_FALSE (content.has (columns[(int) c.headers.size()] + "2"));

    // 128 numbered rows, numbers as number cells.
    for (int slot = 0; slot < 128; ++slot)
    {
        const auto ref = "A" + juce::String (slot + 3);
        ASSERT_TRUE (content.has (ref)) << ref;
        EXPECT_TRUE (content.cells.at (ref).isNumber);
        EXPECT_EQ (content.text (ref), juce::String (slot + 1));
    }
    EXPECT_FALSE (content.has ("A131"));

    // Colour is the last header column and category the one before it: C and D on one line, D and
    // E on the other, where C holds the designer.
    const auto colourColumn = columns[(int) c.headers.size() - 1];
    const auto categoryColumn = columns[(int) c.headers.size() - 2];
    EXPECT_EQ (content.text ("B3"), "Glass Pad");
    EXPECT_EQ (content.text (categoryColumn + "3"), c.category);
    EXPECT_EQ (content.text (colourColumn + "3"), "#5");
    EXPECT_EQ (content.cells.at (colourColumn + "3").fillRgb, "FF7300");   // palette entry 4
    if (c.morda)
    {
        EXPECT_EQ (content.text ("C3"), c.designer);
    }

    // Named patches without a palette colour get no colour cell, nor do empty slots.
    EXPECT_EQ (content.text ("B4"), "Plain");
    // Colour 0 and colour 40 get no colour cell, and neither does the empty slot in row 6.
    EXPECT_FALSE (content.has (colourColumn + "4"));
    EXPECT_EQ (content.text ("B5"), "Odd");
    EXPECT_FALSE (content.has (colourColumn + "5"));
    EXPECT_FALSE (content.has (colourColumn + "6"));
    EXPECT_EQ (content.text ("B6"), "");

    // Widths are indexed from column A: about 5 for numbers, 20 for names, 15 for category and 10
    // for colour.
    EXPECT_NEAR (content.columnWidths.at (0), 5.0, 1.0);
    EXPECT_NEAR (content.columnWidths.at (1), 20.0, 1.0);
    EXPECT_NEAR (content.columnWidths.at ((int) c.headers.size() - 1), 15.0, 1.0);
    EXPECT_NEAR (content.columnWidths.at ((int) c.headers.size()), 10.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Lines, ExportLayout, ::testing::Values (
    LayoutCase { false, "demo.tarqa", { "Patch Name", "Category", "Color" }, "Pad", "" },
    LayoutCase { true, "demo.Mordatrone", { "Patch Name", "Designer", "Category", "Color" }, "Pad", "Someone" }),
    [] (const auto& info) { return std::string (info.param.morda ? "Mordatrone" : "Tarqatrone"); });

TEST_F (SpreadsheetExport, MultiBanksExportTheirMultiNames)
{
    const auto path = folder.getChildFile ("banks").getChildFile ("m.tarqamulti");
    auto bank = std::make_unique<MultiTarqaDat>();
    std::vector<uint8_t> record ((size_t) SlotSize::tarqaMulti);
    bank->setTarqaMultiData (7, record.data(), (int) record.size());
    bank->setPatchName (7, "Split");
    ASSERT_TRUE (bank->saveToFile (path.getFullPathName()));

    ASSERT_TRUE (writeBankWorkbook (path.getFullPathName(), sheets(), exportDay));
    const auto content = XlsxContent::read (sheets().getChildFile ("m.tarqamulti_20250101.xlsx"));
    // The record in slot 7 appears in row 10 (slot plus 3), and all 128 rows are written.
    EXPECT_EQ (content.text ("B10"), "Split");
    EXPECT_TRUE (content.has ("A130"));
}

TEST_F (SpreadsheetExport, FilesThatAreNoBanks)
{
    // Not a bank of any kind: a workbook with its title and headers only.
    const auto other = folder.getChildFile ("banks").getChildFile ("notes.txt");
    ASSERT_TRUE (other.replaceWithText ("hello"));
    ASSERT_TRUE (writeBankWorkbook (other.getFullPathName(), sheets(), exportDay));
    const auto content = XlsxContent::read (sheets().getChildFile ("notes.txt_20250101.xlsx"));
    // A file that is not a bank gets only its title and headers, and row 3 stays empty.
    EXPECT_EQ (content.text ("B2"), "Patch Name");
    EXPECT_FALSE (content.has ("A3"));

    // A damaged bank file still gives its 128 rows.
    const auto damaged = folder.getChildFile ("banks").getChildFile ("damaged.tarqa");
    ASSERT_TRUE (damaged.replaceWithText ("PK not really"));
    ASSERT_TRUE (writeBankWorkbook (damaged.getFullPathName(), sheets(), exportDay));
    EXPECT_TRUE (XlsxContent::read (sheets().getChildFile ("damaged.tarqa_20250101.xlsx")).has ("A130"));

    // A missing file, a folder and an empty path each make the export return false.
    EXPECT_FALSE (writeBankWorkbook (folder.getChildFile ("banks/gone.tarqa").getFullPathName(), sheets(), exportDay));
    EXPECT_FALSE (writeBankWorkbook (folder.getChildFile ("banks").getFullPathName(), sheets(), exportDay));
    EXPECT_FALSE (writeBankWorkbook ("", sheets(), exportDay));
}

TEST_F (SpreadsheetExport, OverwriteQuestionListsExistingWorkbooksOnly)
{
    const auto a = writeBank ("a.tarqa"), b = writeBank ("b.tarqa"), c = writeBank ("c.tarqa");
    ASSERT_TRUE (sheets().getChildFile ("a.tarqa_20250101.xlsx").replaceWithText ("old"));
    ASSERT_TRUE (sheets().getChildFile ("c.tarqa_20250101.xlsx").replaceWithText ("old"));
    ASSERT_TRUE (sheets().getChildFile ("gone.tarqa_20250101.xlsx").replaceWithText ("old"));
    const auto gone = folder.getChildFile ("banks/gone.tarqa").getFullPathName();   // chosen, then deleted

    // Only banks whose workbook already exists are listed, in input order. gone.tarqa has a
    // workbook but no bank file, so it is left out, and b has no workbook.
    const auto existing = findExistingWorkbooks ({ a, b, gone, c }, sheets(), exportDay);
    juce::StringArray expected;
    expected.add (sheets().getChildFile ("a.tarqa_20250101.xlsx").getFullPathName());
    expected.add (sheets().getChildFile ("c.tarqa_20250101.xlsx").getFullPathName());
    EXPECT_EQ (existing, expected);
    EXPECT_EQ (getOverwriteQuestionText (existing),
               "The following file(s) already exists. Do you want to overwrite it(them)?\r\n"
                   + existing[0] + "\r\n" + existing[1] + "\r\n");
}

TEST_F (SpreadsheetExport, TwoProgramsExportingOneWorkbookAndSavingBanksBesideItAllSucceed)
{
    // Every save clears the temporary files that interrupted saves left in
    // the folder; another program's export or save in progress is never one
    // of them.
    const auto bankFile = sheets().getChildFile ("shared.tarqa");
    const auto bankPath = bankFile.getFullPathName();
    const auto workbook = sheets().getChildFile ("shared.tarqa_20250101.xlsx");
    // writeBank saves under "banks"; the move puts the bank file beside its workbook.
    ASSERT_TRUE (juce::File (writeBank ("shared.tarqa")).moveFileTo (bankFile));

    TarqaDat bank;
    ASSERT_EQ (bank.load (bankPath), 0);
    ASSERT_TRUE (writeBankWorkbook (bankPath, sheets(), exportDay));   // the library is loaded before the fork

    constexpr int rounds = 40;
    const auto runRounds = [&]
    {
        int failed = 0;

        for (int i = 0; i < rounds; ++i)
        {
            // Each round exports the shared workbook and saves the shared bank, counting failures
            // rather than stopping.
            failed += writeBankWorkbook (bankPath, sheets(), exportDay) ? 0 : 1;
            failed += bank.saveToFile (bankPath) ? 0 : 1;
        }

        return failed;
    };

    const auto other = ::fork();
    ASSERT_GE (other, 0);

    if (other == 0)
        ::_exit (juce::jmin (runRounds(), 255));

    const auto failedHere = runRounds();
    int status = 0;
    ASSERT_EQ (::waitpid (other, &status, 0), other);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "exports and saves that failed in the other program";
    EXPECT_EQ (failedHere, 0);

    juce::StringArray names;
    for (const auto& file : sheets().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    // After both processes finish, exactly the bank and the workbook must remain.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "shared.tarqa", "shared.tarqa_20250101.xlsx" })) << "no temporary file is left";

    const auto content = XlsxContent::read (workbook);
    EXPECT_TRUE (content.opened);
    // The last writer's workbook still opens and holds the bank's first name.
    EXPECT_EQ (content.text ("B3"), "Glass Pad");
    EXPECT_TRUE (content.has ("A130"));
}

// Keeps the last ExportFileMessage it is given. received counts such messages, so a test can check
// that one was posted.
struct ResultCatcher : juce::MessageListener
{
    void handleMessage (const juce::Message& message) override
    {
        if (auto* result = dynamic_cast<const ExportFileMessage*> (&message))
        {
            failed = result->failedFiles;
            text = result->getResultText();
            ++received;
        }
    }

    std::vector<juce::String> failed;
    juce::String text;
    int received = 0;
};

TEST_F (SpreadsheetExport, JobWritesEveryBankAndPostsTheFailures)
{
    const auto good = writeBank ("good.tarqa");
    const auto gone = folder.getChildFile ("banks/gone.tarqa").getFullPathName();
    const auto alsoGood = writeBank ("also.tarqa");
    setLastExcelExportDir (sheets().getFullPathName());

    ResultCatcher owner;
    std::vector<double> progress;
    // The export folder comes from setLastExcelExportDir. Progress is reported before the first
    // bank and after each one: 0, 1/3, 2/3 and 1 for three banks.
    runExcelExportJob ({ good, gone, alsoGood }, owner, [&progress] (double p) { progress.push_back (p); });
    pumpMessages();   // the job posts its result

    ASSERT_EQ (owner.received, 1);
    EXPECT_EQ (owner.failed, std::vector<juce::String> { gone });
    // The failure text lists each failed path on its own line after the heading, each followed by
    // CRLF.
    EXPECT_EQ (owner.text, "Failed to export\r\n" + gone + "\r\n");
    EXPECT_EQ (progress, (std::vector<double> { 0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0 }));

    // The job names workbooks by the current day, not by exportDay.
    const auto today = juce::Time::getCurrentTime();
    EXPECT_TRUE (sheets().getChildFile (getBankWorkbookName (good, today)).existsAsFile());
    EXPECT_TRUE (sheets().getChildFile (getBankWorkbookName (alsoGood, today)).existsAsFile());

    // A null progress callback is accepted; with no failures the text is the success message.
    runExcelExportJob ({ good }, owner, nullptr);
    pumpMessages();   // the job posts its result
    EXPECT_EQ (owner.text, "Export successful!");
}
} // namespace
