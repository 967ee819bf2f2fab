// Writing .xlsx workbooks without a spreadsheet library: worksheets described as rows of
// cells with a style index, packed as a ZIP archive of stored (uncompressed) entries. The
// style sheet is fixed, eleven cell formats (0 to 10) that every workbook carries; text
// cells are inline strings, so there is no shared-strings part. The whole file is built
// in memory.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct XlCell {
    std::string text{};    // a number cell holds the number's text as it goes in the file
    bool numeric = false;  // false: inline string; true: value
    int32_t style = -1;    // 0 to 10; -1: the row's style
};

struct XlSheet {
    std::string name{};
    std::vector<std::vector<XlCell>> rows{};  // row 0 is sheet row 1, cell 0 column A
    std::vector<int32_t> bold_rows{};         // rows whose unstyled cells are bold (9)
    std::vector<int32_t> row_styles{};        // style of row i's unstyled cells; < 0 none
    uint32_t frozen_rows = 0;
    std::vector<double> col_widths{};         // characters; empty: automatic
    std::map<int32_t, double> row_heights{};  // points
};

struct ZipEntry {
    std::string name{};
    std::string bytes{};
};

// ZIP records hold 32-bit sizes and offsets and a 16-bit entry count (no ZIP64).
inline constexpr uint64_t zip_max_bytes = 0xFFFFFFFFull;

// The CRC-32 of ZIP (reflected 0xEDB88320, all ones in, inverted out).
uint32_t zip_crc32(std::string_view bytes);
// The archive of the entries in order, stored. An archive that would pass limit bytes,
// or hold more than 65535 entries, raises "The file is too large for one workbook".
std::string zip_store(const std::vector<ZipEntry>& entries, uint64_t limit = zip_max_bytes);

// The .xlsx file of the sheets, numbered from 1 in order.
std::string xlsx_package(const std::vector<XlSheet>& sheets);
// A one-sheet workbook of plain texts: row 0 a frozen heading row, the rest table rows.
std::string xlsx_from_table(const std::string& title, const std::vector<std::vector<std::string>>& rows);
std::string make_xlsx(const std::string& title, const std::vector<std::vector<std::string>>& rows);

// Column letters of a column counted from 1: 1 "A", 27 "AA", 53 "BA".
std::string xlsx_column_name(size_t column);
