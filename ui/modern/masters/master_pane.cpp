// The pane of the parties and items screen: the selected party's or item's
// header card with its buttons, and the transaction table (see master.h).
#include <algorithm>
#include <array>

#include "app/app.h"
#include "app/painter.h"
#include "core/balances.h"
#include "core/books.h"
#include "core/db.h"
#include "quick/extras.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/home/entry_titles.h"
#include "ui/modern/lists/open_txn.h"
#include "ui/modern/masters/master.h"
#include "ui/modern/masters/master_texts.h"
#include "ui/modern/masters/report_openers.h"
#include "ui/modern/share/share.h"
#include "util/dates.h"
#include "util/money.h"

namespace mui {

namespace {

constexpr int kTxnRowH = 38;
constexpr int kItemTxns = 60;

}

void Master::load_party_txns()
{
    Books& books = app->books;
    const int64_t id = selected;
    party = quick::load_party(books, id);
    txns = quick::txn_list(books, books.info.books_from, 99991231, "", id);
    txns_owner = id;
    balances.clear();
    {
        Stmt st(books.db, "SELECT e.voucher, SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher "
                          "WHERE e.ledger=? AND " + posting_filter(books, "v") + " GROUP BY e.voucher");
        st.bind_int(id);
        while (st.step()) balances[st.column_int(0)] = {st.column_int(1), 0};
    }
    const Ledger* l = books.ledger_by_id(id);
    int64_t running = l ? l->opening : 0;
    for (auto t = txns.rbegin(); t != txns.rend(); ++t) {
        auto found = balances.find(t->voucher);
        const int64_t amount = found == balances.end() ? 0 : found->second.first;
        running += amount;
        balances[t->voucher] = {amount, running};
    }
    const std::map<int64_t, std::string> marks = quick::marks_by_id(books, "qmoney.");
    for (quick::Txn& t : txns) {
        if (marks.find(t.voucher) == marks.end()) continue;
        std::string kind;
        if (quick::money_kind(books, t.voucher, &kind)) t.base = kind == "in" ? "Receipt" : "Payment";
    }
}

void Master::load_item_txns()
{
    Books& books = app->books;
    const int64_t id = selected;
    quick::TxnQuery q;
    q.from = books.info.books_from;
    q.to = 99991231;
    {
        Stmt st(books.db, "SELECT v.id FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE i.item=? "
                          "GROUP BY v.id ORDER BY v.date DESC, v.id DESC LIMIT ?");
        st.bind_int(id).bind_int(kItemTxns);
        while (st.step()) q.vouchers.push_back(st.column_int(0));
    }
    txns = q.vouchers.empty() ? std::vector<quick::Txn>{} : quick::txn_list(books, q);
    txns_owner = id;
    balances.clear();
}

void Master::draw_party(Painter& p, int x, int Y, int w, int h)
{
    if (txns_owner != selected && can_load()) load_party_txns();
    if (txns_owner != selected) return;
    int64_t balance = 0;
    for (const quick::PartyRow& r : party_rows)
        if (r.id == selected) {
            balance = r.balance;
            break;
        }
    const int R = x + w;
    const bool wide = w >= 960;
    const int n = wide ? 0 : 40;
    card(p, x, Y, w, wide ? 150 : 190);
    p.text(x + 20, Y + 14, wide ? w - 700 : w - 40, 30, party.name, text(), kFontTitle, 'l');

    // The five buttons end 20 before the right edge; a pane too narrow for
    // them shares its width out among them.
    struct Btn {
        std::string label;
        int width;
        int style;
        std::function<void()> action;
    };
    App* a = app;
    const quick::Party pr = party;
    const int64_t id = selected;
    std::array<Btn, 5> btns = {{
        {"Share Ledger", 130, kNeutral, [a, pr, balance] { share_party_statement(*a, pr.id, pr.name, pr.phone, balance); }},
        {"WhatsApp", 128, kGreen, [a, pr, balance] { share_party_reminder(*a, pr.phone, pr.name, balance); }},
        {"Edit", 90, kNeutral, [this, id] { edit(id); }},
        {"Statement", 130, kAccentOutline, [a, id] { open_ledger_report(*a, id); }},
        {balance < 0 ? "Payment-Out" : "Payment-In", 140, kPrimary, party_payment_opener(*a, id, balance)},
    }};
    int total = 8 * 4;
    for (const Btn& b : btns) total += b.width;
    const int room = w - 40;
    if (total > room)
        for (Btn& b : btns) b.width = std::max(40, b.width * (room - 32) / (total - 32));
    int bx = R - 20;
    for (auto b = btns.rbegin(); b != btns.rend(); ++b) bx -= b->width + 8;
    bx += 8;
    const int by = wide ? Y + 16 : Y + 52;
    for (Btn& b : btns) {
        form.button(p, bx, by, b.width, 34, b.label, b.style, std::move(b.action));
        bx += b.width + 8;
    }

    p.text(x + 20, Y + 56 + n, w - 40, 22, party_contact_line(party), text2(), kFontBody, 'l');
    p.text(x + 20, Y + 80 + n, w - 40, 22, party_address_line(party), text2(), kFontBody, 'l');
    p.text(x + 20, Y + 108 + n, 200, 26, balance > 0 ? "You'll receive" : balance == 0 ? "Settled" : "You'll pay", text2(),
           kFontBody, 'l');
    const Colour c = balance > 0 ? green() : balance < 0 ? red() : text();
    p.text(x + 150, Y + 104 + n, 300, 32, money(balance, false), c, kFontTitle, 'l');
    draw_txns(p, x, Y + 166 + n, w, h - 166 - n, txns, true);
}

void Master::draw_item(Painter& p, int x, int Y, int w, int h)
{
    quick::ItemRow r;
    for (const quick::ItemRow& i : item_rows)
        if (i.id == selected) {
            r = i;
            break;
        }
    const int R = x + w;
    card(p, x, Y, w, 150);
    p.text(x + 20, Y + 14, w - 300, 30, r.name, text(), kFontTitle, 'l');
    App* a = app;
    const int64_t id = selected;
    form.button(p, R - 266, Y + 16, 90, 34, "Edit", kNeutral, [this, id] { edit(id); });
    form.button(p, R - 168, Y + 16, 148, 34, "Stock report", kAccentOutline, [a, id] { open_item_report(*a, id); });
    const std::array<std::pair<const char*, std::string>, 6> figures = {{
        {"Sale price", money(to_paise(r.sale_price), false)},
        {"Purchase price", money(to_paise(r.purchase_price), false)},
        {"In stock", r.services ? "-" : qty(r.closing_qty) + " " + r.unit},
        {"Stock value", r.services ? "-" : money(r.closing_value, false)},
        {"HSN / SAC", r.hsn.empty() ? "-" : r.hsn},
        {"GST", amount_field_text(r.gst_rate) + " %"},
    }};
    const int cw = (w - 40) / 6;
    for (size_t i = 0; i < figures.size(); ++i) {
        const int cx = x + 20 + static_cast<int>(i) * cw;
        p.text(cx, Y + 66, cw - 10, 20, figures[i].first, text2(), kFontSmall, 'l');
        p.text(cx, Y + 88, cw - 10, 30, figures[i].second, text(), kFontHeading, 'l');
    }
    if (txns_owner != selected && can_load()) load_item_txns();
    draw_txns(p, x, Y + 166, w, h - 166, txns, false);
}

void Master::draw_txns(Painter& p, int x, int y, int w, int h, const std::vector<quick::Txn>& rows, bool running)
{
    card(p, x, y, w, h);
    p.text(x + 20, y + 10, 300, 28, "Transactions", text(), kFontHeading, 'l');
    std::vector<Col> cols;
    if (running)
        cols = {{"Date", 96, 'l'},   {"Type", 0, 'l'},    {"No.", 70, 'l'},     {"Debit", 120, 'r'},
                {"Credit", 120, 'r'}, {"Running balance", 150, 'r'}, {"Status", 90, 'l'}};
    else
        cols = {{"Date", 96, 'l'}, {"Type", 0, 'l'}, {"No.", 70, 'l'}, {"Total", 130, 'r'}, {"Pending", 120, 'r'},
                {"Status", 96, 'l'}};
    // A narrow pane takes width from the fixed columns in proportion.
    int fixed = 0;
    for (const Col& c : cols) fixed += c.width;
    const int total = w - 20;
    if (fixed + 60 > total && fixed > 0)
        for (Col& c : cols) c.width = c.width * std::max(total - 60, 0) / fixed;
    fit_columns(cols, total);
    table_head(p, x + 10, y + 40, cols);

    const int count = static_cast<int>(rows.size());
    const int shown = std::max(1, (h - 80) / kTxnRowH);
    m_txn_rows = shown;
    txn_scroll = std::max(0, std::min(txn_scroll, count - shown));
    if (count == 0) {
        p.text(x + 20, y + 72, w - 40, 30, "No transactions", muted(), kFontItalic, 'l');
        return;
    }
    for (int r = txn_scroll, n = 0; r < count && n < shown; ++r, ++n) {
        const int ry = y + 72 + n * kTxnRowH;
        const quick::Txn& t = rows[static_cast<size_t>(r)];
        if (form.mouse_x > x + 7 && form.mouse_x < x + w - 8 && form.mouse_y >= ry && form.mouse_y <= ry + 35)
            p.round_rect(x + 8, ry, w - 16, 36, 5, highlight());
        std::vector<std::string> cells = {fmt_date(static_cast<Date>(t.date)), txn_type_label(*app, t), t.number};
        if (running) {
            auto& b = balances[t.voucher];
            cells.push_back(b.first >= 1 ? fmt_amount(b.first) : std::string());
            cells.push_back(b.first < 0 ? fmt_amount(-b.first) : std::string());
            cells.push_back(running_text(b.second));
        } else {
            cells.push_back(money(t.amount, false));
            cells.push_back(t.status.empty() ? std::string() : money(t.pending, false));
        }
        int cx = x + 10;
        for (size_t c = 0; c < cells.size(); ++c) {
            const bool bold = running && c == 5;
            p.text(cx + 10, ry, cols[c].width - 20, 36, cells[c], text(), bold ? kFontBodyBold : kFontBody,
                   cols[c].align);
            cx += cols[c].width;
        }
        if (!t.status.empty()) {
            const Tone tone = t.status == "Paid" ? Tone::green : t.status == "Partial" ? Tone::amber : Tone::red;
            pill(p, cx + 10, ry + 7, t.status, tone);
        }
        form.add_click(x + 8, ry, w - 16, 36, txn_opener(*app, t));
        p.hline(x + 14, x + w - 14, ry + 37, grid_line());
    }
    if (count > shown)
        p.text(x + 20, y + h - 30, w - 40, 24, txn_range_text(txn_scroll, shown, count), muted(), kFontSmall, 'l');
}

}
