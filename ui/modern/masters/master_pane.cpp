// The pane of the parties and items screen: the selected party's or item's
// header card with its buttons, and the transaction table (see master.h).
#include <algorithm>
#include <array>
#include <functional>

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

struct PaneButton {
    std::string label;
    int width;
    int style;
    std::function<void()> action;
};

// Buttons [from, to) on one line at y ending 20 before R, each narrowed in
// proportion (not below 40) when the line is wider than `room`.
void button_line(Form& form, Painter& p, std::vector<PaneButton>& btns, size_t from, size_t to, int R, int y, int room)
{
    int sum = 0;
    for (size_t i = from; i < to; ++i) sum += btns[i].width + 8;
    sum -= 8;
    const int gaps = 8 * static_cast<int>(to - from - 1);
    if (sum > room)
        for (size_t i = from; i < to; ++i) btns[i].width = std::max(40, btns[i].width * (room - gaps) / (sum - gaps));
    int bx = R - 20 + 8;
    for (size_t i = from; i < to; ++i) bx -= btns[i].width + 8;
    for (size_t i = from; i < to; ++i) {
        form.button(p, bx, y, btns[i].width, 34, btns[i].label, btns[i].style, std::move(btns[i].action));
        bx += btns[i].width + 8;
    }
}

// A card's heading: the name in the title size, else the heading size, else on two
// lines of the body size, else of the small size, else on three of the small size.
void card_heading(Painter& p, int x, int y, int w, const std::string& name)
{
    if (p.text_width(name, kFontTitle) <= w) {
        p.text(x, y + 14, w, 30, name, text(), kFontTitle, 'l');
    } else if (p.text_width(name, kFontHeading) <= w) {
        p.text(x, y + 14, w, 30, name, text(), kFontHeading, 'l');
    } else if (name_lines(p, name, w, w, kFontBody, 3).size() <= 2) {
        draw_name_lines(p, x, y + 8, w, w, 19, name_lines(p, name, w, w, kFontBody, 2), text(), kFontBody);
    } else if (name_lines(p, name, w, w, kFontSmall, 3).size() <= 2) {
        draw_name_lines(p, x, y + 8, w, w, 19, name_lines(p, name, w, w, kFontSmall, 2), text(), kFontSmall);
    } else {
        draw_name_lines(p, x, y + 4, w, w, 15, name_lines(p, name, w, w, kFontSmall, 3), text(), kFontSmall);
    }
}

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
    // The five buttons end 20 before the right edge, beside the name in a wide
    // pane, on a line of their own below it in a narrow one, and on two lines
    // when one line cannot hold them.
    App* a = app;
    const quick::Party pr = party;
    const int64_t id = selected;
    std::vector<PaneButton> btns = {
        {"Share Ledger", 130, kNeutral, [a, pr, balance] { share_party_statement(*a, pr.id, pr.name, pr.phone, balance); }},
        {"WhatsApp", 128, kGreen, [a, pr, balance] { share_party_reminder(*a, pr.phone, pr.name, balance); }},
        {"Edit", 90, kNeutral, [this, id] { edit(id); }},
        {"Statement", 130, kAccentOutline, [a, id] { open_ledger_report(*a, id); }},
        {balance < 0 ? "Payment-Out" : "Payment-In", 140, kPrimary, party_payment_opener(*a, id, balance)},
    };
    const int room = w - 40;
    int total = 0;
    for (const PaneButton& b : btns) total += b.width + 8;
    const bool two_lines = !wide && total - 8 > room;
    // The phone, e-mail and GSTIN take more lines where one does not hold them.
    const std::vector<std::string> contact =
        party_contact_lines(party, [&](const std::string& t) { return p.text_width(t, kFontBody) <= room; });
    const int n = (wide ? 0 : two_lines ? 82 : 40) + 22 * static_cast<int>(contact.size() - 1);
    card(p, x, Y, w, 150 + n);
    // A long name takes the heading size, then two lines of the body size.
    const int name_w = wide ? w - 700 : w - 40;
    card_heading(p, x + 20, Y, name_w, party.name);
    if (two_lines) {
        button_line(form, p, btns, 0, 3, R, Y + 52, room);
        button_line(form, p, btns, 3, 5, R, Y + 94, room);
    } else {
        button_line(form, p, btns, 0, 5, R, wide ? Y + 16 : Y + 52, room);
    }

    const int lines_at = Y + 56 + n - 22 * static_cast<int>(contact.size() - 1);
    for (size_t i = 0; i < contact.size(); ++i)
        p.text(x + 20, lines_at + 22 * static_cast<int>(i), w - 40, 22, contact[i], text2(), kFontBody, 'l');
    p.text(x + 20, Y + 80 + n, w - 40, 22, party_address_line(party), text2(), kFontBody, 'l');
    p.text(x + 20, Y + 108 + n, 200, 26, balance > 0 ? "You'll receive" : balance == 0 ? "Settled" : "You'll pay", text2(),
           kFontBody, 'l');
    const Colour c = balance > 0 ? green() : balance < 0 ? red() : text();
    // The balance stays inside a narrow card, in a smaller size where the large one does not fit.
    const std::string owed = money(balance, false);
    const int room_right = std::max(w - 170, 40);
    p.text(x + 150, Y + 104 + n, room_right, 32, owed, c, p.text_width(owed, kFontTitle) <= room_right ? kFontTitle : kFontHeading, 'l');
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
    // A narrow pane puts the buttons below the name and the figures in two rows of three.
    const bool wide = w >= 640;
    const int n = wide ? 0 : 40;
    const int per_row = wide ? 6 : 3;
    const int head = wide ? 150 : 150 + n + 56;
    card(p, x, Y, w, head);
    card_heading(p, x + 20, Y, wide ? w - 300 : w - 40, r.name); // a long name as the party card's
    App* a = app;
    const int64_t id = selected;
    std::vector<PaneButton> btns = {{"Edit", 90, kNeutral, [this, id] { edit(id); }},
                                    {"Stock report", 148, kAccentOutline, [a, id] { open_item_report(*a, id); }}};
    button_line(form, p, btns, 0, 2, R, wide ? Y + 16 : Y + 52, w - 40);
    const std::array<std::pair<const char*, std::string>, 6> figures = {{
        {"Sale price", money(to_paise(r.sale_price), false)},
        {"Purchase price", money(to_paise(r.purchase_price), false)},
        {"In stock", r.services ? "-" : qty(r.closing_qty) + " " + r.unit},
        {"Stock value", r.services ? "-" : money(r.closing_value, false)},
        {"HSN / SAC", r.hsn.empty() ? "-" : r.hsn},
        {"GST", rate_field_text(r.gst_rate) + " %"},
    }};
    const int cw = (w - 40) / per_row;
    for (size_t i = 0; i < figures.size(); ++i) {
        const int col = static_cast<int>(i) % per_row, row = static_cast<int>(i) / per_row;
        const int cx = x + 20 + col * cw, fy = Y + 66 + n + row * 56;
        p.text(cx, fy, cw - 10, 20, figures[i].first, text2(), kFontSmall, 'l');
        p.text(cx, fy + 22, cw - 10, 30, figures[i].second, text(), kFontHeading, 'l');
    }
    if (txns_owner != selected && can_load()) load_item_txns();
    draw_txns(p, x, Y + head + 16, w, h - head - 16, txns, false);
}

void Master::draw_txns(Painter& p, int x, int y, int w, int h, const std::vector<quick::Txn>& rows, bool running)
{
    card(p, x, y, w, h);
    p.text(x + 20, y + 10, 300, 28, "Transactions", text(), kFontHeading, 'l');
    // Each column with the cell it shows: 0 date, 1 type, 2 number, then
    // debit, credit, running balance (party) or total, pending (item), 6 the
    // party's amount with its side, and 9 the status. A narrow pane shows
    // fewer columns in the small font: the party's debit and credit in one.
    const int total = w - 20;
    // Narrow: the full set's fixed columns leave the type under 60.
    const bool narrow = total - (running ? 646 : 512) < 60;
    struct Column {
        Col col;
        int cell;
    };
    std::vector<Column> all;
    if (running && narrow)
        all = {{{"Date", 80, 'l'}, 0}, {{"Type", 0, 'l'}, 1}, {{"Amount", 100, 'r'}, 6}, {{"Balance", 110, 'r'}, 5}};
    else if (running)
        all = {{{"Date", 96, 'l'}, 0},    {{"Type", 0, 'l'}, 1},     {{"No.", 70, 'l'}, 2},
               {{"Debit", 120, 'r'}, 3},  {{"Credit", 120, 'r'}, 4}, {{"Running balance", 150, 'r'}, 5},
               {{"Status", 90, 'l'}, 9}};
    else if (narrow)
        all = {{{"Date", 80, 'l'}, 0}, {{"Type", 0, 'l'}, 1}, {{"Total", 100, 'r'}, 3}, {{"Status", 90, 'l'}, 9}};
    else
        all = {{{"Date", 96, 'l'}, 0},   {{"Type", 0, 'l'}, 1},      {{"No.", 70, 'l'}, 2},
               {{"Total", 130, 'r'}, 3}, {{"Pending", 120, 'r'}, 4}, {{"Status", 96, 'l'}, 9}};
    // A pane too narrow even for those: two lines a row, the date over the type (10)
    // and the figures over each other, the party's amount over its balance (11) or
    // the item's total over its status (12).
    int fixed_all = 0;
    for (const Column& c : all) fixed_all += c.col.width;
    const bool stacked = fixed_all + 60 > total;
    if (stacked)
        all = {{{"Date / Type", 0, 'l'}, 10}, {{running ? "Amount / Balance" : "Total / Status", 120, 'r'}, running ? 11 : 12}};
    std::vector<Col> cols;
    std::vector<int> cell_of;
    for (const Column& c : all) {
        cols.push_back(c.col);
        cell_of.push_back(c.cell);
    }
    const int font = narrow ? kFontSmall : kFontBody;
    // A pane still too narrow takes width from the fixed columns in proportion.
    int fixed = 0;
    for (const Col& c : cols) fixed += c.width;
    if (fixed + 60 > total && fixed > 0)
        for (Col& c : cols) c.width = c.width * std::max(total - 60, 0) / fixed;
    fit_columns(cols, total);
    table_head(p, x + 10, y + 40, cols);

    const int count = static_cast<int>(rows.size());
    // When the rows do not all fit, the last line under them is the range's.
    int shown = std::max(1, (h - 80) / kTxnRowH);
    if (count > shown) shown = std::max(1, (h - 104) / kTxnRowH);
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
        std::string cells[7] = {fmt_date(static_cast<Date>(t.date)), txn_type_label(*app, t), t.number};
        if (running) {
            auto& bal = balances[t.voucher];
            cells[3] = bal.first >= 1 ? fmt_amount(bal.first) : std::string();
            cells[4] = bal.first < 0 ? fmt_amount(-bal.first) : std::string();
            cells[5] = running_text(bal.second);
            cells[6] = bal.first == 0 ? std::string() : running_text(bal.first);
        } else {
            cells[3] = money(t.amount, false);
            cells[4] = t.status.empty() ? std::string() : money(t.pending, false);
        }
        int cx = x + 10;
        for (size_t c = 0; c < cols.size(); ++c) {
            const int cell = cell_of[c];
            const int cw = cols[c].width - 20;
            if (cell >= 10) {
                const char align = cols[c].align;
                const Tone tone = t.status == "Paid" ? Tone::green : t.status == "Partial" ? Tone::amber : Tone::red;
                const std::string upper = cell == 10 ? cells[0] : cell == 11 ? cells[6] : cells[3];
                const std::string lower = cell == 10 ? cells[1] : cell == 11 ? cells[5] : t.status;
                p.text(cx + 10, ry + 1, cw, 18, upper, text(), kFontSmall, align);
                p.text(cx + 10, ry + 18, cw, 18, lower, cell == 12 ? tone_ink(tone) : cell == 11 ? text() : text2(),
                       cell == 10 ? kFontSmall : kFontSmallBold, align);
            } else if (cell == 9) {
                if (!t.status.empty()) {
                    const Tone tone = t.status == "Paid" ? Tone::green : t.status == "Partial" ? Tone::amber : Tone::red;
                    pill(p, cx + 10, ry + 7, t.status, tone);
                }
            } else {
                p.text(cx + 10, ry, cw, 36, cells[cell], text(),
                       running && cell == 5 ? font + 1 : font, cols[c].align);
            }
            cx += cols[c].width;
        }
        form.add_click(x + 8, ry, w - 16, 36, txn_opener(*app, t));
        p.hline(x + 14, x + w - 14, ry + 37, grid_line());
    }
    if (count > shown)
        p.text(x + 20, y + h - 30, w - 40, 24, txn_range_text(txn_scroll, shown, count), muted(), kFontSmall, 'l');
}

}
