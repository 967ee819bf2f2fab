// The working records of the statement reader, shared by its steps: the cells
// and lines of every page, and the transaction lines found among them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "import/bank/statement.h"

namespace bank {

// The most entries a statement may hold: reading, previewing and saving more
// would take more than about 200 MB. A longer one is refused as too large
// (pdf::TooLarge) while its pages are read.
inline constexpr std::size_t max_rows = 60'000;

enum CellKind { text_cell = 0, date_cell = 1, amount_cell = 2, ignored_cell = 3 };

struct Cell {
    double x = 0;
    double x_right = 0;
    double y = 0;
    double size = 0;
    std::string text;
    int kind = text_cell;
    int64_t amount = 0;
    int side = 0;
    bool after_blank = false;   // a space glyph stands between it and the cell before
    bool blank_after = false;   // a space glyph after it ends its line
    double first_w = 0;         // the advance of its first glyph (0 when not known)
};

struct Line {
    double y = 0;
    int page = 0;
    std::vector<Cell> cells;
    bool heading = false;
    bool furniture = false;   // a page total, carried forward, or a line printed on every page
};

struct Txn {
    int page = 0;                 // from 0
    int line = 0;                 // index within the page
    int date = 0;
    bool no_year = false;
    std::vector<Cell> amounts;    // the amount cells in line order
    std::vector<int> lines;       // every line of the transaction, sorted
};

using Pages = std::vector<std::vector<Line>>;

// What a PageReader keeps of the pages read so far.
struct PagesRead {
    Pages pages;
    std::vector<Txn> txns;
    Statement head; // an opening balance printed above a page's heading row
};

// The rows of the transactions (in txns' order) with their narrations, references
// and printed amounts; sets learnt. names (the party ledgers) decide the joins of
// narration lines that the page leaves open, beside the statement's own words.
std::vector<Row> assemble_rows(Pages& pages, std::vector<Txn>& txns, Learnt& learnt,
                               const std::vector<std::string>& names);
// Whether a row's text says it is the opening balance ("Opening Balance", "B/F").
bool is_opening_text(const std::string& narration);
// Opening rows, directions, the balance check and the row notes. An opening
// balance already found (in the statement's head) stands before the first row.
void settle_directions(Statement& st, const std::vector<Txn>& txns);

}
