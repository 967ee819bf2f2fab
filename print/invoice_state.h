// The drawing state of one copy of a printed invoice, shared by the invoice
// layout (print/invoice_layout.h), its item table (print/item_table.h) and
// its tax summary (print/tax_summary.h). Points from the top-left corner.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "print/page.h"

class Books;
struct Voucher;

struct InvoiceColumn {
    std::string head;
    std::string subhead;
    double width = 0;
    char align = 'l';
    bool figures = false;  // its cells hold figures: never cut, their size steps down instead
};

// One text the invoice fitted into its box, as drawn: the layout's own record
// of what it shortened or set smaller, so a check need not read pixels.
struct FittedText {
    std::string text;        // as asked
    std::string shown;       // as drawn
    double size = 0;         // as asked
    double drawn_size = 0;   // as drawn
    bool figure = false;     // an amount, rate, quantity or code: may step down, never be cut
    bool cut = false;        // shortened with ".."
    int page = 1;            // the page of its copy
};

struct HsnTotal {
    int64_t taxable = 0;  // paise
    double rate = 0;      // per cent
    // What the row's share of the tax follows, as the books summed the tax (tax_weight):
    // its item lines, and its charges and services at their own rate; and its lines'
    // amounts alone, for a voucher whose tax comes from no rate of its lines.
    __int128 item_weight = 0;
    __int128 charge_weight = 0;
    int64_t amount = 0;
};
// A row of the tax summary: one code at one rate, so goods of one code (or of
// none) at two rates are never summed under one of them.
using HsnKey = std::pair<std::string, double>;

struct InvoiceState {
    InvoiceState(Page& page, Books& books, const Voucher& v) : page(page), books(books), v(v) {}

    Page& page;
    Books& books;
    const Voucher& v;
    std::vector<FittedText>* fitted = nullptr;  // when set, every fitted text is noted here

    std::string title;      // repeated on continuation pages
    std::string continued;  // number, date and party, under the title of continuation pages
    std::vector<std::string> continued_lines; // those on as many lines as the page's width needs
    std::string base;
    bool composition = false;
    int sign = 1;  // -1 for Sales and Debit Note: other ledgers' amounts as printed

    double x0 = 30, xR = 0, CW = 0;  // left edge, right edge, content width

    double y = 0;
    int page_no = 1;
    int serial = 0;
    double table_top = 0;
    double frame_top = 42;  // the frame's top on the current page, under a continuation page's heading
    int rows = 0;                // rows begun: item rows, then other-ledger rows
    std::vector<int> row_pages;  // the page each row was drawn on
    int break_before = -1;       // the row that begins a new page, so that the totals row keeps a row with it
    bool totals_alone = false;   // the totals row began a page with no row of the table
    bool close = false;          // the foot laid closer under the blocks, so that the totals stay on this page
    bool parties_beside = false; // a party block may stand under the invoice fields, to save a page

    std::vector<InvoiceColumn> columns;
    std::vector<double> x;  // one more than the columns; the last is xR
    int c_serial = 0, c_desc = 1, c_hsn = -1, c_qty = -1, c_incl = -1, c_rate = -1, c_per = -1, c_disc = -1,
        c_amount = -1;

    bool has_items = false;
    bool any_discount = false;
    int64_t item_total = 0;
    int64_t spread = 0;  // charges without a rate of their own, spread over the item rows' codes
    std::map<HsnKey, HsnTotal> hsn_totals;
    std::map<std::string, int64_t> duty_totals;
    double total_qty = 0;
    std::string qty_unit;
    int qty_lines = 0;        // inventory lines drawn
    bool mixed_units = false; // their units differ: no quantity total
    int64_t grand_total = 0;
};
