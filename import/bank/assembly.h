// The steps of row assembly and what they hand each other. Each kind of
// evidence lives in one file:
//   grouping.cpp  which lines belong to which transaction: the document's line
//                 spacing, rows centred on their date line, rows broken across
//                 pages, and the fixes read from the line below a date line;
//   columns.cpp   where the columns stand: the heading row's cells, the
//                 narration's start, the leftmost amount, a column of
//                 references learnt from the rows, justified blanks, and the
//                 dates printed under a row's date;
//   joins.cpp     how the lines of one narration join: where the document
//                 cuts its lines, and the words it prints whole;
//   assembly.cpp  the order in which that evidence is weighed, cell by cell and
//                 line by line, and the row made of each transaction.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "import/bank/reading.h"

namespace bank::assembly {

// ---- grouping.cpp

// A word such as "NA", or a digit, left of the amounts is text.
bool is_word_not_amount(const Cell& c, double xa);
bool is_text_cell(const Cell& c, double xa);
bool is_text_line(const Line& line, double xa);

// What the spacing of the document told (T, M and B).
struct Spacing {
    double line_gap = 12.0;
    int lines_above = 0;
    int lines_below = 0;
};

// Gives every transaction its lines (sorted, the date line among them); the
// lines of a row the producer broke across a page move to the page before.
Spacing group_lines(Pages& pages, std::vector<Txn>& txns, double xa);
// The year under a date printed without one, year cells under the dates, and
// an amount's last decimal wrapped onto the next line.
void fix_from_line_below(Pages& pages, std::vector<Txn>& txns);

// ---- columns.cpp

// What a column of the heading row holds.
enum class Column { none, serial, date, narration, reference, other_text, amount };

// The columns of the heading row above a page's rows, from left to right.
struct HeadingColumn {
    Column what = Column::none;
    double x = 0;        // the heading's left edge
    double x_right = 0;  // its right edge
    double size = 0;
};

struct PageColumns {
    std::vector<HeadingColumn> columns;
    // The text column a cell stands in: under a text column's heading, from its
    // left edge on (a glyph's play either side) up to the next column.
    // Column::none where the page has no heading, or the cell is elsewhere.
    Column text_column_of(const Cell& c) const;
    // The column whose heading stands nearest left of the cell (a glyph's play).
    Column column_of(const Cell& c) const;
    bool has(Column what) const;
};


// A date printed under a date of the row's date line (a value date under the
// transaction date, in the same cell) is a date, never text.
void dates_under_dates(Pages& pages, const std::vector<Txn>& txns);

// Xa: the smallest left x of the transactions' amounts.
double leftmost_amount(const std::vector<Txn>& txns);
// Xn: where the narration column begins, from each transaction's longest word.
double narration_column(const Pages& pages, const std::vector<Txn>& txns);

bool has_blank(std::string_view s);
// A long token with digits and no blank: a cheque number, a UTR, a UPI reference.
bool reference_token(const std::string& t);

// The column of references learnt from the rows: where the date lines print a
// long token with digits at one place. Everything printed there is a reference.
struct RefColumn {
    bool found = false;
    double x = 0;
    double size = 0;
    bool holds(const Cell& c) const { return c.x > x - 0.5 * size && c.x < x + size; }
};
RefColumn learn_reference_column(const Pages& pages, const std::vector<Txn>& txns, double xn, double xa);
// Cuts a cell that runs from a full narration line into the reference column.
void split_at_reference_column(Pages& pages, const std::vector<Txn>& txns, const RefColumn& col);

// Whether heading lines name the columns of a table of rows: a date, an
// amount and a column of text ("Narration", "Transaction", "Chq No").
bool names_table(const std::vector<const Line*>& heading);

// The heading row of each page (one repeated on each page, or the last one
// before a page without its own), by page. Where a heading stands right of
// where its column begins (centred over it), the narration's start xn and the
// column of references learnt from the rows move it.
std::vector<PageColumns> learn_heading_columns(const Pages& pages, const std::vector<Txn>& txns, double xn,
                                               const RefColumn& refs);

// Cuts a cell that runs from a reference under its heading into where the
// narration's column begins, the reference drawn up to the narration.
void split_at_narration_heading(Pages& pages, const std::vector<Txn>& txns, const std::vector<PageColumns>& headings);

// Justified narrations: stretched[k] is set for each cell joined to the one
// before it by a stretched blank; end gets the right edge of lines of three
// words or more so stretched.
std::vector<bool> stretched_blanks(const std::vector<Cell>& cells, double xa, const RefColumn& refs,
                                   double right_edge, const PageColumns& heading, double* end = nullptr);
// Where the justified lines of the document end, the most often; -1e18 when none.
double justified_right_edge(const Pages& pages, const std::vector<Txn>& txns, double xa, const RefColumn& refs,
                            const std::vector<PageColumns>& headings);

// ---- joins.cpp

// A stretch of narration as printed: where it starts and ends on the line.
struct Piece {
    double x = 0;
    double x_right = 0;
    std::string text;
    double first_w = 0;   // the width of its first word (cell) and of its last
    double last_w = 0;
    double size = 0;
    int page = 0;
    bool justified = false;   // its blanks stretched to fill the cell: it ends where a blank was
    bool lead = false;        // it starts a blank in from where the narration's lines start: a blank was cut before it
    bool trail = false;       // a blank drawn after its last word ends the line: a blank was cut after it
    double first_glyph = 0;   // the advance of its first glyph (0 when not known)
};

// One line of a transaction: its narration (a), the text of other columns (b),
// and what it prints in a column of references.
struct LineParts {
    Piece a, b;
    std::string reference;
};

// The lines of every transaction, in transaction order.
using TxnParts = std::vector<std::vector<LineParts>>;

// How the narrations of a document were wrapped, learnt from the lines that
// another line of the same narration follows. A line cut inside a word is full:
// it ends where the column ends (within half a glyph), or, where lines are cut
// by a count of characters, it has that count; a line cut at a blank ends short.
struct WrapRule {
    double right = -1e18;         // the rightmost end of a wrapped line
    bool right_trusted = false;   // many wrapped lines end there: lines are cut when full
    std::size_t count = 0;        // characters of a full line when lines are cut by count; 0 when not
    bool every_count = false;     // and cut there whatever the words: a blank there shows as one
    // The cell of each page: from the leftmost start to the widest line of the
    // column there; pages with too few lines take the whole document's.
    std::map<int, std::pair<double, double>> cells;
    std::pair<double, double> cell{1e18, -1e18};
    bool by_words = false;        // lines break at blanks: a cut line is short by the word that did not fit
    bool breaks_at_marks = false; // and after slashes and hyphens, lines ending there short of the cell
    bool learnt = false;          // enough wrapped lines to tell the above
    // Of the seams the statement's words decide (where the words across them are
    // longer than a line, when lines break at blanks), most are cut inside a word.
    bool cuts_words = false;
    bool keeps_blanks = false;    // most keep a blank
};

// Words as the statement prints them whole (not at the end of a wrapped line
// nor at the start of the next), with how often.
using Words = std::unordered_map<std::string, int>;

// What the document tells of the joins of its narrations' lines.
struct Joins {
    WrapRule a, b;
    Words words;
};

// Which lines start a blank in from where the narrations' next lines start.
void mark_leads(TxnParts& parts);
// names (the party ledgers) count as words printed whole.
Joins learn_joins(const TxnParts& parts, const std::vector<std::string>& names);
// The narration column's text (na) and the other columns' (nb) of one
// transaction, each line joined to the one before as the document tells;
// guessed gets the blanks put where nothing told.
void join_lines(const std::vector<LineParts>& lines, const Joins& joins, std::string& na, std::string& nb,
                std::vector<std::string>& guessed);

}
