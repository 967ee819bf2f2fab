// The ledger account print.
#include "print/ledger_print.h"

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

struct LedgerDraw {
    Page& page;
    Books& books;
    const Ledger& ledger;
    int32_t from = 0, to = 0;
    bool address = true, page_no = true;
    int pages = 0;
    double y = 0;
    double U = 0, R = 0, T = 0, N = 0, D = 0, C = 0;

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
    d.y = first ? 40 : 46;
    if (first) {
        const CompanyInfo& c = d.books.info;
        centred(d, trim(c.mailing).empty() ? c.name : c.mailing, true, 11);
        d.y += 12;
        std::string addr;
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

// "name|qty  rate/unit|amount" split at its first two "|".
void item_line(LedgerDraw& d, const std::string& text)
{
    size_t a = text.find('|');
    size_t b = a == std::string::npos ? std::string::npos : text.find('|', a + 1);
    std::string first = text.substr(0, a);
    std::string middle = a == std::string::npos ? "" : text.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    std::string last = b == std::string::npos ? "" : text.substr(b + 1);
    const double span = d.T - 100;
    d.page.text(104, d.y, first, false, 7.0, false);
    draw_fitted_text(d.page, 100 + 0.4 * span, d.y, 0.3 * span, middle, false, 7.0, 'l');
    draw_fitted_text(d.page, 100, d.y, span + 30, last, false, 7.0, 'r');
    d.y += 9;
}

}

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
    d.U = page.width - 60;
    d.R = page.width - 30;
    d.T = 30 + 0.56 * d.U;
    d.N = 30 + 0.68 * d.U;
    d.D = 30 + 0.80 * d.U;
    d.C = 30 + 0.90 * d.U;
    ledger_table_pages(d, true);

    int64_t debit = 0, credit = 0;
    const int64_t opening = ledger_totals(books, ledger_id, from, to).opening;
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

    Stmt st(books.db, "SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, COALESCE(v.narration,'') "
                      "FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
                      "WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " +
                          posting_filter(books, "v") + " ORDER BY v.date, v.id");
    st.bind_int(ledger_id).bind_int(from).bind_int(to);
    int serial = 0;
    const double w_details = page.text_width("(as per details)", true, 9);
    while (st.step()) {
        const int64_t vid = st.column_int(0);
        if (only && !only->count(vid))
            continue;
        const int32_t date = int32_t(st.column_int(1));
        const std::string type = st.column_text(2), number = st.column_text(3), narration = st.column_text(5);
        const int64_t amount = st.column_int(4);
        Voucher v = load_voucher(books, vid);

        std::vector<std::pair<int64_t, int64_t>> others;
        std::vector<std::string> item_texts;
        std::string first_item;
        for (const Entry& e : v.entries) {
            if (e.ledger != ledger_id)
                others.emplace_back(e.ledger, e.amount);
            for (const InvLine& l : e.inv) {
                const Item* it = books.item_by_id(l.item);
                const Unit* u = it ? books.unit_by_id(it->unit) : nullptr;
                std::string unit = u ? u->symbol : std::string();
                std::string rate = l.rate == 0 ? std::string() : fmt_amount(to_paise(l.rate), true);
                item_texts.push_back((it ? it->name : std::string()) + "|" + fmt_qty(l.qty, unit) + "  " + rate + "/" +
                                     unit + "|" + fmt_amount(l.amount, true));
                if (it && first_item.empty())
                    first_item = it->name;
            }
        }
        const bool many = others.size() >= 2;
        int lines = 1;
        if (details && many)
            lines = int(others.size()) + (items ? int(item_texts.size()) : 0) + 1;
        if (narr && !narration.empty())
            ++lines;
        if (d.y + 12.0 * lines + 4 > H - 50) {
            page.end_page();
            ledger_table_pages(d, false);
        }
        ++serial;
        page.text(34, d.y, std::to_string(serial), true, 8.4, false);
        page.text(52, d.y, fmt_date(date), false, 7.4, false);
        page.text(86, d.y, amount > 0 ? "To" : "By", false, 7.4, false);
        std::string particulars = others.size() == 1 ? books.ledger_name(others[0].first) : "(as per details)";
        draw_fitted_text(page, 100, d.y, d.T - 100 - 6, particulars, true, 9, 'l');
        if (many && !first_item.empty())
            draw_fitted_text(page, 100 + w_details + 20, d.y, d.T - 100 - w_details - 26, first_item, true, 8.6, 'l');
        draw_fitted_text(page, d.T, d.y, d.N - d.T - 4, type, true, 6.4, 'l');
        draw_fitted_text(page, d.N, d.y, d.D - d.N - 6, number, false, 8.0, 'r');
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
                page.text(100, d.y, o ? o->name : std::string(), true, 7.8, false);
                draw_fitted_text(page, 100, d.y, d.T - 100 - 40,
                                 fmt_amount(amt < 0 ? -amt : amt, true) + (amt > 0 ? " Dr" : " Cr"), true, 7.8, 'r');
                d.y += 9.6;
                if (items && o && !item_texts.empty() &&
                    (books.group_is_under(o->grp, "Sales Accounts") ||
                     books.group_is_under(o->grp, "Purchase Accounts")))
                    for (const std::string& t : item_texts)
                        item_line(d, t);
            }
        }
        if (narr && !narration.empty()) {
            draw_fitted_text(page, 100, d.y, d.D - 100 - 6, narration, false, 7.4, 'l', true);
            d.y += 9.6;
        }
        d.y += 3;
    }
    if (d.y + 60 > H - 50) {
        page.end_page();
        ledger_table_pages(d, false);
    }
    d.y += 4;
    page.line(d.D + 4, d.y - 8, d.R, d.y - 8, 0.5);
    d.debit_box(d.y, fmt_amount(debit, true), false, 8.6);
    d.credit_box(d.y, fmt_amount(credit, true), false, 8.6);
    d.y += 11;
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
