#include "banks/export/XlsxWorkbook.h"

#include "banks/files/AtomicFile.h"

#include <vector>
#include <xlsxwriter.h>

struct XlsxWorkbook::Impl
{
    explicit Impl (const juce::File& target)
        : temporary (target, juce::TemporaryFile::useHiddenFile),
          workbook (juce::File::isAbsolutePath (target.getFullPathName())
                        ? workbook_new (temporary.getFile().getFullPathName().toRawUTF8())
                        : nullptr)
    {
    }

    ~Impl()
    {
        // The library writes only on close; an unsaved workbook goes to the
        // temporary file, which is then removed.
        if (workbook != nullptr)
            workbook_close (workbook);
    }

    lxw_format* format (int index) const
    {
        return juce::isPositiveAndBelow (index, (int) formats.size()) ? formats[(size_t) index] : nullptr;
    }

    bool canWrite (int row, int column) const
    {
        return sheet != nullptr && row >= 0 && column >= 0;
    }

    juce::TemporaryFile temporary;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::vector<lxw_format*> formats;
};

XlsxWorkbook::XlsxWorkbook (const juce::File& target)
    : impl (std::make_unique<Impl> (target))
{
}

XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::isValid() const noexcept
{
    return impl->workbook != nullptr;
}

int XlsxWorkbook::addFormat (const Font& font, Align align, std::optional<juce::uint32> solidFillRgb)
{
    if (! isValid())
        return -1;

    auto* format = workbook_add_format (impl->workbook);

    if (format == nullptr)
        return -1;

    format_set_font_name (format, font.name.toRawUTF8());
    format_set_font_size (format, font.sizePoints);

    if (font.bold)
        format_set_bold (format);

    if (align != Align::general)
        format_set_align (format, align == Align::right ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT);

    if (solidFillRgb.has_value())
    {
        format_set_pattern (format, LXW_PATTERN_SOLID);
        format_set_fg_color (format, (lxw_color_t) (*solidFillRgb & 0xffffffu));
    }

    impl->formats.push_back (format);
    return (int) impl->formats.size() - 1;
}

bool XlsxWorkbook::addSheet (const juce::String& name)
{
    if (! isValid() || impl->sheet != nullptr)
        return false;

    impl->sheet = workbook_add_worksheet (impl->workbook, name.toRawUTF8());
    return impl->sheet != nullptr;
}

bool XlsxWorkbook::writeText (int row, int column, const juce::String& text, int format)
{
    return impl->canWrite (row, column)
        && worksheet_write_string (impl->sheet, (lxw_row_t) row, (lxw_col_t) column,
                                   text.toRawUTF8(), impl->format (format)) == LXW_NO_ERROR;
}

bool XlsxWorkbook::writeNumber (int row, int column, double value, int format)
{
    return impl->canWrite (row, column)
        && worksheet_write_number (impl->sheet, (lxw_row_t) row, (lxw_col_t) column,
                                   value, impl->format (format)) == LXW_NO_ERROR;
}

bool XlsxWorkbook::mergeCells (int firstRow, int firstColumn, int lastRow, int lastColumn,
                               const juce::String& text, int format)
{
    return impl->canWrite (firstRow, firstColumn) && lastRow >= firstRow && lastColumn >= firstColumn
        && worksheet_merge_range (impl->sheet, (lxw_row_t) firstRow, (lxw_col_t) firstColumn,
                                  (lxw_row_t) lastRow, (lxw_col_t) lastColumn,
                                  text.toRawUTF8(), impl->format (format)) == LXW_NO_ERROR;
}

bool XlsxWorkbook::setColumnWidth (int firstColumn, int lastColumn, double width)
{
    return impl->canWrite (0, firstColumn) && lastColumn >= firstColumn
        && worksheet_set_column (impl->sheet, (lxw_col_t) firstColumn, (lxw_col_t) lastColumn,
                                 width, nullptr) == LXW_NO_ERROR;
}

bool XlsxWorkbook::save()
{
    if (! isValid())
        return false;

    const auto result = workbook_close (impl->workbook);
    impl->workbook = nullptr;
    impl->sheet = nullptr;
    impl->formats.clear();

    // The finished workbook replaces the target as every other file of ours
    // does (links followed, permissions kept, read-only files left alone).
    juce::MemoryBlock bytes;

    return result == LXW_NO_ERROR && impl->temporary.getFile().loadFileAsData (bytes)
        && replaceFileAtomically (impl->temporary.getTargetFile(), bytes.getData(), bytes.getSize());
}
