// The item table of a printed invoice: a row per inventory line with its
// batch and description lines, a row per other ledger (charges, taxes,
// round-off, or the services of a bill without items), and the totals row.
// It continues on new pages with the title and header repeated, and adds
// up the taxable value per HSN/SAC code and the tax per duty head.
#pragma once
#include <string>

#include "print/invoice_state.h"

struct InvLine;

// Words (captions, headings) are shortened with ".." when too long for their
// box; figures (amounts, rates, quantities, codes) never are. The names and
// description lines of the rows wrap onto further lines of their row instead,
// and a row keeps to one page unless it is taller than a page.
enum class TextKind { Words, Figure };

// A text fitted into the box from x, `width` wide, as its kind allows, and
// noted in the state's record of fitted texts.
void invoice_text(InvoiceState& st, TextKind kind, double x, double y, double width, const std::string& text,
                  bool bold, double size, char align, bool italic = false);

// The width a table cell needs beyond its text: 2 points in on each side, the
// 2 points a fitted text keeps, and a little over, so that a column sized by
// its text still holds it after the column positions are added up.
inline constexpr double kCellRoom = 6.05;

// The columns and their x positions. On narrow paper the description keeps
// at least 30% of the width: "Rate (Incl. of Tax)" goes first, then
// HSN/SAC, then the other columns shrink in proportion. A column of figures
// then widens to its widest figure (the grand total in the amount column),
// taking the room from the description, down to a fifth of the width.
void invoice_columns(InvoiceState& st);

// Text in column i (nothing for -1), aligned by `align` or, when 0, the
// column's own; words or figures as the column holds.
void table_cell(InvoiceState& st, int i, double y, const std::string& text, bool bold, double size, bool italic,
                char align = 0);

// The total row's amount: the rupee sign and the grand total.
std::string grand_total_text(const InvoiceState& st);

// The header rule, heads and subheads, and the rule under them, at table_top.
void table_header(InvoiceState& st);

// Continues on a new page when `needed` does not fit above H - 60; the new
// page repeats the title, the number, date and party, and the header.
void carry_over(InvoiceState& st, double needed);
// Begins the next row of the table, `needed` high: on a new page when it does
// not fit, or when it is the row planned to begin one.
void begin_row(InvoiceState& st, double needed);
// The frame of a page the invoice continues from: its sides from the frame's
// top (over the heading on the first page) and its foot at H - 50.
void close_page_frame(InvoiceState& st);
// Ends the page with "continued to page n" and begins the next with the title and
// the number, date and party; returns the y below them.
double next_invoice_page(InvoiceState& st);

// One item row, its name wrapped in the description column, with its batch
// and description lines; updates the totals.
void invoice_lines(InvoiceState& st, const InvLine& line);

// The rows of the other ledgers, after the items.
void other_ledger_rows(InvoiceState& st);

// The totals row at (H - 40) - reserve, or lower; on a continuation page
// right under the last row. Returns the y of its lower rule. When the rows
// end below that, it begins a new page, right under the header.
double close_table(InvoiceState& st, double reserve);
