// The ledger account print.
#include "print/ledger_print.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/balances.h"
#include "core/books.h"
#include "core/db.h"
#include "core/gst.h"
#include "core/voucher.h"
#include "core/voucher_io.h"
#include "print/output.h"
#include "print/paper.h"
#include "print/print_settings.h"
#include "print/report_layout.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

// Prints one ledger's account for a period as a paged table with debit and credit columns.
// ledger_layout drives it: it reads the opening balance and the rows, totals them once to find the
// largest amount, has place_columns set the column positions from that, and then draws row by row.
// LedgerDraw carries the page, the column positions and the running baseline y through the drawing
// helpers, which move y down as they go. Column positions must be set before the first page
// begins, because the table heads are drawn with them. Amounts are signed throughout: positive is
// debit, negative is credit.
struct LedgerDraw {
    Page& page;
    Books& books;
    const Ledger& ledger;
    int32_t from = 0, to = 0;
    bool address = true, page_no = true;
    int pages = 0;
    double y = 0;
    // All six are zero until place_columns fills them: U is the width between the 30 point
    // margins, R the right margin, and T, N, D and C the left edges of the type, number, debit and
    // credit columns.
    double U = 0, R = 0, T = 0, N = 0, D = 0, C = 0;

    // The box stops 4 points short of the credit column so that neighbouring amounts do not touch.
    // place_columns subtracts the same 4 when it positions D, so the two must change together.
    void debit_box(double y, const std::string& text, bool bold, double size)
    {
        draw_fitted_text(page, D, y, C - D - 4, text, bold, size, 'r');
    }
    void credit_box(double y, const std::string& text, bool bold, double size)
    {
        draw_fitted_text(page, C, y, R - C, text, bold, size, 'r');
    }
};

void centred(LedgerDraw& d, const std::string& text, bool bold, double size)
{
    draw_fitted_text(d.page, 30, d.y, d.U, text, bold, size, 'c');
}

void ledger_table_pages(LedgerDraw& d, bool first)
{
    Page& p = d.page;
    p.begin_page();
    ++d.pages;
    // The 46 and the steps of 9, 3 and 12 further down add up to kFollowingBody, which
    // ledger_layout uses to judge whether a row fits a page. A change to one of them must be made
    // there too.
    d.y = first ? 40 : 46;
    if (first) {
        const CompanyInfo& c = d.books.info;
        centred(d, trim(c.mailing).empty() ? c.name : c.mailing, true, 11);
        d.y += 12;
        std::string addr;
        // Blank parts are skipped before the comma is added, so an address with only a city and a
        // state reads "city, state" with no stray separators.
        for (const std::string& part : {c.address, c.city, c.state, c.pin}) {
            std::string t = trim(part);
            if (!t.empty())
                addr += (addr.empty() ? "" : ", ") + t;
        }
        for (const std::string& line : wrap_lines(p, addr, 0.6 * d.U, false, 8.2)) {
            centred(d, line, false, 8.2);
            d.y += 10;
        }
        if (!c.email.empty()) {
            std::string mail = "E-Mail : " + c.email;
            centred(d, mail, false, 8.2);
            double w = p.text_width(mail, false, 8.2);
            // The underline is computed from the text's own width around the middle of the same
            // box that centred uses, which starts at 30 and is U wide.
            p.line(30 + (d.U - w) / 2, d.y + 2, 30 + (d.U + w) / 2, d.y + 2, 0.4);
            d.y += 12;
        }
        d.y += 4;
        centred(d, d.ledger.name, true, 11);
        d.y += 11;
        centred(d, "Ledger Account", false, 8.2);
        d.y += 12;
        if (d.address) {
            std::vector<std::string> lines;
            if (!d.ledger.phone.empty())
                lines.push_back("Ph " + d.ledger.phone);
            if (!d.ledger.address.empty())
                lines.push_back(d.ledger.address + (d.ledger.state.empty() ? "" : ", " + d.ledger.state));
            std::string gstin = d.ledger.gstin;
            if (!gstin.empty())
                lines.push_back("GSTIN : " + gstin);
            for (const std::string& l : lines)
                for (const std::string& piece : wrap_lines(p, l, 0.7 * d.U, false, 8.2)) {
                    centred(d, piece, false, 8.2);
                    d.y += 10;
                }
        }
        d.y += 6;
        centred(d, fmt_date(d.from) + " to " + fmt_date(d.to), false, 8.2);
        d.y += 14;
    }
    // d.y is not advanced until after this, and the number is drawn at the right margin. Switching
    // page numbers off therefore leaves the rows where they were.
    if (d.page_no)
        draw_fitted_text(p, d.R - 60, d.y, 60, "Page " + std::to_string(d.pages), false, 7.6, 'r');
    d.y += 9;
    p.text(34, d.y, "Sr", false, 8.0, false);
    p.text(58, d.y, "Date", false, 8.0, false);
    p.text(100, d.y, "Particulars", true, 8.6, false);
    p.text(d.T, d.y, "Vch Type", false, 8.0, false);
    draw_fitted_text(p, d.N, d.y, d.D - d.N - 6, "Vch No.", false, 8.0, 'r');
    d.debit_box(d.y, "Debit", true, 8.6);
    d.credit_box(d.y, "Credit", true, 8.6);
    d.y += 3;
    p.line(94, d.y, d.R, d.y, 0.5);
    d.y += 12;
}

// "name|qty  rate/unit|amount" split at its first two "|". The quantity and
// rate stand at 40% of the particulars' width; when they would run into the
// amount they move left, as far as the item's name allows, rather than being cut.
void item_line(LedgerDraw& d, const std::string& text)
{
    // Missing separators give empty parts rather than an error: without any "|" the whole text is
    // the name, and with one there is no amount. Any further "|" stays in the last part.
    size_t a = text.find('|');
    size_t b = a == std::string::npos ? std::string::npos : text.find('|', a + 1);
    std::string first = text.substr(0, a);
    std::string middle = a == std::string::npos ? "" : text.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    std::string last = b == std::string::npos ? "" : text.substr(b + 1);
    Page& p = d.page;
    const double span = d.T - 100;
    p.text(104, d.y, first, false, 7.0, false);
    // The amount is right-aligned in a box that reaches 30 points past T, into the Vch Type
    // column, which is empty on these lines. This estimates its left edge so that the middle text
    // can stop 6 points before it.
    const double amount_left = 100 + span + 30 - 1 - p.text_width(last, false, 7.0);
    const double right = amount_left - 6;
    double x = 100 + 0.4 * span;
    const double need = p.text_width(middle, false, 7.0) + 2;
    // With T at 300 and an amount 40 wide, the amount starts at 289 and the middle must end by
    // 283. A middle text needing 112 would run from 180 to 292, so it moves left to 171, unless
    // the name ends later than 165.
    if (x + need > right)
        x = std::max(right - need, 104 + p.text_width(first, false, 7.0) + 6);
    draw_fitted_text(p, x, d.y, right - x, middle, false, 7.0, 'l');
    draw_fitted_text(p, 100, d.y, span + 30, last, false, 7.0, 'r');
    d.y += 9;
}

}

namespace {

struct LedgerRow {
    int64_t voucher = 0;
    int32_t date = 0;
    std::string type, number, narration;
    int64_t amount = 0;
};

// The first row's baseline on a following page: its top, the column heads and the rule.
constexpr double kFollowingBody = 46 + 9 + 3 + 12;

int64_t magnitude(int64_t a) { return a < 0 ? -a : a; }

// The rows of the period, limited to `only` when given.
std::vector<LedgerRow> ledger_rows(Books& books, int64_t ledger_id, int32_t from, int32_t to,
                                   const std::set<int64_t>* only)
{
    // Yields one row per entry, so a voucher that posts to this ledger twice appears twice. Both
    // end dates are included, and the voucher id settles the order within a day. The posting
    // filter is joined in as SQL text, while the three placeholders are bound in the order ledger,
    // from, to.
    Stmt st(books.db, "SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, COALESCE(v.narration,'') "
                      "FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
                      "WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " +
                          posting_filter(books, "v") + " ORDER BY v.date, v.id");
    st.bind_int(ledger_id).bind_int(from).bind_int(to);
    std::vector<LedgerRow> rows;
    while (st.step()) {
        const int64_t vid = st.column_int(0);
        // A null set means no limit, whereas an empty set leaves no rows at all.
        if (only && !only->count(vid))
            continue;
        // The values follow the field order of LedgerRow, not that of the query: narration (column
        // 5) comes before amount (column 4).
        rows.push_back({vid, int32_t(st.column_int(1)), st.column_text(2), st.column_text(3), st.column_text(5),
                        st.column_int(4)});
    }
    return rows;
}

// Places the columns. The amount columns are wide enough for the largest
// amount of the print, and never narrower than "99,99,99,999.99", in the
// grand totals' bold type. When they push the Debit column left, the columns
// between Particulars and Debit shrink in proportion, Vch Type and Vch No.
// never below their heads.
void place_columns(LedgerDraw& d, int64_t largest)
{
    Page& p = d.page;
    d.U = p.width - 60;
    d.R = p.width - 30;
    const double T = 30 + 0.56 * d.U, N = 30 + 0.68 * d.U, D = 30 + 0.80 * d.U, C = 30 + 0.90 * d.U;
    const double need = std::max(p.text_width(fmt_amount(largest), true, 8.8),
                                 p.text_width("99,99,99,999.99", true, 8.8)) +
                        3;
    // Works from the right margin inwards, since each position depends on the one to its right. On
    // a page 595 wide R is 565; with a need of 70, C moves from 511.5 to 495 and D from 458 to
    // 421. The factor k is then 321 / 358, about 0.9, and it scales the distances of N and T from
    // 100, where Particulars begins. When D has not moved, k is 1.
    d.C = std::min(C, d.R - need);
    d.D = std::min(D, d.C - 4 - need);
    const double k = (d.D - 100) / (D - 100);
    // Each keeps at least the width of its head.
    d.N = std::min(100 + (N - 100) * k, d.D - 6 - p.text_width("Vch No.", false, 8.0) - 3);
    d.T = std::min(100 + (T - 100) * k, d.N - 4 - p.text_width("Vch Type", false, 8.0) - 3);
}

}

// Draws complete pages, beginning and ending each one itself. An unknown ledger returns before the
// page is touched.
void ledger_layout(Page& page, Books& books, int64_t ledger_id, int32_t from, int32_t to,
                   const std::set<int64_t>* only)
{
    const Ledger* ledger = books.ledger_by_id(ledger_id);
    if (!ledger)
        return;
    LedgerDraw d{page, books, *ledger, from, to};
    d.address = print_flag(books, "led_address");
    const bool details = print_flag(books, "led_details"), items = print_flag(books, "led_items"),
               narr = print_flag(books, "led_narr");
    d.page_no = print_flag(books, "led_pageno");
    page_size(page, books, false);
    const double H = page.height;
    const double bottom = H - 50;

    // The opening balance covers the ledger as a whole and is not narrowed by `only`, so with a
    // limited set the closing balance is the opening plus just the listed rows.
    const int64_t opening = ledger_totals(books, ledger_id, from, to).opening;
    const std::vector<LedgerRow> rows = ledger_rows(books, ledger_id, from, to, only);
    // This first pass only measures. The column totals can be wider than any single row: debits of
    // 500 and 700 with a credit of 300 make the largest amount 1,200. The closing balance is a
    // difference of the two totals, so it never exceeds them.
    int64_t debit = opening > 0 ? opening : 0, credit = opening < 0 ? -opening : 0;
    int64_t largest = magnitude(opening);
    for (const LedgerRow& r : rows) {
        (r.amount > 0 ? debit : credit) += magnitude(r.amount);
        largest = std::max(largest, magnitude(r.amount));
    }
    largest = std::max({largest, debit, credit});
    place_columns(d, largest);
    ledger_table_pages(d, true);
    // A new page when a line of `height` does not fit.
    auto room_for = [&](double height) {
        // d.y is the baseline of the next line and `height` the distance that line moves it down.
        // After a break d.y stands at the new page's first row, so callers simply go on drawing at
        // d.y.
        if (d.y + height > bottom) {
            page.end_page();
            ledger_table_pages(d, false);
        }
    };

    // The totals start again from zero because the drawing pass below adds them up a second time
    // as it prints.
    debit = 0;
    credit = 0;
    if (opening != 0) {
        page.text(86, d.y, opening > 0 ? "To" : "By", false, 7.4, false);
        page.text(100, d.y, "Opening Balance", true, 9, false);
        if (opening > 0) {
            d.debit_box(d.y, fmt_amount(opening, true), false, 8.6);
            debit = opening;
        } else {
            d.credit_box(d.y, fmt_amount(-opening, true), false, 8.6);
            credit = -opening;
        }
        d.y += 13;
    }

    int serial = 0;
    const double w_details = page.text_width("(as per details)", true, 9);
    for (const LedgerRow& row : rows) {
        const int64_t amount = row.amount;
        Voucher v = load_voucher(books, row.voucher);

        std::vector<std::pair<int64_t, int64_t>> others;
        std::vector<std::string> item_texts;
        std::string first_item;
        for (const Entry& e : v.entries) {
            // Collects the other side of the voucher. A single other ledger is named directly in
            // the row; with none or several the row says "(as per details)".
            if (e.ledger != ledger_id)
                others.emplace_back(e.ledger, e.amount);
            for (const InvLine& l : e.inv) {
                const Item* it = books.item_by_id(l.item);
                const Unit* u = it ? books.unit_by_id(it->unit) : nullptr;
                std::string unit = u ? u->symbol : std::string();
                std::string rate = l.rate == 0 ? std::string() : fmt_amount(to_paise(l.rate), true);
                // This is the format item_line splits again. A zero rate prints as nothing before
                // the slash.
                item_texts.push_back((it ? it->name : std::string()) + "|" + fmt_qty(l.qty, unit) + "  " + rate + "/" +
                                     unit + "|" + fmt_amount(l.amount, true));
                if (it && first_item.empty())
                    first_item = it->name;
            }
        }
        const bool many = others.size() >= 2;
        auto items_under = [&](const Ledger* o) {
            return items && o && !item_texts.empty() &&
                   (books.group_is_under(o->grp, "Sales Accounts") || books.group_is_under(o->grp, "Purchase Accounts"));
        };
        // The height the row will take, as drawn below.
        double height = 11 + 3;
        // These steps must mirror the drawing below. Two other ledgers, one of them a sales ledger
        // with three items, and a narration give 14 + 2 * 9.6 + 3 * 9 + 9.6 = 69.8. An estimate
        // that is too small would let a row split across pages.
        if (details && many)
            for (const auto& other : others)
                height += 9.6 + (items_under(books.ledger_by_id(other.first)) ? 9.0 * double(item_texts.size()) : 0);
        if (narr && !row.narration.empty())
            height += 9.6;
        // A row that fits a page is kept whole; a taller one starts where it
        // is and carries its detail lines over to the next pages.
        room_for(height <= bottom - kFollowingBody ? height : 14);
        ++serial;
        page.text(34, d.y, std::to_string(serial), true, 8.4, false);
        page.text(52, d.y, fmt_date(row.date), false, 7.4, false);
        page.text(86, d.y, amount > 0 ? "To" : "By", false, 7.4, false);
        std::string particulars = others.size() == 1 ? books.ledger_name(others[0].first) : "(as per details)";
        draw_fitted_text(page, 100, d.y, d.T - 100 - 6, particulars, true, 9, 'l');
        // Beside "(as per details)" the first item, where there is room for it.
        if (many && !first_item.empty() && d.T - 100 - w_details - 26 >= 24)
            draw_fitted_text(page, 100 + w_details + 20, d.y, d.T - 100 - w_details - 26, first_item, true, 8.6, 'l');
        draw_fitted_text(page, d.T, d.y, d.N - d.T - 4, row.type, true, 6.4, 'l');
        draw_fitted_text(page, d.N, d.y, d.D - d.N - 6, row.number, false, 8.0, 'r');
        // A zero amount takes the credit branch, matching the "By" chosen above.
        if (amount > 0) {
            d.debit_box(d.y, fmt_amount(amount, true), false, 8.6);
            debit += amount;
        } else {
            d.credit_box(d.y, fmt_amount(-amount, true), false, 8.6);
            credit += -amount;
        }
        d.y += 11;
        if (details && many) {
            for (const auto& [lid, amt] : others) {
                const Ledger* o = books.ledger_by_id(lid);
                // Checked for each line, for the sake of rows taller than a page. A row that was
                // kept whole has already reserved this space.
                room_for(9.6);
                page.text(100, d.y, o ? o->name : std::string(), true, 7.8, false);
                // The amount ends 40 points before Vch Type, or further right when
                // that box is too narrow for it (the Vch columns are empty here).
                const std::string side = fmt_amount(amt < 0 ? -amt : amt, true) + (amt > 0 ? " Dr" : " Cr");
                const double box = std::min(std::max(d.T - 100 - 40, page.text_width(side, true, 7.8) + 2),
                                            d.D - 6 - 100);
                draw_fitted_text(page, 100, d.y, box, side, true, 7.8, 'r');
                d.y += 9.6;
                if (items_under(o))
                    for (const std::string& t : item_texts) {
                        room_for(9);
                        item_line(d, t);
                    }
            }
        }
        if (narr && !row.narration.empty()) {
            room_for(9.6);
            // The narration may run across the Vch Type and Vch No. columns up to the debit
            // column, since they are empty on this line.
            draw_fitted_text(page, 100, d.y, d.D - 100 - 6, row.narration, false, 7.4, 'l', true);
            d.y += 9.6;
        }
        d.y += 3;
    }
    // The closing block is kept together, as nothing below checks for room again. It takes about
    // 35 points with a closing balance, so 60 leaves a margin.
    if (d.y + 60 > H - 50) {
        page.end_page();
        ledger_table_pages(d, false);
    }
    d.y += 4;
    page.line(d.D + 4, d.y - 8, d.R, d.y - 8, 0.5);
    d.debit_box(d.y, fmt_amount(debit, true), false, 8.6);
    d.credit_box(d.y, fmt_amount(credit, true), false, 8.6);
    d.y += 11;
    // The balance is printed on the lighter side so that both columns reach the same total. With
    // debits of 1,200 and credits of 300, 900 is printed as "By" under Credit and both grand
    // totals read 1,200.
    const int64_t closing = debit - credit;
    if (closing != 0) {
        page.text(86, d.y, closing > 0 ? "By" : "To", false, 7.4, false);
        page.text(100, d.y, "Closing Balance", true, 9, false);
        if (closing > 0)
            d.credit_box(d.y, fmt_amount(closing, true), false, 8.6);
        else
            d.debit_box(d.y, fmt_amount(-closing, true), false, 8.6);
        d.y += 4;
    }
    // Once the closing balance fills the lighter side, both sides equal the heavier one, so the
    // larger total serves for both columns.
    const int64_t grand = std::max(debit, credit);
    page.line(d.D + 4, d.y, d.R, d.y, 0.5);
    d.y += 11;
    d.debit_box(d.y, fmt_amount(grand, true), true, 8.8);
    d.credit_box(d.y, fmt_amount(grand, true), true, 8.8);
    d.y += 3;
    page.line(d.D + 4, d.y, d.R, d.y, 0.6);
    page.line(d.D + 4, d.y + 1.6, d.R, d.y + 1.6, 0.6);
    page.end_page();
}
