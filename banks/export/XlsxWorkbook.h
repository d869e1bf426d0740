#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <optional>

/** A thin .xlsx workbook with only what the bank export needs: formats (a font,
    an alignment, an optional solid fill), one sheet, text and number cells,
    merged cells and column widths. Built on libxlsxwriter; nothing of it leaks
    out of this class. The target is replaced as an AtomicFile: the workbook
    is written on save() into the replacement's hidden temporary file, which
    then takes the target's place, so a failed save leaves an earlier file at
    the target as it was. One object per workbook, used from one thread at a
    time. */
class XlsxWorkbook
{
public:
    struct Font
    {
        juce::String name = "Calibri";
        double sizePoints = 10.0;
        bool bold = false;
    };

    enum class Align { general, left, right };   // general: the spreadsheet's own default

    /** Starts a workbook that save() writes to target. It is not valid when
        target cannot be replaced (a folder, a read-only file, no folder). */
    explicit XlsxWorkbook (const juce::File& target);

    /** Discards the workbook when it was not saved. */
    ~XlsxWorkbook();

    /** False when the workbook could not be started; every other call then fails. */
    bool isValid() const noexcept;

    /** A new cell format; solidFillRgb is 0xRRGGBB. Returns its number, -1 on failure. */
    int addFormat (const Font& font, Align align, std::optional<juce::uint32> solidFillRgb = std::nullopt);

    /** Adds the one sheet that the cell calls write to; false when it cannot be added. */
    bool addSheet (const juce::String& name);

    bool writeText (int row, int column, const juce::String& text, int format);
    bool writeNumber (int row, int column, double value, int format);
    bool mergeCells (int firstRow, int firstColumn, int lastRow, int lastColumn, const juce::String& text, int format);

    /** Width in the spreadsheet's character units. */
    bool setColumnWidth (int firstColumn, int lastColumn, double width);

    /** Writes the workbook to the target; true when it is there complete. Once only. */
    bool save();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (XlsxWorkbook)
};
