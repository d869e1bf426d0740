/*
 * Tests XlsxWorkbook by writing a workbook and reading it back with XlsxContent. addFormat returns
 * an index that later writes use, cells are placed by zero-based row and column, and nothing
 * reaches disk until save, which succeeds once. The failure cases check that a workbook whose
 * target cannot be written is reported as invalid or fails to save, and that it leaves no
 * temporary file behind.
 */
#include "banks/export/XlsxWorkbook.h"
#include "XlsxContent.h"

#include <gtest/gtest.h>

namespace
{
class Xlsx : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("xlsx");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};

TEST_F (Xlsx, WritesCellsFormatsMergesAndWidths)
{
    const auto target = folder.getChildFile ("out.xlsx");
    XlsxWorkbook book (target);
    ASSERT_TRUE (book.isValid());

    const auto title = book.addFormat ({ "Calibri", 10.0, true }, XlsxWorkbook::Align::left);
    const auto number = book.addFormat ({}, XlsxWorkbook::Align::right);
    // The fill colour is given as 0xRRGGBB and reads back as the hex text FF7300 on D3.
    const auto fill = book.addFormat ({}, XlsxWorkbook::Align::left, 0xff7300u);
    ASSERT_TRUE (title >= 0 && number >= 0 && fill >= 0);
    ASSERT_TRUE (book.addSheet ("Bank Info"));
    EXPECT_FALSE (book.addSheet ("Second"));   // one sheet only

    // The arguments are first row, first column, last row and last column, all zero-based, so row
    // 0 with columns 1 to 3 becomes B1:D1.
    EXPECT_TRUE (book.mergeCells (0, 1, 0, 3, "Title", title));
    // Row 2, column 0 is cell A3.
    EXPECT_TRUE (book.writeNumber (2, 0, 1, number));
    EXPECT_TRUE (book.writeText (2, 1, juce::String::fromUTF8 ("Br\xc3\xa4ss & <Pad>"), number));
    EXPECT_TRUE (book.writeText (2, 3, "#5", fill));
    EXPECT_TRUE (book.setColumnWidth (1, 1, 20.0));
    // A negative row is refused.
    EXPECT_FALSE (book.writeText (-1, 0, "x", title));
    EXPECT_FALSE (target.exists());   // nothing before save

    ASSERT_TRUE (book.save());
    // A workbook saves only once, and a second call fails.
    EXPECT_FALSE (book.save());

    const auto content = XlsxContent::read (target);
    ASSERT_TRUE (content.opened);
    EXPECT_EQ (content.sheetNames, juce::StringArray ({ "Bank Info" }));
    EXPECT_EQ (content.mergedRanges, juce::StringArray ({ "B1:D1" }));
    EXPECT_EQ (content.text ("B1"), "Title");
    EXPECT_TRUE (content.cells.at ("B1").bold);
    EXPECT_EQ (content.cells.at ("B1").fontName, "Calibri");
    EXPECT_TRUE (content.cells.at ("A3").isNumber);
    EXPECT_EQ (content.text ("A3"), "1");
    EXPECT_EQ (content.cells.at ("A3").align, "right");
    EXPECT_EQ (content.text ("B3"), juce::String::fromUTF8 ("Br\xc3\xa4ss & <Pad>"));
    EXPECT_EQ (content.cells.at ("D3").fillRgb, "FF7300");
    // The width is checked within 1.0, leaving room for any adjustment the writer makes.
    EXPECT_NEAR (content.columnWidths.at (1), 20.0, 1.0);

    // Only the workbook is left in the folder: no temporary file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (Xlsx, FailedSaveIsReportedAndLeavesNoTemporary)
{
    {
        // The hidden temporary file would go into a folder that is not there.
        XlsxWorkbook book (folder.getChildFile ("missing").getChildFile ("kept.xlsx"));
        // The target's folder is missing, so the workbook is invalid at once and every later call
        // fails.
        EXPECT_FALSE (book.isValid());
        EXPECT_FALSE (book.addSheet ("Bank Info"));
        EXPECT_FALSE (book.save());
    }

    {
        // A folder in the way of the target: the workbook cannot take its place.
        const auto blocked = folder.getChildFile ("blocked.xlsx");
        ASSERT_TRUE (blocked.getChildFile ("inside").create());
        XlsxWorkbook book (blocked);
        EXPECT_FALSE (book.isValid());
        EXPECT_FALSE (book.save());
        // The failed workbook must leave untouched what was already in the way.
        EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());
    }

    {
        // The earlier workbook became read-only while this one was built.
        const auto earlier = folder.getChildFile ("earlier.xlsx");
        ASSERT_TRUE (earlier.replaceWithText ("earlier"));
        XlsxWorkbook book (earlier);
        ASSERT_TRUE (book.addSheet ("Bank Info"));
        // The file is made read-only only after the sheet was added, so the failure shows up at
        // save, and the earlier content must survive it.
        ASSERT_TRUE (earlier.setReadOnly (true));
        EXPECT_FALSE (book.save());
        EXPECT_EQ (earlier.loadFileAsString(), "earlier");
        ASSERT_TRUE (earlier.setReadOnly (false));
        ASSERT_TRUE (earlier.deleteFile());
    }

    // Only files at the top level are counted: the blocked folder remains, but no temporary file
    // may.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 0);
}

TEST_F (Xlsx, UnsavedWorkbookLeavesNothing)
{
    {
        XlsxWorkbook book (folder.getChildFile ("never.xlsx"));
        ASSERT_TRUE (book.addSheet ("Bank Info"));
        // Format -1 is passed and the result is ignored, since only the absence of files matters
        // here.
        book.writeText (0, 0, "x", -1);
    }

    // A workbook destroyed without a save leaves the folder empty.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
} // namespace
