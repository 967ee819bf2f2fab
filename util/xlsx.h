// Reading one worksheet of an .xlsx workbook into a grid of cell texts, by
// plain text search in the parts of the zip archive (no XML library). Cells
// become shared or inline strings, TRUE/FALSE, tidied numbers with the unit
// word of their number format ("12.5 Kg"), or their raw values; dates stay
// Excel serial day numbers.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using XlsxRows = std::vector<std::vector<std::string>>;

// The largest workbook file read (Excel's own largest sheets, zipped, stay far below it).
inline constexpr std::size_t xlsx_max_file = std::size_t(64) << 20;
// The largest sheet Excel itself writes; a reference beyond it fails with
// "The sheet could not be read".
inline constexpr long xlsx_max_rows = 1048576;
inline constexpr long xlsx_max_columns = 16384;
// Cells held in the grid (sum of the row lengths); more fails with
// "The sheet could not be read (too large)" instead of exhausting memory.
inline constexpr long xlsx_max_cells = 1L << 21;
// Text held by those cells together: a shared string or a unit word that many
// cells repeat is counted each time, and more fails the same way.
inline constexpr std::size_t xlsx_max_text = std::size_t(32) << 20;

// A cell of the grid: row i is sheet row i + 1, column j is column j + 1.
struct XlsxCell {
    long row = 0;
    long column = 0;
    bool operator==(const XlsxCell&) const = default;
    auto operator<=>(const XlsxCell&) const = default;
};

// Row i holds sheet row i + 1; cell j holds column j + 1. Errors: those of
// unzip and inflate, "Not an Excel workbook", "The workbook has no sheet N",
// "The sheet could not be read". When dates is given, it receives the number
// cells whose number format shows a date or a time (their texts stay serial
// day numbers), in row and column order; when unvalued is given, the formula
// cells the workbook keeps no value of (their texts are empty), in the same order.
XlsxRows read_xlsx_sheet(std::string_view workbook, int sheet_index, std::vector<XlsxCell>* dates = nullptr,
                         std::vector<XlsxCell>* unvalued = nullptr);
// Sheet names in workbook order.
std::vector<std::string> xlsx_sheet_names(std::string_view workbook);
// Whether the workbook hides sheet sheet_index ("hidden" or "veryHidden"); false for a
// sheet it does not have.
bool xlsx_sheet_hidden(std::string_view workbook, int sheet_index);
// (sheet name, part path in the archive) in workbook order.
std::vector<std::pair<std::string, std::string>> xlsx_sheets(const std::map<std::string, std::string>& entries);
// XML character references resolved (one pass).
std::string xlsx_unescape(std::string_view s);
// The value of attribute name="..." in a tag (blank before the name), unescaped; "" when absent.
std::string xlsx_attr(std::string_view tag, std::string_view name);
// The contents of every <t> element in order, joined.
std::string xlsx_text_runs(std::string_view xml);
// The unit word a number format shows after the number ("Kg" of 0.00 "Kg"), or "".
std::string xlsx_format_unit(std::string_view format_code);
// Whether a number format shows a date or a time: a built-in date format's id, or
// a code with day, month, year, hour or second letters and no digit placeholder.
bool xlsx_format_is_date(long format_id, std::string_view format_code);
