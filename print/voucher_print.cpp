// The Account/Through and Debit/Credit voucher prints.
#include "print/voucher_print.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/voucher.h"
#include "print/blocks.h"
#include "print/company_block.h"
#include "print/report_layout.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

// Kind, name if there is one, and the amount without its sign, since the entry above already shows
// its side.
std::string bill_line(const BillAlloc& b)
{
    std::string s = b.kind;
    if (!b.name.empty())
        s += "  " + b.name;
    return s + "   " + fmt_amount(b.amount < 0 ? -b.amount : b.amount, true);
}

// An id with no ledger gives an empty name, so the row still prints with its amount instead of
// failing.
std::string ledger_text(Books& books, int64_t id)
{
    const Ledger* l = books.ledger_by_id(id);
    return l ? l->name : std::string();
}

// The page-turning of one voucher print: the frame and "continued to page"
// on the full page, then a new page with the title and the column heads.
struct Pager {
    Page& page;
    std::string title;
    // Top of the frame on every page of the voucher. The layout's closing frame_box must use the
    // same value, or the last page's frame will not match the earlier ones.
    double frame_top;
    double limit;  // a line does not start below this baseline
    // Draws the column heads at the given y and moves it to where the rows go on; called by the
    // layout for the first page and by room() for later ones.
    std::function<void(double&)> heads;
    double y = 0;
    int page_no = 1;

    // Turns the page when the next line, or the last of the next `below`
    // points of lines, would start past the limit.
    void room(double below = 0)
    {
        // `y` is the baseline of the next line, so a line exactly on the limit still prints. With
        // a limit of 682 and y at 670, one line stays, but a block with below = 20.8 reaches 690.8
        // and turns the page.
        if (y + below <= limit)
            return;
        const double U = page.width - 60, H = page.height;
        // The frame and the note belong to the full page, so they are drawn before end_page, while
        // page_no still counts that page: page 1 says "continued to page 2".
        frame_box(page, frame_top, U, (H - 40) - frame_top);
        draw_fitted_text(page, 30, H - 28, U, "continued to page " + std::to_string(page_no + 1), false, 7.5, 'r',
                         true);
        page.end_page();
        page.begin_page();
        ++page_no;
        draw_fitted_text(page, 30, frame_top - 8, U, title + " (page " + std::to_string(page_no) + ")", true, 11,
                         'c');
        y = frame_top + 4;
        heads(y);
    }
};

// Prints entries in two columns by the sign of their amount, then stock lines, narration, totals
// and signatures. Rows move `pg.y`, and room() is asked before a row is drawn, as it may change
// both page and y.
void debit_credit(Page& page, Books& books, const Voucher& v, const std::string& title)
{
    const double W = page.width, H = page.height, R = W - 30, U = W - 60;
    // On a page 595 wide R is 565, so the debit box runs from 365 to 461 and the credit box from
    // 465 to 561, leaving a gap of 4 between them.
    const double debit_x = R - 200, credit_x = R - 100, box = 96;
    const bool toby = books.meta_get("f_toby", "0") == "1";

    draw_fitted_text(page, 30, 34, U, title, true, 12, 'c');
    double y = 54;
    // The company's lines end short of the number and date, on narrow paper too;
    // a long number steps down within its box.
    const double number_x = R - 150;
    for (const CompanyLine& l : company_block(books)) {
        draw_fitted_text(page, 34, y, std::min(0.6 * U, number_x - 34 - 4), l.text, l.bold, l.bold ? 9 : 7.8, 'l');
        y += l.bold ? 11 : 9.6;
    }
    draw_figure_text(page, number_x - 1, 56, R - number_x - 1, "No. : " + (v.number.empty() ? std::string("-") : v.number),
                     true, 8.6, 'l');
    page.text(number_x, 68, "Dated : " + fmt_date(v.date), true, 8.6, false);
    y += 2;
    page.line(30, y, R, y, 0.5);

    auto heads = [&page, R, debit_x, credit_x, box](double& y) {
        page.text(36, y + 12, "Particulars", true, 8.4, false);
        draw_fitted_text(page, debit_x, y + 12, box, "Debit", true, 8.4, 'r');
        draw_fitted_text(page, credit_x, y + 12, box, "Credit", true, 8.4, 'r');
        page.line(30, y + 17, R, y + 17, 0.5);
        // The rule is at y + 17, so the first row's baseline lies 13 points below it.
        y += 30;
    };
    // The limit keeps room for the closing block. A ledger row on H - 160 leaves y at H - 148, the
    // totals go to H - 138 and the frame ends 85 below, at H - 53, above the H - 40 where a full
    // page's frame ends. A taller closing block needs a smaller limit.
    Pager pg{page, title, 42, H - 160, heads};
    pg.y = y;
    heads(pg.y);

    int64_t debit = 0, credit = 0;
    for (const Entry& e : v.entries) {
        pg.room();
        page.text(36, pg.y, e.amount > 0 ? (toby ? "By " : "Dr ") : (toby ? "To " : "Cr "), false, 7.6, false);
        draw_fitted_text(page, 56, pg.y, U - 240, ledger_text(books, e.ledger), true, 9, 'l');
        // Positive amounts are debits. A zero amount falls to the credit side, both here and in
        // the label above.
        if (e.amount > 0) {
            draw_fitted_text(page, debit_x, pg.y, box, fmt_amount(e.amount, true), false, 8.6, 'r');
            debit += e.amount;
        } else {
            draw_fitted_text(page, credit_x, pg.y, box, fmt_amount(-e.amount, true), false, 8.6, 'r');
            credit += -e.amount;
        }
        pg.y += 12;
        for (const BillAlloc& b : e.bills) {
            // Asked for each bill, so a long list of bills can run on to the next page apart from
            // its ledger.
            pg.room();
            draw_fitted_text(page, 70, pg.y, U - 260, bill_line(b), false, 7.4, 'l', true);
            pg.y += 10;
        }
    }
    // Stock lines show their amount in the credit column but are not added to `debit` or `credit`,
    // so the totals are those of the ledger entries alone. An unknown item prints without a name,
    // an unknown unit without a symbol.
    for (const InvLine& l : v.inv) {
        const Item* item = books.item_by_id(l.item);
        const Unit* unit = item ? books.unit_by_id(item->unit) : nullptr;
        std::string text = (item ? item->name : std::string()) + "   " + fmt_qty(l.qty, unit ? unit->symbol : "");
        if (l.role == 1)
            text += "  (consumed)";
        else if (l.role == 2)
            text += "  (produced)";
        // A long name wraps under itself, the line kept on one page.
        std::vector<std::string> lines{text};
        if (page.text_width(text, false, 8.6) > U - 242)
            lines = wrap_whole(page, text, U - 242, false, 8.6);
        constexpr double step = 10.4;
        // The first line sits on `pg.y` itself, so only the steps after it count: three lines need
        // 2 x 10.4 = 20.8 points below.
        pg.room(step * double(lines.size() - 1));
        // Drawn before the loop moves `pg.y`, which puts the amount beside the first line of a
        // wrapped name.
        draw_fitted_text(page, credit_x, pg.y, box, fmt_amount(l.amount, true), false, 8.6, 'r');
        for (size_t i = 0; i < lines.size(); ++i) {
            draw_fitted_text(page, 56, pg.y, U - 240, lines[i], false, 8.6, 'l');
            if (i + 1 < lines.size())
                pg.y += step;
        }
        pg.y += 12;
    }
    if (!v.narration.empty()) {
        pg.room();
        page.text(36, pg.y + 6, "On Account of :", false, 7.6, false);
        pg.y += 17;
        for (const std::string& line : wrap_lines(page, v.narration, U - 250, false, 8.4)) {
            pg.room();
            page.text(56, pg.y, line, false, 8.4, true);
            pg.y += 10;
        }
    }
    y = pg.y + 10;
    double rule = y - 9;
    // A short voucher on a single page has its totals pushed down to 272, so its frame ends no
    // higher than 272 + 85 = 357. The rule stays 9 above the totals in both cases. A continued
    // page has no such minimum.
    if (y < 272 && pg.page_no == 1) {
        rule = 263;
        y = 272;
    }
    page.line(R - 210, rule, R, rule, 0.6);
    draw_fitted_text(page, debit_x, y + 2, box, fmt_amount(debit, true), true, 9, 'r');
    draw_fitted_text(page, credit_x, y + 2, box, fmt_amount(credit, true), true, 9, 'r');
    page.text(36, y + 14, "Amount (in words) :", false, 7.6, false);
    // The words are those of the debit total only.
    page.text(36, y + 25, inr_words(debit), true, 8.6, false);
    page.text(36, y + 75, "Receiver's Signature", false, 7.8, false);
    draw_fitted_text(page, 30, y + 75, U - 6, "Authorised Signatory", false, 7.8, 'r');
    // Drawn last, since the frame's height is known only once the rows and totals are placed.
    frame_box(page, 42, U, (y + 85) - 42);
}

// Splits the entries into an "Account" side with amounts and a "Through" side with names only. The
// total and its words come from the Account side alone.
void account_through(Page& page, Books& books, const Voucher& v, const std::string& title, const std::string& base)
{
    const double W = page.width, H = page.height, R = W - 30, U = W - 60, A = R - 110, box = R - A - 6;

    double y = 34;
    for (const CompanyLine& l : company_block(books)) {
        draw_fitted_text(page, 30, y, U, l.text, l.bold, l.bold ? 11 : 7.8, 'c');
        y += l.bold ? 13 : 9.6;
    }
    y += 6;
    draw_fitted_text(page, 30, y, U, title, true, 11, 'c');
    y += 16;
    page.text(36, y, "No. : ", false, 8.4, false);
    page.text(64, y, v.number.empty() ? std::string("-") : v.number, true, 8.6, false);
    draw_fitted_text(page, R - 160, y, 154, "Dated : " + fmt_date(v.date), true, 8.6, 'r');
    y += 8;

    auto heads = [&page, R, A, box](double& y) {
        page.line(30, y, R, y, 0.6);
        y += 12;
        page.text(36, y, "Particulars", true, 8.6, false);
        draw_fitted_text(page, A, y, box, "Amount", true, 8.6, 'r');
        y += 5;
        page.line(30, y, R, y, 0.6);
    };
    // The closing block here takes 77 points below the last row (18 + 5 + 44 + 10): a "Through"
    // ledger on the limit of H - 200 leaves y at H - 188 and the frame ends at H - 111.
    Pager pg{page, title, 22, H - 200, heads};
    pg.y = y;
    heads(pg.y);

    std::vector<const Entry*> account, through;
    for (const Entry& e : v.entries) {
        // A receipt's account side is its credits, otherwise the debits. A receipt with -500 for a
        // customer and 500 for cash lists the customer under Account and cash under Through; a
        // payment lists its debit under Account. A zero amount goes to Through in a receipt, to
        // Account in the others.
        bool acc = base == "Receipt" ? e.amount < 0 : e.amount >= 0;
        (acc ? account : through).push_back(&e);
    }
    page.text(36, pg.y + 14, "Account :", false, 7.6, false);
    pg.y += 26;
    int64_t total = 0;
    for (const Entry* e : account) {
        pg.room();
        int64_t amount = e->amount < 0 ? -e->amount : e->amount;
        draw_fitted_text(page, 56, pg.y, A - 70, ledger_text(books, e->ledger), true, 9, 'l');
        draw_fitted_text(page, A, pg.y, box, fmt_amount(amount, true), false, 8.8, 'r');
        total += amount;
        pg.y += 12;
        for (const BillAlloc& b : e->bills) {
            pg.room();
            draw_fitted_text(page, 70, pg.y, A - 90, bill_line(b), false, 7.4, 'l', true);
            pg.y += 10;
        }
    }
    pg.room();
    pg.y += 4;
    page.text(36, pg.y, "Through :", false, 7.6, false);
    pg.y += 12;
    for (const Entry* e : through) {
        pg.room();
        draw_fitted_text(page, 56, pg.y, A - 70, ledger_text(books, e->ledger), true, 9, 'l');
        pg.y += 12;
    }
    // A narration of blanks only prints neither caption nor lines.
    if (!trim(v.narration).empty()) {
        pg.room();
        page.text(36, pg.y + 4, "On Account of :", false, 7.6, false);
        pg.y += 16;
        for (const std::string& line : wrap_lines(page, v.narration, A - 70, false, 8.4)) {
            pg.room();
            page.text(56, pg.y, line, false, 8.4, true);
            pg.y += 10;
        }
    }
    y = pg.y;
    page.text(36, y + 6, "Amount (in words) :", false, 7.6, false);
    y += 18;
    page.text(56, y, inr_words(total), true, 8.6, false);
    page.line(A, y - 10, R, y - 10, 0.5);
    draw_fitted_text(page, A, y, box, "\xE2\x82\xB9 " + fmt_amount(total, true), true, 9.4, 'r');
    y += 5;
    page.line(30, y, R, y, 0.6);
    double sign = y + 44;
    // A Contra voucher gets an empty caption, leaving only the authorised signature.
    const char* caption = base == "Receipt" ? "Received by :" : base == "Payment" ? "Receiver's Signature :" : "";
    page.text(36, sign, caption, false, 7.8, false);
    draw_fitted_text(page, 30, sign, U - 6, "Authorised Signatory", false, 7.8, 'r');
    frame_box(page, 22, U, (sign + 10) - 22);
}

}

// Chooses the print by the type's base, so a type with a name of its own still prints as its base
// does; no type at all gives the debit and credit print. The caller begins the first page and ends
// the last: only the page turns in between are made here.
void voucher_layout(Page& page, Books& books, const Voucher& v, const VoucherType* type)
{
    std::string base = type ? type->base : std::string();
    std::string title = (type ? type->name : std::string()) + " Voucher";
    if (v.cancelled)
        title += " (Cancelled)";
    if (base == "Payment" || base == "Receipt" || base == "Contra")
        account_through(page, books, v, title, base);
    else
        debit_credit(page, books, v, title);
}
