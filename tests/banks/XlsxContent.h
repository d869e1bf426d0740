/*
 * Parses a saved .xlsx package by reading its XML parts straight out of the zip. read first loads
 * the workbook and first-sheet parts and sets opened only if both parse. Sheet names then come
 * from the workbook, and shared strings and a style table come from their own parts. Each sheet
 * cell is decoded through those into the cells map. has and text look cells up by reference, and
 * text gives an empty string for a cell that was never written.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <map>

/** What a test needs to see of an .xlsx file: the sheet names and, of the
    first sheet, its cells (text, number, fill and font), merged ranges and
    column widths. Read with JUCE's zip reader, not with the library that wrote it. */
struct XlsxContent
{
    struct Cell
    {
        juce::String text;       // shared or inline string, or the number as written
        bool isNumber = false;
        juce::String fillRgb;    // "RRGGBB" of a solid fill, empty without one
        bool bold = false;
        juce::String fontName;
        juce::String align;      // "left", "right" or empty
    };

    // This is true only when both the workbook and the first-sheet parts were found and parsed,
    // and every other field stays empty when it is false.
    bool opened = false;
    juce::StringArray sheetNames;
    std::map<juce::String, Cell> cells;   // by reference, "B2"
    juce::StringArray mergedRanges;       // "B1:D1"
    std::map<int, double> columnWidths;   // by zero-based column

    bool has (const juce::String& ref) const { return cells.count (ref) != 0; }
    juce::String text (const juce::String& ref) const { return has (ref) ? cells.at (ref).text : juce::String(); }

    static XlsxContent read (const juce::File& file)
    {
        XlsxContent content;
        juce::ZipFile zip (file);

        // Returns null when the entry is missing, its stream cannot be opened or its text is not
        // XML, so each caller tests the part before use.
        auto xml = [&zip] (const char* name) -> std::unique_ptr<juce::XmlElement>
        {
            if (auto* entry = zip.getEntry (name))
                if (std::unique_ptr<juce::InputStream> stream { zip.createStreamForEntry (*entry) })
                    return juce::parseXML (stream->readEntireStreamAsString());
            return {};
        };

        auto workbook = xml ("xl/workbook.xml");
        auto sheet = xml ("xl/worksheets/sheet1.xml");
        // A file that is not a zip, or that lacks either part, comes back with opened still false.
        if (workbook == nullptr || sheet == nullptr)
            return content;

        content.opened = true;
        if (auto* sheets = workbook->getChildByName ("sheets"))
            for (auto* s : sheets->getChildIterator())
                content.sheetNames.add (s->getStringAttribute ("name"));

        juce::StringArray sharedStrings;
        // Shared strings are optional. Each si element becomes one entry with the text of all its
        // runs joined, and a cell of type s holds a zero-based index into this list.
        if (auto strings = xml ("xl/sharedStrings.xml"))
            for (auto* si : strings->getChildIterator())
                sharedStrings.add (si->getAllSubText());

        // There is one Style per cellXfs entry, in order, so a cell's s attribute indexes this
        // vector directly.
        struct Style { juce::String fill, fontName, align; bool bold = false; };
        std::vector<Style> styles;
        if (auto stylesXml = xml ("xl/styles.xml"))
        {
            std::vector<std::pair<juce::String, bool>> fonts;   // name, bold
            if (auto* fontList = stylesXml->getChildByName ("fonts"))
                for (auto* font : fontList->getChildIterator())
                    fonts.emplace_back (font->getChildByName ("name") != nullptr
                                            ? font->getChildByName ("name")->getStringAttribute ("val") : juce::String(),
                                        font->getChildByName ("b") != nullptr);

            juce::StringArray fills;
            if (auto* fillList = stylesXml->getChildByName ("fills"))
                for (auto* fill : fillList->getChildIterator())
                {
                    auto* pattern = fill->getChildByName ("patternFill");
                    auto* fg = pattern != nullptr ? pattern->getChildByName ("fgColor") : nullptr;
                    // Only solid pattern fills give a colour. The rgb attribute is ARGB, so
                    // substring(2) drops the alpha pair, turning FFFF7300 into FF7300. Other fills
                    // keep their slot as an empty string so that fill ids stay aligned.
                    fills.add (pattern != nullptr && pattern->getStringAttribute ("patternType") == "solid" && fg != nullptr
                                   ? fg->getStringAttribute ("rgb").substring (2) : juce::String());
                }

            if (auto* xfs = stylesXml->getChildByName ("cellXfs"))
                for (auto* xf : xfs->getChildIterator())
                {
                    Style style;
                    const auto fontId = xf->getIntAttribute ("fontId");
                    // An out-of-range font id leaves the name empty and bold false rather than
                    // indexing past the list.
                    if (juce::isPositiveAndBelow (fontId, (int) fonts.size()))
                        std::tie (style.fontName, style.bold) = fonts[(size_t) fontId];
                    // StringArray's operator[] yields an empty string for an out-of-range index,
                    // so a bad fillId means no fill.
                    style.fill = fills[xf->getIntAttribute ("fillId")];
                    if (auto* alignment = xf->getChildByName ("alignment"))
                        style.align = alignment->getStringAttribute ("horizontal");
                    styles.push_back (style);
                }
        }

        if (auto* data = sheet->getChildByName ("sheetData"))
            for (auto* row : data->getChildIterator())
                for (auto* c : row->getChildIterator())
                {
                    Cell cell;
                    const auto type = c->getStringAttribute ("t");
                    auto* value = c->getChildByName ("v");
                    // Cells of type s look up the shared list by the index in v, and a bad index
                    // gives empty text. Inline strings take all text under the cell. Any other
                    // cell with a value is kept as written and flagged as a number.
                    if (type == "s" && value != nullptr)
                        cell.text = sharedStrings[value->getAllSubText().getIntValue()];
                    else if (type == "inlineStr")
                        cell.text = c->getAllSubText();
                    else if (value != nullptr)
                    {
                        cell.text = value->getAllSubText();
                        cell.isNumber = true;
                    }

                    // A missing s attribute reads as 0, so such a cell takes the first style when
                    // one exists.
                    const auto styleIndex = c->getIntAttribute ("s");
                    if (juce::isPositiveAndBelow (styleIndex, (int) styles.size()))
                    {
                        cell.fillRgb = styles[(size_t) styleIndex].fill;
                        cell.bold = styles[(size_t) styleIndex].bold;
                        cell.fontName = styles[(size_t) styleIndex].fontName;
                        cell.align = styles[(size_t) styleIndex].align;
                    }
                    // Cells are keyed by their r reference, so a repeated reference keeps the last
                    // cell read.
                    content.cells[c->getStringAttribute ("r")] = cell;
                }

        if (auto* merges = sheet->getChildByName ("mergeCells"))
            for (auto* m : merges->getChildIterator())
                content.mergedRanges.add (m->getStringAttribute ("ref"));

        if (auto* cols = sheet->getChildByName ("cols"))
            for (auto* col : cols->getChildIterator())
                for (int i = col->getIntAttribute ("min"); i <= col->getIntAttribute ("max"); ++i)
                    content.columnWidths[i - 1] = col->getDoubleAttribute ("width");

        return content;
    }
};
