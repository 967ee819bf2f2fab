// The body of a report: headed blocks (RSection) of lines (RRow). Every builder fills
// them, and the report screens, the printer and the exports draw or write them. Cells
// are finished texts: builders format amounts, quantities and dates before storing
// them, and no renderer reads a cell back as a number.
//
// A section shows, in this order: its title (when set), the column headers, the lead
// rows, the body rows, the total line (only when has_total), the closing rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RRow {
    std::vector<std::string> cells{}; // left to right; missing trailing cells are blank
    int32_t level = 0;                // indent depth of trees, 0 at the top
    bool bold = false;
    bool second = false;              // the second (italic) style of secondary lines
    std::string drill{};              // what Enter on the line opens; empty: nothing
    std::string colours{};            // one letter per cell: 'g' green, 'r' red
    bool heading = false;             // a heading inside the body, drawn bold

    RRow() = default;
    explicit RRow(std::vector<std::string> cells, int32_t level = 0, bool bold = false, std::string drill = {})
        : cells(std::move(cells)), level(level), bold(bold), drill(std::move(drill)) {}
};

struct RSection {
    std::string title{};
    std::vector<std::string> headers{}; // their count is the number of columns
    std::vector<int32_t> widths{};      // relative weights, one per column
    std::string align{};                // "l", "r" or "c" per column; missing letters are "l"
    std::vector<RRow> rows{};
    RRow total{};
    bool has_total = false;
    std::vector<RRow> lead{};           // before the body
    std::vector<RRow> closing{};        // after the total

    RSection() = default;
    RSection(std::vector<std::string> headers, std::vector<int32_t> widths, std::string align)
        : headers(std::move(headers)), widths(std::move(widths)), align(std::move(align)) {}

    // The total line: bold, level 0 and never drillable; a second call replaces the first.
    void set_total(std::vector<std::string> cells);
};

// A balance cell: empty for zero, else the magnitude with " Dr" (debit, positive) or
// " Cr" (credit, negative); the side is never shown as "(-)".
std::string fmt_dr_cr(int64_t paise);
