/*
 * Exports bank files to Excel workbooks, one for each bank, named after the bank file and the day.
 * A bank is loaded by its extension into a single or multi bank object. Its 128 slots become rows
 * of name, designer, category and palette colour, and writeBankWorkbook lays those rows out on one
 * sheet under a bold title and a header row. runExcelExportJob writes each file in turn, reports
 * progress after each, and then posts an ExportFileMessage listing the failures.
 * findExistingWorkbooks and getOverwriteQuestionText let the caller ask before workbooks with the
 * same name are overwritten.
 */
#include "banks/export/SpreadsheetExport.h"
#include "banks/model/PatchFields.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/MultiTarqaDat.h"
#include "banks/files/SettingsStore.h"
#include "banks/model/RecordLayout.h"
#include "banks/model/TarqaDat.h"
#include "banks/export/XlsxWorkbook.h"

namespace
{
constexpr int slotsPerBank = 128;
constexpr int paletteSize = 32;

// Only an absolute path to an existing file counts. Other paths are skipped by
// findExistingWorkbooks and make writeBankWorkbook fail.
bool isBankFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

// Extensions are compared case-insensitively. Any other extension gives null, which readExportRows
// turns into no rows.
std::unique_ptr<BankDatBase> loadBankForExport (const juce::String& path)
{
    const auto extension = juce::File (path).getFileExtension();

    if (extension.equalsIgnoreCase (".tarqa") || extension.equalsIgnoreCase (".Mordatrone"))
    {
        auto bank = std::make_unique<TarqaDat>();
        bank->load (path);   // a file that is no bank of this line reads as an empty bank
        return bank;
    }

    if (extension.equalsIgnoreCase (".tarqamulti") || extension.equalsIgnoreCase (".Mordatronemulti"))
    {
        auto bank = std::make_unique<MultiTarqaDat>();
        bank->load (path);
        return bank;
    }

    return nullptr;
}

juce::uint32 paletteRgb (int paletteIndex)
{
    // Only the low 24 bits are kept, so alpha is dropped. The index must be 0..31.
    return (juce::uint32) g_colourPalette[paletteIndex].getHexValue32() & 0xffffffu;
}
} // namespace

juce::String getBankWorkbookName (const juce::String& bankFile, juce::Time date)
{
    // A.tarqa becomes A.tarqa_ followed by the date and .xlsx, keeping the bank's extension in the
    // name. The same bank exported twice on one day gets the same name.
    return juce::File (bankFile).getFileName() + "_" + date.formatted ("%Y%m%d") + ".xlsx";
}

// Only paths that pass isBankFile are checked, so the list matches the files writeBankWorkbook
// would try to write.
juce::StringArray findExistingWorkbooks (const juce::StringArray& bankFiles, const juce::File& folder, juce::Time date)
{
    juce::StringArray existing;

    for (const auto& bankFile : bankFiles)
    {
        if (! isBankFile (bankFile))
            continue;

        const auto workbook = folder.getChildFile (getBankWorkbookName (bankFile, date));

        if (workbook.exists())
            existing.add (workbook.getFullPathName());
    }

    return existing;
}

juce::String getOverwriteQuestionText (const juce::StringArray& existingWorkbooks)
{
    juce::String text ("The following file(s) already exists. Do you want to overwrite it(them)?\r\n");

    for (const auto& path : existingWorkbooks)
        text << path << "\r\n";

    return text;
}

// A known extension always gives 128 rows, empty slots included.
std::vector<ExportRow> readExportRows (const juce::String& bankFile)
{
    const auto bank = loadBankForExport (bankFile);

    if (bank == nullptr)
        return {};

    const auto extension = juce::File (bankFile).getFileExtension();
    // writeBankWorkbook takes the designer column from the current line instead. A file of the
    // other line may therefore bring designers the sheet leaves out, or leave a designer column
    // empty.
    const auto hasDesigners = extension.equalsIgnoreCase (".Mordatrone") || extension.equalsIgnoreCase (".Mordatronemulti");
    std::vector<ExportRow> rows ((size_t) slotsPerBank);

    for (int slot = 0; slot < slotsPerBank; ++slot)
    {
        auto& row = rows[(size_t) slot];
        row.name = bank->getPatchName (slot);
        row.designer = hasDesigners ? bank->getPatchDesigner (slot) : juce::String();
        row.category = PatchFields::textOf (bank->getPatchCategory (slot));

        // Colour numbers come from files: only 1..32 name a palette entry, 0 is no colour.
        const auto colour = (int) (int16_t) bank->getPatchColour (slot);
        row.paletteIndex = (colour >= 1 && colour <= paletteSize) ? colour - 1 : -1;
    }

    return rows;
}

bool writeBankWorkbook (const juce::String& bankFile, const juce::File& folder, juce::Time date)
{
    if (! isBankFile (bankFile))
        return false;

    // The layout follows the current line, not the file's extension.
    const auto hasDesigners = RecordLayout::single (LinePolicy::current().recordSet()).holdsDesigner();
    const auto rows = readExportRows (bankFile);
    const auto name = getBankWorkbookName (bankFile, date);

    XlsxWorkbook book (folder.getChildFile (name));

    if (! book.isValid())
        return false;

    using Align = XlsxWorkbook::Align;
    const XlsxWorkbook::Font boldFont { "Calibri", 10.0, true };
    const XlsxWorkbook::Font regularFont { "Calibri", 10.0, false };

    const auto titleFormat = book.addFormat (boldFont, Align::left);
    const auto headerFormat = book.addFormat (boldFont, Align::left);
    const auto textFormat = book.addFormat (regularFont, Align::left);
    const auto numberFormat = book.addFormat (regularFont, Align::right);
    // One fill format per palette entry, so a row's colour cell uses fillFormats[paletteIndex].
    int fillFormats[paletteSize];

    for (int i = 0; i < paletteSize; ++i)
        fillFormats[i] = book.addFormat (regularFont, Align::general, paletteRgb (i));

    if (! book.addSheet ("Bank Info"))
        return false;

    // A line without designers has its category and colour columns moved left by one.
    const int nameColumn = 1;
    // With designers the columns are name 1, designer 2, category 3, colour 4; without designers
    // they are name 1, category 2, colour 3.
    const int designerColumn = hasDesigners ? 2 : -1;
    const int categoryColumn = hasDesigners ? 3 : 2;
    const int colourColumn = categoryColumn + 1;

    // The title merges cells (0,1) to (0,3) and holds the workbook's file name. Row 1 is the
    // header, and slot rows start at row 2.
    book.mergeCells (0, 1, 0, 3, name, titleFormat);
    book.writeText (1, nameColumn, "Patch Name", headerFormat);
    if (hasDesigners)
        book.writeText (1, designerColumn, "Designer", headerFormat);
    book.writeText (1, categoryColumn, "Category", headerFormat);
    book.writeText (1, colourColumn, "Color", headerFormat);

    book.setColumnWidth (0, 0, 5.0);
    book.setColumnWidth (nameColumn, nameColumn, 20.0);
    if (hasDesigners)
        book.setColumnWidth (designerColumn, designerColumn, 20.0);
    book.setColumnWidth (categoryColumn, categoryColumn, 15.0);
    book.setColumnWidth (colourColumn, colourColumn, 10.0);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto sheetRow = 2 + (int) i;

        // Column 0 numbers slots from 1, so slot 0 sits in sheet row 2 and is numbered 1.
        book.writeNumber (sheetRow, 0, (double) (i + 1), numberFormat);
        book.writeText (sheetRow, nameColumn, row.name, textFormat);
        if (hasDesigners)
            book.writeText (sheetRow, designerColumn, row.designer, textFormat);
        book.writeText (sheetRow, categoryColumn, row.category, textFormat);

        // Only named slots with a palette colour get a colour cell. It reads #1..#32 on that
        // colour's fill.
        if (row.name.isNotEmpty() && row.paletteIndex >= 0)
            book.writeText (sheetRow, colourColumn, "#" + juce::String (row.paletteIndex + 1),
                            fillFormats[row.paletteIndex]);
    }

    return book.save();
}

bool writeBankWorkbook (const juce::String& bankFile)
{
    // Writes into the folder from getLastExcelExportDir, using the current date.
    return writeBankWorkbook (bankFile, juce::File (getLastExcelExportDir()), juce::Time::getCurrentTime());
}

// setProgress is optional. It gets 0 first, then (i + 1) / count after each file, so 1/4, 2/4 and
// so on. A failed file does not stop the others. With no files, only 0 is reported and the posted
// message reads "Export successful!".
void runExcelExportJob (const juce::StringArray& files, juce::MessageListener& owner,
                        const std::function<void (double)>& setProgress)
{
    std::vector<juce::String> failed;

    if (setProgress)
        setProgress (0.0);

    for (int i = 0; i < files.size(); ++i)
    {
        if (! writeBankWorkbook (files[i]))
            failed.push_back (files[i]);

        if (setProgress)
            setProgress ((double) (i + 1) / (double) files.size());
    }

    owner.postMessage (new ExportFileMessage (std::move (failed)));
}
