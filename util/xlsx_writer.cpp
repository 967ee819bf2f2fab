// The .xlsx writer: the package's parts in a fixed order, the fixed style sheet, one
// worksheet part per sheet, all stored in a ZIP archive written byte by byte. Band and
// heading rows (styles 1 to 4) are padded to the sheet's widest row so that a band spans
// the whole table.
#include "util/xlsx_writer.h"

#include "util/file_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace {

// Each XML part starts from this string, because an XML declaration is only allowed as the very
// first bytes of a document.
const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Used in two ways: as the namespace behind the r: prefix in the workbook part, and as the stem of
// relationship types, completed with "/officeDocument", "/worksheet" or "/styles".
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kPkgRels = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kTypes = "http://schemas.openxmlformats.org/package/2006/content-types";

// Entry n is the CRC-32 of the single byte n before the inversions, computed low bit first with
// the reflected polynomial. For n = 128 seven plain shifts bring the 1 down to bit 0 and the
// eighth step yields 0xEDB88320.
const std::array<uint32_t, 256>& crc_table()
{
    // Built once, thread-safe by the rules of function-local statics.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// ZIP numbers are little-endian: 0x0021 goes out as 21 00. Bits above the low 16 are dropped
// silently, so zip_store checks the entry count and name lengths before it writes them here.
void put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

[[noreturn]] void too_large() { throw std::runtime_error("The file is too large for one workbook"); }

// Everything in this part is addressed by position: a cell's style number is an index into xfs,
// and an xfs row holds indexes into the fonts, fills and borders. New items belong at the end of
// their list, with the count attribute raised; inserting one would restyle existing cells.
std::string styles_part()
{
    std::string s = kDecl;
    s += "<styleSheet xmlns=\"";
    s += kMain;
    // Ids below 164 are reserved for built-in formats, so a custom code starts here. Ids 1 and 2,
    // used further down, are the built-in "0" and "0.00" and need no declaration.
    s += "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>";
    s += "<fonts count=\"6\">"
         "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><color rgb=\"FFFFFFFF\"/><name val=\"Times New Roman\"/><family val=\"1\"/></font>"
         "<font><sz val=\"11\"/><name val=\"Times New Roman\"/><family val=\"1\"/></font>"
         "<font><b/><sz val=\"14\"/><color rgb=\"FFFFFFFF\"/><name val=\"Times New Roman\"/><family val=\"1\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Times New Roman\"/><family val=\"1\"/></font>"
         "</fonts>";
    auto solid = [](const char* rgb) {
        return std::string("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"") + rgb +
               "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
    };
    // Excel reserves the first two fills for "none" and "gray125" whatever is written there, so
    // the coloured fills start at index 2.
    s += "<fills count=\"5\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill>";
    s += solid("FF0070C0") + solid("FFF8CBAD") + solid("FFDDEBF7") + "</fills>";
    // The argument is a whole attribute, not just a value, since one border uses an indexed colour
    // and the other an rgb one. The schema fixes the order of the sides, with diagonal last.
    auto thin = [](const std::string& colour) {
        std::string b = "<border>";
        for (const char* side : {"left", "right", "top", "bottom"})
            b += std::string("<") + side + " style=\"thin\"><color " + colour + "/></" + side + ">";
        return b + "<diagonal/></border>";
    };
    s += "<borders count=\"3\"><border><left/><right/><top/><bottom/><diagonal/></border>";
    s += thin("indexed=\"64\"") + thin("rgb=\"FFD9D9D9\"") + "</borders>";
    s += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";

    // A zero in any number means the default entry, and the matching apply... attribute is then
    // left out.
    struct Xf {
        int fmt, font, fill, border;
        const char* align; // the alignment element, or null
    };
    const char* left = "<alignment horizontal=\"left\" vertical=\"center\"/>";
    const char* centre = "<alignment horizontal=\"center\" vertical=\"center\"/>";
    const char* centre_wrap = "<alignment horizontal=\"center\" vertical=\"center\" wrapText=\"1\"/>";
    // The row's position is the style number. Style 3, for example, reads as number format 164
    // (#,##0.00), font 5 (bold Times New Roman 11), fill 4 (DDEBF7), border 1 (thin, indexed
    // colour), centred. sheet_part and automatic_widths test these numbers literally, so the order
    // here and the tests there must change together.
    const Xf xfs[] = {
        {0, 0, 0, 0, nullptr},   {0, 1, 2, 1, left},    {0, 1, 2, 1, centre_wrap},
        {164, 5, 4, 1, centre},  {0, 2, 3, 1, centre_wrap}, {0, 0, 0, 2, nullptr},
        {2, 0, 0, 2, nullptr},   {0, 3, 2, 0, left},    {0, 2, 0, 0, "<alignment vertical=\"top\" wrapText=\"1\"/>"},
        {0, 4, 0, 0, nullptr},   {1, 5, 4, 1, centre},
    };
    // The count is a literal and must equal the number of rows in xfs.
    s += "<cellXfs count=\"11\">";
    for (const Xf& x : xfs) {
        s += "<xf numFmtId=\"" + std::to_string(x.fmt) + "\" fontId=\"" + std::to_string(x.font) + "\" fillId=\"" +
             std::to_string(x.fill) + "\" borderId=\"" + std::to_string(x.border) + "\" xfId=\"0\"";
        if (x.fmt) s += " applyNumberFormat=\"1\"";
        if (x.font) s += " applyFont=\"1\"";
        if (x.fill) s += " applyFill=\"1\"";
        if (x.border) s += " applyBorder=\"1\"";
        if (x.align) s += std::string(" applyAlignment=\"1\">") + x.align + "</xf>";
        else s += "/>";
    }
    s += "</cellXfs></styleSheet>";
    return s;
}

// Gives -1 for a row without a style, whether row_styles is shorter than the rows or holds a
// negative entry. Style 0 is a real answer, not a missing one.
int32_t row_style_of(const XlSheet& sh, size_t r)
{
    if (r < sh.row_styles.size() && sh.row_styles[r] >= 0) return sh.row_styles[r];
    return -1;
}

// The widest cell decides each column, between 10 and 48. A 20-byte text asks for 20 + 3 = 23, or
// 20 * 0.6 + 3 = 15 in a wrapped heading row. Length is counted in bytes, so a two-byte UTF-8
// letter counts twice. A sheet without cells gives an empty list.
std::vector<double> automatic_widths(const XlSheet& sh)
{
    size_t columns = 0;
    for (const auto& row : sh.rows) columns = std::max(columns, row.size());
    std::vector<double> widths(columns, 10.0);
    for (size_t r = 0; r < sh.rows.size(); ++r) {
        const int32_t style = row_style_of(sh, r);
        // Title bands and notes never widen a column; wrapped heads widen it less.
        if (style == 1 || style == 7 || style == 8) continue;
        const double factor = (style == 2 || style == 4) ? 0.6 : 1.0;
        for (size_t c = 0; c < sh.rows[r].size(); ++c)
            widths[c] = std::max(widths[c], std::min(double(sh.rows[r][c].text.size()) * factor + 3.0, 48.0));
    }
    return widths;
}

// The schema fixes the order of the children: sheetViews, then cols, then sheetData.
std::string sheet_part(const XlSheet& sh)
{
    std::string s = kDecl;
    s += "<worksheet xmlns=\"";
    s += kMain;
    s += "\">";
    // The pane's top left cell is the first row that scrolls: one frozen row gives ySplit 1 and
    // A2.
    if (sh.frozen_rows != 0)
        s += "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"" + std::to_string(sh.frozen_rows) +
             "\" topLeftCell=\"A" + std::to_string(uint64_t(sh.frozen_rows) + 1) +
             "\" activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>";
    // Given widths replace the automatic ones entirely; columns past the end of a shorter list get
    // no width of their own.
    const std::vector<double> widths = sh.col_widths.empty() ? automatic_widths(sh) : sh.col_widths;
    // A cols element must hold at least one col, so a sheet without widths gets one entry covering
    // 20 columns.
    if (widths.empty()) {
        s += "<cols><col min=\"1\" max=\"20\" width=\"20\" customWidth=\"1\"/></cols>";
    } else {
        s += "<cols>";
        char buf[128];
        for (size_t i = 0; i < widths.size(); ++i) {
            std::snprintf(buf, sizeof buf, "<col min=\"%zu\" max=\"%zu\" width=\"%.1f\" customWidth=\"1\"/>", i + 1,
                          i + 1, widths[i]);
            s += buf;
        }
        s += "</cols>";
    }

    size_t widest = 0;
    for (const auto& row : sh.rows) widest = std::max(widest, row.size());
    // Stands in for the cells a band row lacks. It lives outside the loops because cell below is a
    // reference to it.
    const XlCell blank;
    s += "<sheetData>";
    for (size_t r = 0; r < sh.rows.size(); ++r) {
        const auto& row = sh.rows[r];
        const std::string number = std::to_string(r + 1);
        s += "<row r=\"" + number + "\"";
        // Heights are keyed by the zero-based row and cut to whole points: 30.7 is written as 30.
        if (auto h = sh.row_heights.find(int32_t(r)); h != sh.row_heights.end())
            s += " ht=\"" + std::to_string(static_cast<long long>(h->second)) + "\" customHeight=\"1\"";
        s += ">";
        const int32_t row_style = row_style_of(sh, r);
        const bool band = row_style >= 1 && row_style <= 4;
        // A title row of one cell with style 1 in a six-column sheet is written as A1 with its
        // text and B1 to F1 as empty styled cells.
        const size_t count = band ? std::max(row.size(), widest) : row.size();
        const bool bold = std::find(sh.bold_rows.begin(), sh.bold_rows.end(), int32_t(r)) != sh.bold_rows.end();
        for (size_t c = 0; c < count; ++c) {
            const XlCell& cell = c < row.size() ? row[c] : blank;
            // The first match wins: the cell's own style, the row's style, bold, then the default.
            // A bold row that also has a row style, even 0, therefore keeps the row style. The
            // default is plain in a sheet without row_styles, otherwise the bordered style 5, or 6
            // for numbers.
            int32_t style;
            if (cell.style >= 0) style = cell.style;
            else if (row_style >= 0) style = row_style;
            else if (bold) style = 9;
            else if (sh.row_styles.empty()) style = 0;
            else style = cell.numeric ? 6 : 5;
            // Skipping a cell does not shift its neighbours, because each written cell carries its
            // own reference.
            if (cell.text.empty() && style == 0) continue;
            const std::string ref = xlsx_column_name(c + 1) + number;
            const std::string style_attr = style != 0 ? " s=\"" + std::to_string(style) + "\"" : "";
            // Testing for empty text first keeps an empty numeric cell from producing an empty v
            // element. Numeric text is written unescaped, so it must already be a number in the
            // form XML uses, with a decimal point. Other text goes inline, which spares the
            // package a shared strings part.
            if (cell.text.empty()) s += "<c r=\"" + ref + "\"" + style_attr + "/>";
            else if (cell.numeric) s += "<c r=\"" + ref + "\"" + style_attr + "><v>" + cell.text + "</v></c>";
            else s += "<c r=\"" + ref + "\" t=\"inlineStr\"" + style_attr + "><is><t>" + xml_escape(cell.text) + "</t></is></c>";
        }
        s += "</row>";
    }
    s += "</sheetData></worksheet>";
    return s;
}

}

// Columns count from 1, and 0 gives an empty name. The letters have no zero digit, hence the n - 1
// in each step: 28 gives B (27 % 26 = 1), then n = 27 / 26 = 1 gives A, so "AB"; 26 gives Z and
// stops.
std::string xlsx_column_name(size_t column)
{
    std::string letters;
    for (size_t n = column; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

// Standard ZIP CRC-32, inverted at the start and the end; "123456789" gives 0xCBF43926. The early
// return for empty input matches what the full path would compute.
uint32_t zip_crc32(std::string_view bytes)
{
    if (bytes.empty()) return 0;
    const auto& table = crc_table();
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// One pass builds the local records in out and the central directory in dir, which is appended at
// the end. Entry names are written as given, with no test for duplicates. Every size check comes
// before the first byte is built, and a failed one throws.
std::string zip_store(const std::vector<ZipEntry>& entries, uint64_t limit)
{
    // A caller can lower the limit but not raise it. The casts of sizes and offsets to 32 bits
    // below depend on this cap staying under 4 GB.
    limit = std::min(limit, zip_max_bytes);
    // The end record stores the entry count in 16 bits.
    if (entries.size() > 0xFFFF) too_large();
    // The whole archive's size first, so nothing is built that cannot be written.
    uint64_t total = 22;
    // 22 bytes for the end record, then per entry a 30-byte local header and a 46-byte directory
    // header, each followed by the name, plus the data. One 10-byte entry named "a.txt" makes 22 +
    // 76 + 10 + 10 = 118.
    for (const ZipEntry& e : entries) total += 30 + 46 + 2 * uint64_t(e.name.size()) + e.bytes.size();
    if (total > limit) too_large();
    for (const ZipEntry& e : entries)
        if (e.name.size() > 0xFFFF) too_large();

    std::string out, dir;
    out.reserve(size_t(total));
    for (const ZipEntry& e : entries) {
        // Taken before the header is appended, since the directory must point at the start of the
        // local header and not at the data.
        const uint32_t offset = uint32_t(out.size());
        const uint32_t crc = zip_crc32(e.bytes);
        const uint32_t size = uint32_t(e.bytes.size());
        const uint32_t name_len = uint32_t(e.name.size());
        out += "PK\x03\x04";
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        // The packed DOS date for the first day of the first month of its epoch year. A fixed time
        // and date make equal input give equal bytes.
        put16(out, 0x0021);
        put32(out, crc);
        // Compressed and uncompressed size are the same, because method 0 stores the data as it
        // is.
        put32(out, size);
        put32(out, size);
        put16(out, name_len);
        put16(out, 0);
        out += e.name;
        out += e.bytes;

        // The directory repeats the local header's version, date, checksum, sizes and name length,
        // and the two must agree. The zeros after the name length stand for the extra field,
        // comment, disk number and the two attribute fields.
        dir += "PK\x01\x02";
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0x0021);
        put32(dir, crc);
        put32(dir, size);
        put32(dir, size);
        put16(dir, name_len);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, offset);
        dir += e.name;
    }
    // Must be read before dir is appended, while out still ends where the directory will begin.
    const uint32_t dir_offset = uint32_t(out.size());
    out += dir;
    out += "PK\x05\x06";
    put16(out, 0);
    put16(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are equal in a
    // single-disk archive.
    put16(out, uint32_t(entries.size()));
    put16(out, uint32_t(entries.size()));
    put32(out, uint32_t(dir.size()));
    put32(out, dir_offset);
    put16(out, 0);
    return out;
}

// A reader goes from _rels/.rels to the workbook, from there by rId to each sheet. Sheet n must
// thus carry the same number in the content types, the workbook, its relationships and the part
// name. Sheet names are only escaped here; keeping them unique and within Excel's 31 characters is
// up to the caller.
std::string xlsx_package(const std::vector<XlSheet>& sheets)
{
    std::vector<ZipEntry> parts;
    std::string types = kDecl;
    types += "<Types xmlns=\"";
    types += kTypes;
    types += "\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    for (size_t n = 1; n <= sheets.size(); ++n)
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(n) +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += "</Types>";
    parts.push_back({"[Content_Types].xml", std::move(types)});

    std::string rels = kDecl;
    rels += "<Relationships xmlns=\"";
    rels += kPkgRels;
    rels += "\"><Relationship Id=\"rId1\" Type=\"";
    rels += kRelNs;
    rels += "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    parts.push_back({"_rels/.rels", std::move(rels)});

    std::string book = kDecl;
    book += "<workbook xmlns=\"";
    book += kMain;
    book += "\" xmlns:r=\"";
    book += kRelNs;
    book += "\"><sheets>";
    for (size_t n = 1; n <= sheets.size(); ++n)
        book += "<sheet name=\"" + xml_escape(sheets[n - 1].name) + "\" sheetId=\"" + std::to_string(n) +
                "\" r:id=\"rId" + std::to_string(n) + "\"/>";
    book += "</sheets></workbook>";
    parts.push_back({"xl/workbook.xml", std::move(book)});

    std::string book_rels = kDecl;
    book_rels += "<Relationships xmlns=\"";
    book_rels += kPkgRels;
    book_rels += "\">";
    for (size_t n = 1; n <= sheets.size(); ++n)
        book_rels += "<Relationship Id=\"rId" + std::to_string(n) + "\" Type=\"" + kRelNs +
                     "/worksheet\" Target=\"worksheets/sheet" + std::to_string(n) + ".xml\"/>";
    // The id has a letter where the sheets have numbers, so it cannot collide with any rId of a
    // sheet.
    book_rels += "<Relationship Id=\"rIdS\" Type=\"";
    book_rels += kRelNs;
    book_rels += "/styles\" Target=\"styles.xml\"/></Relationships>";
    parts.push_back({"xl/_rels/workbook.xml.rels", std::move(book_rels)});

    parts.push_back({"xl/styles.xml", styles_part()});
    for (size_t n = 1; n <= sheets.size(); ++n)
        parts.push_back({"xl/worksheets/sheet" + std::to_string(n) + ".xml", sheet_part(sheets[n - 1])});
    return zip_store(parts);
}

// The first row becomes the heading (style 4, frozen, 30 points high) and the others bordered text
// (style 5). No cell is marked numeric here. Without rows, no widths are set and sheet_part falls
// back to its 20 default columns.
std::string xlsx_from_table(const std::string& title, const std::vector<std::vector<std::string>>& rows)
{
    XlSheet sh;
    sh.name = title;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<XlCell> cells;
        for (const std::string& text : rows[i]) cells.push_back({.text = text});
        sh.rows.push_back(std::move(cells));
        sh.row_styles.push_back(i == 0 ? 4 : 5);
    }
    sh.frozen_rows = 1;
    // Widths follow the headings alone, so long data does not widen a column: 10 bytes give 10 *
    // 1.1 + 4 = 15, 5 bytes give 9.5 raised to 14, and 40 bytes give 48 cut to 40. An empty
    // heading row leaves the list empty, and automatic_widths takes over.
    if (!rows.empty())
        for (const std::string& head : rows[0])
            sh.col_widths.push_back(std::clamp(double(head.size()) * 1.1 + 4.0, 14.0, 40.0));
    sh.row_heights[0] = 30.0;
    return xlsx_package({sh});
}

std::string make_xlsx(const std::string& title, const std::vector<std::vector<std::string>>& rows)
{
    return xlsx_from_table(title, rows);
}
