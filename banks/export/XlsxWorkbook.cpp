/*
 * Writes .xlsx workbooks through libxlsxwriter, which is loaded at run time on first use and
 * reached only through a table of function pointers. Each XlsxWorkbook owns an Impl that pairs a
 * library workbook with an AtomicFile, and the library writes into that replacement's temporary
 * file. Formats and the one sheet must be added before cells are written into it. save() closes
 * the workbook, which writes the file, and then commits the replacement over the target. A
 * workbook that is never saved is closed and discarded when it is destroyed.
 */
#include "banks/export/XlsxWorkbook.h"

#include "banks/files/AtomicFile.h"

#include <vector>
#include <xlsxwriter.h>

namespace
{
/** libxlsxwriter, loaded on the first export rather than at every start: it
    brings a cryptography library with it, over a megabyte of memory that
    the program would otherwise hold for an export that may never come. */
struct XlsxLibrary
{
    // Stops at the first function it cannot find, because && short-circuits, so loaded stays false
    // and the later pointers stay nullptr.
    XlsxLibrary()
    {
        if (! library.open (ORVEK_XLSXWRITER_SONAME))
            return;

        // Casts the untyped address from getFunction to the exact pointer type of the member,
        // which is taken from the referenced variable's declared type.
        const auto find = [this] (auto& function, const char* name)
        {
            function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (library.getFunction (name));
            return function != nullptr;
        };

        loaded = find (workbook_new, "workbook_new") && find (workbook_close, "workbook_close")
              && find (workbook_add_format, "workbook_add_format") && find (workbook_add_worksheet, "workbook_add_worksheet")
              && find (format_set_font_name, "format_set_font_name") && find (format_set_font_size, "format_set_font_size")
              && find (format_set_bold, "format_set_bold") && find (format_set_align, "format_set_align")
              && find (format_set_pattern, "format_set_pattern") && find (format_set_fg_color, "format_set_fg_color")
              && find (worksheet_write_string, "worksheet_write_string")
              && find (worksheet_write_number, "worksheet_write_number")
              && find (worksheet_merge_range, "worksheet_merge_range")
              && find (worksheet_set_column, "worksheet_set_column");
    }

    /** The library, or nullptr when it cannot be loaded (every workbook is then invalid). */
    static const XlsxLibrary* get()
    {
        // Built once, on the first call, with the language's thread-safe initialisation of a local
        // static, so a library that fails to load is not tried again while the process lives.
        static const XlsxLibrary instance;
        return instance.loaded ? &instance : nullptr;
    }

    juce::DynamicLibrary library;
    bool loaded = false;

    decltype (&::workbook_new) workbook_new = nullptr;
    decltype (&::workbook_close) workbook_close = nullptr;
    decltype (&::workbook_add_format) workbook_add_format = nullptr;
    decltype (&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype (&::format_set_font_name) format_set_font_name = nullptr;
    decltype (&::format_set_font_size) format_set_font_size = nullptr;
    decltype (&::format_set_bold) format_set_bold = nullptr;
    decltype (&::format_set_align) format_set_align = nullptr;
    decltype (&::format_set_pattern) format_set_pattern = nullptr;
    decltype (&::format_set_fg_color) format_set_fg_color = nullptr;
    decltype (&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype (&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype (&::worksheet_merge_range) worksheet_merge_range = nullptr;
    decltype (&::worksheet_set_column) worksheet_set_column = nullptr;
};
}

// The members are initialised in declaration order, and workbook's initialiser reads both
// replacement and lib, so those two must stay declared before it.
struct XlsxWorkbook::Impl
{
    // The library writes straight into the temporary file of the target's
    // replacement, which only the commit puts in the target's place.
    explicit Impl (const juce::File& target)
        : replacement (target),
          lib (XlsxLibrary::get()),
          workbook (lib != nullptr && replacement.isValid()
                        ? lib->workbook_new (replacement.getTemporaryFile().getFullPathName().toRawUTF8())
                        : nullptr)
    {
    }

    // The members are destroyed after this body runs, so the close finishes writing the temporary
    // file before the uncommitted replacement deletes it.
    ~Impl()
    {
        // The library writes only on close; an unsaved workbook goes to the
        // temporary file, which the uncommitted replacement then removes.
        if (workbook != nullptr)
            lib->workbook_close (workbook);
    }

    // An index out of range, such as the -1 from a failed addFormat, gives nullptr, which the
    // library treats as its default format.
    lxw_format* format (int index) const
    {
        return juce::isPositiveAndBelow (index, (int) formats.size()) ? formats[(size_t) index] : nullptr;
    }

    // Negative indices are refused here, before the casts to the library's unsigned row and column
    // types, where -1 would turn into a huge index.
    bool canWrite (int row, int column) const
    {
        return sheet != nullptr && row >= 0 && column >= 0;
    }

    AtomicFile replacement;
    const XlsxLibrary* lib;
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

    auto* format = impl->lib->workbook_add_format (impl->workbook);

    if (format == nullptr)
        return -1;

    impl->lib->format_set_font_name (format, font.name.toRawUTF8());
    impl->lib->format_set_font_size (format, font.sizePoints);

    if (font.bold)
        impl->lib->format_set_bold (format);

    if (align != Align::general)
        impl->lib->format_set_align (format, align == Align::right ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT);

    if (solidFillRgb.has_value())
    {
        impl->lib->format_set_pattern (format, LXW_PATTERN_SOLID);
        // Keeps only the low 24 bits, so 0xFF336699 becomes 0x336699.
        impl->lib->format_set_fg_color (format, (lxw_color_t) (*solidFillRgb & 0xffffffu));
    }

    impl->formats.push_back (format);
    // Returns the format's position in formats, so the first format gets 0, the second 1, and so
    // on.
    return (int) impl->formats.size() - 1;
}

bool XlsxWorkbook::addSheet (const juce::String& name)
{
    // A second call fails, because canWrite only ever uses the single sheet held in sheet.
    if (! isValid() || impl->sheet != nullptr)
        return false;

    impl->sheet = impl->lib->workbook_add_worksheet (impl->workbook, name.toRawUTF8());
    return impl->sheet != nullptr;
}

bool XlsxWorkbook::writeText (int row, int column, const juce::String& text, int format)
{
    return impl->canWrite (row, column)
        && impl->lib->worksheet_write_string (impl->sheet, (lxw_row_t) row, (lxw_col_t) column,
                                   text.toRawUTF8(), impl->format (format)) == LXW_NO_ERROR;
}

bool XlsxWorkbook::writeNumber (int row, int column, double value, int format)
{
    return impl->canWrite (row, column)
        && impl->lib->worksheet_write_number (impl->sheet, (lxw_row_t) row, (lxw_col_t) column,
                                   value, impl->format (format)) == LXW_NO_ERROR;
}

bool XlsxWorkbook::mergeCells (int firstRow, int firstColumn, int lastRow, int lastColumn,
                               const juce::String& text, int format)
{
    return impl->canWrite (firstRow, firstColumn) && lastRow >= firstRow && lastColumn >= firstColumn
        && impl->lib->worksheet_merge_range (impl->sheet, (lxw_row_t) firstRow, (lxw_col_t) firstColumn,
                                  (lxw_row_t) lastRow, (lxw_col_t) lastColumn,
                                  text.toRawUTF8(), impl->format (format)) == LXW_NO_ERROR;
}

bool XlsxWorkbook::setColumnWidth (int firstColumn, int lastColumn, double width)
{
    // Row 0 only satisfies canWrite's row test, so this checks that a sheet exists and that
    // firstColumn is not negative.
    return impl->canWrite (0, firstColumn) && lastColumn >= firstColumn
        && impl->lib->worksheet_set_column (impl->sheet, (lxw_col_t) firstColumn, (lxw_col_t) lastColumn,
                                 width, nullptr) == LXW_NO_ERROR;
}

bool XlsxWorkbook::save()
{
    if (! isValid())
        return false;

    // Closing both writes the file and frees the workbook. The pointers are cleared so the
    // destructor does not close it again and later calls fail through isValid. The formats are
    // cleared because they belonged to the freed workbook.
    const auto result = impl->lib->workbook_close (impl->workbook);
    impl->workbook = nullptr;
    impl->sheet = nullptr;
    impl->formats.clear();

    // The finished workbook replaces the target as every other file of ours
    // does (links followed, permissions kept, read-only files left alone).
    return result == LXW_NO_ERROR && impl->replacement.commit();
}
