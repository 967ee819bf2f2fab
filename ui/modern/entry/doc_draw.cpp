// The drawing of the document form: header rows, the information line, the
// item table with the rows of its window (the others stay in the field order
// unpainted), the note, payment lines, later
// payments, the totals card and the buttons. Everything is laid out afresh at
// every paint from the switches, the fields and the last totals; the paint
// reads nothing from the books but the masters kept in memory.
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/app.h"
#include "app/painter.h"
#include "app/shell_screens.h"
#include "quick/doc_save.h"
#include "quick/extras.h"
#include "quick/modes.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/lists/open_txn.h"
#include "ui/modern/preview/preview.h"
#include "ui/modern/share/share.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace mui {

namespace {

constexpr Colour kSerialFill = rgb(255, 241, 214);
constexpr Colour kSerialInk = rgb(180, 106, 0);
// The width the item column keeps before the other columns narrow for it.
constexpr int kItemRoom = 300;

// The totals card's width: narrower on the narrowest pages, so the payment
// lines beside it keep room for the way and the amount.
int totals_width(int W) { return W < 700 ? 340 : 420; }

// Beside the totals card a narrow page has too little room for a payment
// line's four fields on one row.
bool pay_lines_two_rows(int W) { return W - totals_width(W) - 24 < 520; }

// A round remove mark; red under the pointer. A second press on the same spot
// soon after one that removed a line does nothing: the mark now there is the
// next line's.
void remove_mark(Form& form, Painter& p, int x, int y, std::function<void()> action, const std::string& label)
{
    const bool under = form.mouse_x >= x && form.mouse_x < x + 26 && form.mouse_y >= y && form.mouse_y < y + 26;
    p.round_rect(x, y, 26, 26, 13, under ? error_bg() : card_bg());
    p.text(x, y, 26, 26, "\xC3\x97", under ? red() : muted(), kFontBodyBold, 'c');
    Form* f = &form;
    form.add_click(x, y, 26, 26, [f, x, y, action = std::move(action)] {
        if (f->remove_press_allowed(x, y)) action();
    }, label);
}

// A later payment's line: its date, its way and its number.
std::string later_text(const quick::DocPayment& d)
{
    return fmt_date(d.date) + "   " + d.how + "   (No. " + d.number + ")";
}

// A later payment's line and its amount share the left column; a line too
// long for the room the amount leaves stands over its amount.
int later_height(Painter& p, const quick::DocPayment& d, int L)
{
    const int room = L - 36 - p.text_width(money(d.amount, false), kFontSmallBold);
    return p.text_width(later_text(d), kFontSmall) > room ? 44 : 22;
}

}

void DocForm::draw(Painter& p, const Rect& area)
{
    const int left = area.left + 20, W = area.width() - 40;
    int y = area.top + 14;
    const int info_w = draw_header(p, left, W, y);

    // Later payments and payment lines decide the height of the block below the table.
    int lines = 0;
    for (int m : pays) {
        const bool way = !trim(form.value(row_key("pm", m))).empty();
        if (!form.view_mode || way) lines += pay_lines_two_rows(W) && way ? 2 : 1;
    }
    const int pay_h = 44 * lines;
    int column = pay_h + (opt.note ? 90 : 24); // what the left of the block needs
    if (W - 644 < 320) column += 22; // the payment status then takes a line of its own
    if (W - totals_width(W) - 24 < 420) column += 22; // or two
    if (!later.empty()) column += 24;
    for (const quick::DocPayment& d : later) column += later_height(p, d, W - totals_width(W) - 24);
    const int card_min = opt.bill_disc ? 238 : 204;
    int B = std::max(column, card_min);
    const int T = std::max(130, area.bottom - y - B - 84);
    // More payment lines than the page holds under the smallest table: they
    // show in a window of their own, as the item rows do.
    int pay_room = -1;
    if (const int room = area.bottom - y - T - 84; column > room) {
        pay_room = std::max(pay_h - (column - room), 0);
        B = std::max(room, card_min);
    }
    draw_table(p, left, W, y, T, info_w);
    draw_bottom(p, area, left, W, y + T, B, pay_room);
}

int DocForm::draw_header(Painter& p, int left, int W, int& y)
{
    int x = left;
    auto place_field = [&](const char* key, int width) {
        if (x + width > left + W + 1) return;
        form.labelled(p, key, x, y, width, 34);
        x += width + 14;
    };
    if (opt.series) place_field("series", 130);
    place_field("number", 150);
    const int reserve = 154 + (opt.ref ? 174 : 0) + (opt.place ? 204 : 0);
    const int avail = W - (x - left) - reserve;
    const bool phone = avail - 144 >= 220 && !form.value("phone").empty();
    const int P = phone ? std::min(380, avail - 144) : avail >= 380 ? 380 : std::max(200, avail);
    place_field("party", P);
    if (phone) place_field("phone", 130);
    place_field("date", 140);
    if (opt.ref) place_field("ref", 160);
    if (opt.place) place_field("place", 190);
    y += 66;

    if (opt.salesman || opt.referred || opt.finance) {
        x = left;
        if (opt.salesman) {
            form.labelled(p, "salesman", x, y, 220, 34);
            x += 234;
        }
        if (opt.referred) {
            form.labelled(p, "refby", x, y, 130, 34);
            if (form.value("refby") == "Yes") {
                form.labelled(p, "refwho", x + 144, y, 240, 34);
                x += 398;
            } else {
                x += 144;
            }
        }
        if (opt.finance) form.labelled(p, "fin", x, y, 130, 34);
        y += 66;
    }
    if (is_finance()) {
        const int u = (W - 70) / 10;
        x = left;
        const char* keys[] = {"fco", "fref", "fdown", "fmon", "femi", "fchg"};
        const int parts[] = {26, 15, 15, 11, 15, 18};
        for (int i = 0; i < 6; ++i) {
            const int w = u * parts[i] / 10;
            form.labelled(p, keys[i], x, y, w, 34);
            x += w + 14;
        }
        y += 66;
    }

    std::string info = totals.interstate ? "Inter-state supply: IGST" : "Within the state: CGST + SGST";
    const Field* party = form.find("party");
    if (!party || party->id == 0 || trim(party->value).empty()) info += "   |   Walk-in: to be paid in full";
    if (is_finance()) {
        const std::string co = trim(form.value("fco"));
        info += "   |   Finance amount " + money(financed, false) + " by " + (co.empty() ? "the finance company" : co) +
                ", down payment " + money(text_to_paise(form.value("fdown")), false);
        p.text(left, y - 4, W, 20, info, accent_text(), kFontSmallBold, 'l');
    } else {
        p.text(left, y - 4, W, 20, info, text2(), kFontSmall, 'l');
    }
    y += 22;
    return p.text_width(info, is_finance() ? kFontSmallBold : kFontSmall);
}

void DocForm::draw_table(Painter& p, int left, int W, int y, int T, int info_w)
{
    Books& b = app->books;
    bool batch = false, expiry = false, cess = false;
    for (int n : rows)
        if (const ::Item* it = row_item(n)) {
            batch |= it->batches;
            expiry |= it->expiry;
            cess |= it->cess_rate > 0 || it->cess_qty > 0;
        }
    enum C { kNo, kItem, kBatch, kExpiry, kQty, kUnit, kPrice, kDiscPct, kDiscAmt, kTax, kCess, kAmount, kDel };
    std::vector<Col> cols;
    std::vector<C> which;
    auto col = [&](C c, const char* title, int w, char align) {
        cols.push_back({title, w, align});
        which.push_back(c);
    };
    // A narrow window narrows the figure columns, so an item's name keeps its room.
    const bool narrow = W < 1000, narrowest = W < 700;
    auto nw = [narrow, narrowest](int wide, int tight) { return narrowest ? tight * 7 / 8 : narrow ? tight : wide; };
    col(kNo, "#", nw(36, 32), 'l');
    col(kItem, "ITEM", 0, 'l');
    if (batch) col(kBatch, "BATCH / SERIAL", nw(170, 130), 'l');
    if (expiry) col(kExpiry, "EXPIRY", nw(120, 104), 'l');
    col(kQty, "QTY", nw(90, 72), 'r');
    col(kUnit, "UNIT", nw(60, 50), 'l');
    col(kPrice, opt.rate_incl ? "PRICE (INCL. GST)" : "PRICE / UNIT", nw(140, 116), 'r');
    if (opt.disc_pct) col(kDiscPct, "DISC %", nw(80, 64), 'r');
    if (opt.disc_amt) col(kDiscAmt, "DISC \xE2\x82\xB9", nw(100, 80), 'r');
    col(kTax, "TAX", nw(110, 96), 'r');
    if (cess) col(kCess, "CESS", nw(90, 76), 'r');
    col(kAmount, "AMOUNT", nw(130, 116), 'r');
    col(kDel, "", nw(36, 32), 'l');

    std::vector<RowFigures> figures;
    for (size_t i = 0; i < rows.size(); ++i) figures.push_back(row_figures(i));
    // The item keeps a readable width: when the columns leave it less, the other
    // columns narrow toward what their texts and titles need (a title may condense),
    // and a name still too long for its box wraps onto two lines.
    int fixed = 0;
    for (const Col& c : cols) fixed += c.width;
    if (const int short_by = kItemRoom - (W - fixed); short_by > 0) {
        auto widest = [&](int font, const std::function<std::string(size_t)>& text) {
            int w = 0;
            for (size_t i = 0; i < rows.size(); ++i) w = std::max(w, p.text_width(text(i), font));
            return w;
        };
        auto typed = [&](const char* prefix, const char* hint) {
            return widest(kFontBody, [&](size_t i) {
                const std::string v = form.value(row_key(prefix, rows[i]));
                return v.empty() ? std::string(hint) : v;
            });
        };
        std::vector<int> least(cols.size());
        int slack = 0;
        for (size_t k = 0; k < cols.size(); ++k) {
            int need = cols[k].width;
            const int title = p.text_width(cols[k].title, kFontSmallBold) * 3 / 4 + 22;
            switch (which[k]) {
            case kNo: need = std::max(title + 6, p.text_width(std::to_string(rows.size()), kFontBody) + 14); break;
            case kQty: need = std::max({44, title, typed("q", "") + 30}); break;
            case kPrice: need = std::max({64, title, typed("p", "") + 30}); break;
            case kDiscPct: need = std::max({44, title, typed("d", "0") + 30}); break;
            case kDiscAmt: need = std::max({44, title, typed("a", "0") + 30}); break;
            case kUnit:
                need = std::max(title, widest(kFontBody, [&](size_t i) {
                    const ::Item* it = row_item(rows[i]);
                    return it ? b.item_unit(it->id) : std::string();
                }) + 14);
                break;
            case kTax:
                need = std::max(title, widest(kFontSmall, [&](size_t i) {
                    return figures[i].rate.size() > figures[i].tax.size() ? figures[i].rate : figures[i].tax;
                }) + 18);
                break;
            case kCess:
                need = std::max(title, std::max(widest(kFontSmall, [&](size_t i) { return figures[i].cess_rate; }),
                                                widest(kFontSmall, [&](size_t i) { return figures[i].cess; })) + 18);
                break;
            case kAmount:
                need = std::max(title, widest(kFontBodyBold, [&](size_t i) { return figures[i].amount; }) + 18);
                break;
            case kDel: need = form.view_mode ? 8 : 32; break; // no remove marks in view mode
            default: break;
            }
            least[k] = std::min(need, cols[k].width);
            slack += cols[k].width - least[k];
        }
        const int take = std::min(short_by, slack);
        int given = 0;
        for (size_t k = 0; k < cols.size() && slack > 0; ++k) {
            const int cut = (cols[k].width - least[k]) * take / slack;
            cols[k].width -= cut;
            given += cut;
        }
        // What the rounding left goes to the first columns that can still give.
        for (size_t k = 0; k < cols.size() && given < take; ++k)
            if (cols[k].width > least[k] && cols[k].width > 0) {
                --cols[k].width;
                ++given;
            }
    }
    fit_columns(cols, W);

    // A name its box cannot show whole, even on two lines of the small font,
    // is written whole on a line of its own under the row's fields: every row
    // then grows by that line.
    int item_x = left, item_w = 0;
    for (size_t c = 0; c < cols.size(); ++c) {
        if (which[c] == kItem) {
            item_w = cols[c].width;
            break;
        }
        item_x += cols[c].width;
    }
    const int name_room = left + W - 12 - (item_x + 8);
    auto name_under = [&](int n) {
        const std::string name = trim(form.value(row_key("i", n)));
        if (name.empty()) return false;
        const int ww = item_w - 8 - 14; // as the item box wraps its name
        const std::vector<std::string> lines =
            wrap_lines(name, 2, [&](const std::string& s) { return p.text_width(s, kFontSmall) <= ww; });
        return lines.empty() || p.fit_text(lines.back(), kFontSmall, p.px(ww)).ellipsis ||
               p.text_width(lines.front(), kFontSmall) > ww;
    };
    bool tall = false;
    for (int n : rows) tall = tall || name_under(n);
    const int row_h = tall ? 54 : 42;

    card(p, left, y, W, T);
    p.fill(left + 1, y + 1, W - 2, 34, panel());
    table_head(p, left, y + 2, cols);
    const int visible = std::max((T - 46) / row_h, 1);

    // The rows shown: in view mode the empty ones take no room.
    std::vector<size_t> shown;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!form.view_mode || !trim(form.value(row_key("i", rows[i]))).empty()) shown.push_back(i);
    int focus = -1;
    const Field* f = form.focused_field();
    if (f && f->group.rfind("row", 0) == 0) {
        const int n = std::atoi(f->group.c_str() + 3);
        for (size_t s = 0; s < shown.size(); ++s)
            if (rows[shown[s]] == n) focus = static_cast<int>(s);
    }
    row_scroll.place(form, focus, visible, static_cast<int>(shown.size()));
    row_scroll.wheel_area(form, left, y, W, T);

    // The input a row has in a column, or none.
    auto input_of = [&](C c, const ::Item* it) -> const char* {
        switch (c) {
        case kItem: return "i";
        case kBatch: return it && it->batches && !quick::tracks_serials(b, it->id) ? "b" : nullptr;
        case kExpiry: return it && it->expiry ? "x" : nullptr;
        case kQty: return "q";
        case kPrice: return "p";
        case kDiscPct: return "d";
        case kDiscAmt: return "a";
        default: return nullptr;
        }
    };

    for (int s = 0; s < static_cast<int>(shown.size()); ++s) {
        const size_t i = shown[s];
        const int n = rows[i];
        const ::Item* it = row_item(n);
        if (!row_scroll.shows(s)) {
            // Not painted, but Tab and Enter still come to its fields.
            for (C c : which)
                if (const char* prefix = input_of(c, it)) form.out_of_view(row_key(prefix, n));
            continue;
        }
        const int ry = y + 40 + (s - row_scroll.first) * row_h;
        const double q = quick::leading_number(form.value(row_key("q", n)));
        const RowFigures& row = figures[i];
        int cx = left;
        for (size_t c = 0; c < cols.size(); ++c) {
            const int w = cols[c].width;
            if (const char* prefix = input_of(which[c], it)) form.input(p, row_key(prefix, n), cx + 4, ry, w - 8, 36);
            switch (which[c]) {
            case kNo: p.text(cx + 10, ry, 30, 36, std::to_string(s + 1), text2(), kFontBody, 'l'); break;
            case kBatch:
                if (it && it->batches && !input_of(kBatch, it)) { // a serial box
                    const std::string serials = form.value(row_key("b", n));
                    const size_t have = quick::split_list(serials).size();
                    const long long want = std::llround(q);
                    const bool full = static_cast<long long>(have) == want;
                    p.round_rect(cx + 4, ry, w - 8, 36, 6, full ? card_bg() : kSerialFill, border());
                    const std::string t = have == 0 ? "+ serial nos."
                                                    : std::to_string(have) + "/" + std::to_string(want) + ": " + serials;
                    p.text(cx + 12, ry, w - 24, 36, t, full ? text() : kSerialInk, kFontSmall, 'l');
                    if (!form.view_mode) form.add_click(cx + 4, ry, w - 8, 36, [this, n] { ask_serials(n); }, row_key("serials", n));
                }
                break;
            case kUnit: p.text(cx + 8, ry, w - 12, 36, it ? b.item_unit(it->id) : "", text2(), kFontBody, 'l'); break;
            case kTax:
                if (it) {
                    p.text(cx + 8, ry, w - 16, 18, row.rate, text2(), kFontSmall, 'r');
                    p.text(cx + 8, ry + 18, w - 16, 18, row.tax, text2(), kFontSmall, 'r');
                }
                break;
            case kCess:
                if (!row.cess.empty()) {
                    p.text(cx + 8, ry, w - 16, 18, row.cess_rate, text2(), kFontSmall, 'r');
                    p.text(cx + 8, ry + 18, w - 16, 18, row.cess, text2(), kFontSmall, 'r');
                }
                break;
            case kAmount:
                if (it) p.text(cx + 8, ry, w - 16, 36, row.amount, row.free ? green() : text(), kFontBodyBold, 'r');
                break;
            case kDel:
                if (it && rows.size() > 1 && !form.view_mode)
                    remove_mark(form, p, cx + 5, ry + 6, [this, n] { remove_row(n); }, row_key("remove row", n));
                break;
            default: break;
            }
            cx += w;
        }
        if (tall && name_under(n))
            p.text(item_x + 8, ry + 36, name_room, 16, trim(form.value(row_key("i", n))), text2(), kFontSmall, 'l');
        p.hline(left + 12, left + W - 12, ry + row_h - 3, grid_line());
    }
    if (static_cast<int>(shown.size()) > visible) {
        // Under the last row when there is room, else at the end of the information line above the table.
        const std::string hint = std::to_string(shown.size()) + " lines - Tab / Enter moves through them";
        if (T - 40 - visible * row_h < 20 && info_w + 24 + p.text_width(hint, kFontSmall) <= W)
            p.text(left, y - 26, W, 20, hint, muted(), kFontSmall, 'r');
        else
            p.text(left + 12, y + T - 22, 400, 20, hint, muted(), kFontSmall, 'l');
    }
}

int64_t DocForm::pending() const
{
    int64_t rest = totals.balance - settled_else;
    for (const quick::DocPayment& d : later) rest -= d.amount;
    return rest;
}

void DocForm::draw_bottom(Painter& p, const Rect& area, int left, int W, int yb, int B, int pay_room)
{
    const int TW = totals_width(W);
    const int L = W - TW - 24;
    // Money comes in on a sale and a purchase return, and goes out on a purchase and a sale return.
    const bool money_in = kind == quick::Kind::Sale || kind == quick::Kind::PurchaseReturn;
    int y = yb + 14;
    if (opt.note) {
        form.labelled(p, "note", left, yb + 14, L, 34);
        y = yb + 80;
    }
    const int head_y = y;
    p.text(left, y, 300, 22, money_in ? "RECEIVED BY" : "PAID BY", text2(), kFontSmallBold, 'l');
    int64_t later_sum = 0;
    for (const quick::DocPayment& d : later) later_sum += d.amount;
    const int64_t rest = pending();
    const std::string status = std::string(money_in ? "Received " : "Paid ") + money(totals.paid + later_sum, false) +
                               "     " + (rest >= 0 ? "Pending " + money(rest, false) : "More than the bill by " + money(-rest, false));
    // A narrow page leaves the status too little room beside the heading: then it goes below it.
    const Colour ink = rest == 0 ? green() : red();
    if (p.text_width(status, kFontBodyBold) <= W - 644) {
        p.text(left + 200, y, W - 644, 22, status, ink, kFontBodyBold, 'r');
    } else if (p.text_width(status, kFontSmallBold) <= L) {
        y += 22;
        p.text(left, y, L, 22, status, ink, kFontSmallBold, 'l');
    } else {
        // Too narrow for one line: what was received over what is pending.
        const size_t cut = status.find("     ");
        y += 22;
        p.text(left, y, L, 22, status.substr(0, cut), ink, kFontSmallBold, 'l');
        y += 22;
        p.text(left, y, L, 22, cut == std::string::npos ? std::string() : status.substr(cut + 5), ink, kFontSmallBold, 'l');
    }

    int m = 0, a = 0, t = 0;
    if (L * 28 < 19000) {
        m = L * 28 / 100;
        a = L * 32 / 100;
        t = L / 5;
    } else if (L * 32 < 22000) {
        m = 190;
        a = L * 32 / 100;
        t = L / 5;
    } else {
        m = 190;
        a = 220;
        t = L < 700 ? L / 5 : 140;
    }
    const int r = L - m - a - t;
    const bool two_rows = pay_lines_two_rows(W);
    y += 24;
    // The lines shown (in view mode those without a way take no room) and,
    // when they do not all fit, the window over them.
    std::vector<int> shown;
    int focus = -1;
    const Field* f = form.focused_field();
    for (int n : pays)
        if (!form.view_mode || !trim(form.value(row_key("pm", n))).empty()) {
            if (f && f->group == row_key("pay", n)) focus = static_cast<int>(shown.size());
            shown.push_back(n);
        }
    const int slot = two_rows ? 88 : 44;
    pay_rows.place(form, focus, pay_room < 0 ? static_cast<int>(shown.size()) : pay_room / slot,
                   static_cast<int>(shown.size()));
    if (pay_room >= 0) pay_rows.wheel_area(form, left, y, L, std::max(pay_room, slot));
    const int y_lines = y;
    if (pay_room >= 0 && pay_rows.count > pay_rows.visible && head_y != y - 24) // beside the heading when the status is below it
        p.text(left + 120, head_y, L - 120, 22, std::to_string(pay_rows.count) + " lines - Tab / Enter", muted(), kFontSmall, 'r');
    for (int s = 0; s < static_cast<int>(shown.size()); ++s) {
        const int n = shown[s];
        const bool way = !trim(form.value(row_key("pm", n))).empty();
        if (!pay_rows.shows(s)) {
            // Not painted, but Tab and Enter still come to its fields.
            form.out_of_view(row_key("pm", n));
            if (way)
                for (const char* prefix : {"pl", "pr", "pa"}) form.out_of_view(row_key(prefix, n));
            continue;
        }
        if (pay_room >= 0) y = y_lines + (s - pay_rows.first) * slot;
        if (two_rows) {
            // A narrow page: the way and the account on one row, the reference and the amount under them.
            const int mw = L * 56 / 100, tw = L * 35 / 100;
            form.input(p, row_key("pm", n), left, y, mw, 36);
            if (way) {
                form.input(p, row_key("pl", n), left + mw + 10, y, L - mw - 44, 36);
                form.input(p, row_key("pr", n), left, y + 44, L - tw - 44, 36);
                form.input(p, row_key("pa", n), left + L - tw - 34, y + 44, tw, 36);
            }
        } else {
            form.input(p, row_key("pm", n), left, y, m, 36);
            if (way) {
                form.input(p, row_key("pl", n), left + m + 10, y, a, 36);
                form.input(p, row_key("pr", n), left + m + a + 20, y, r - 64, 36);
                form.input(p, row_key("pa", n), left + m + a + r - 34, y, t, 36);
            }
        }
        if (pays.size() > 1 && !form.view_mode)
            remove_mark(form, p, left + L - 28, y + 5, [this, n] { remove_pay(n); }, row_key("remove payment", n));
        y += two_rows && way ? 88 : 44;
    }
    if (pay_room >= 0) y = y_lines + std::max(pay_room, slot);
    // The payments made later: under the payment lines, or, where the page is
    // too short for them there, in the totals card under the total.
    auto draw_later = [&](int x, int y, int w) {
        p.text(x, y, w, 22, money_in ? "RECEIVED LATER" : "PAID LATER", text2(), kFontSmallBold, 'l');
        y += 24;
        for (const quick::DocPayment& d : later) {
            const int h = later_height(p, d, w);
            p.text(x + 10, y, w - 20, 22, later_text(d), text(), kFontSmall, 'l');
            p.text(x + w - 160, y + h - 22, 150, 22, money(d.amount, false), green(), kFontSmallBold, 'r');
            App* ap = app;
            const int64_t pv = d.voucher;
            form.add_click(x, y, w, h, [ap, pv] {
                quick::Txn t;
                t.voucher = pv;
                open_txn(*ap, t);
            }, later_text(d));
            y += h;
        }
    };
    int later_h = later.empty() ? 0 : 24;
    for (const quick::DocPayment& d : later) later_h += later_height(p, d, L);
    const bool later_in_card = y + later_h > yb + 14 + B;
    if (!later.empty() && !later_in_card) draw_later(left, y, L);

    // Totals card.
    const int R = left + W;
    const int X = R - TW; // the card's left edge
    card(p, X, yb + 14, TW, B);
    p.text(X + 20, yb + 24, 200, 24, "Items value", text2(), kFontBody, 'l');
    p.text(R - 220, yb + 24, 200, 24, money(totals.taxable + totals.discount_share, true), text(), kFontBody, 'r');
    int ty = yb + 48;
    if (opt.bill_disc) {
        p.text(X + 20, yb + 50, TW - 190, 30, "Discount (incl. GST)", text2(), kFontBody, 'l');
        form.input(p, "bdisc", R - 160, yb + 50, 140, 30);
        ty = yb + 82;
        if (totals.discount_share != 0) {
            p.text(X + 20, yb + 82, TW - 40, 20, "taxable part " + money(totals.discount_share, false), muted(), kFontSmall, 'l');
            ty = yb + 102;
        }
    }
    auto line = [&](const std::string& label, int64_t v) {
        p.text(X + 20, ty, TW - 240, 22, label, text2(), kFontBody, 'l');
        p.text(R - 220, ty, 200, 22, money(v, true), text(), kFontBody, 'r');
        ty += 22;
    };
    line("Taxable value", totals.taxable);
    if (totals.interstate) {
        line("IGST", totals.igst);
    } else {
        line("CGST", totals.cgst);
        line("SGST", totals.sgst);
    }
    if (totals.cess != 0) line("Cess", totals.cess);
    if (totals.round_off != 0) line("Round off", totals.round_off);
    p.hline(X + 16, R - 16, ty + 4, border());
    p.text(X + 20, ty + 8, 100, 32, "Total", text(), kFontHeading, 'l');
    p.text(R - 260, ty + 8, 240, 32, money(totals.bill, false), text(), kFontTitle, 'r');
    if (!later.empty() && later_in_card) draw_later(X + 20, ty + 46, TW - 30);

    // Buttons.
    const int bottom = area.bottom;
    p.hline(area.left, area.right, bottom - 64, border());
    const int by = bottom - 56;
    struct Button {
        const char* label;
        int width, gap, style; // gap: the room kept towards the button before it
        std::function<void()> action;
    };
    std::vector<Button> right, lefts;
    right.push_back({"Save", 130, 0, kPrimary, [this] { save(0); }});
    if (!form.view_mode) {
        right.push_back({"Save & New", 128, 8, kAccentOutline, [this] { save(1); }});
        right.push_back({"Save & Print", 128, 8, kAccentOutline, [this] { save(2); }});
        right.push_back({"Cancel", 100, 10, kNeutral, [this] { back(); }});
    } else {
        right.push_back({"Close", 100, 10, kNeutral, [this] { back(); }});
    }
    if (voucher != 0) {
        App* ap = app;
        const int64_t v = voucher;
        const Field* pf = form.find("party");
        const Ledger* pl = pf && pf->id != 0 && !trim(pf->value).empty() ? app->books.ledger_by_id(pf->id) : nullptr;
        const std::string phone = pl ? pl->phone : "";
        lefts.push_back({"Print", 86, 0, kNeutral, [ap, v] { ap->ui->print_voucher(*ap, v); }});
        lefts.push_back({"Preview", 96, 8, kNeutral, [ap, v] { preview_voucher(*ap, v); }});
        lefts.push_back({"Share PDF", 112, 8, kNeutral, [ap, v, phone] { share_invoice_pdf(*ap, v, phone); }});
        lefts.push_back({"WhatsApp", 112, 8, kGreen, [ap, v, phone] { share_invoice_text(*ap, v, phone); }});
        if (form.view_mode) lefts.push_back({"Delete", 90, 8, kRedOutline, [this] { ask_delete(); }});
    }
    int want = 16;
    for (const auto* group : {&right, &lefts})
        for (const Button& b : *group) want += b.width + b.gap;
    // A narrow page: each button as wide as its words need; a button on the
    // left that would reach those on the right is left out (Alt+P still prints).
    if (want > W)
        for (auto* group : {&right, &lefts})
            for (Button& b : *group) {
                const std::string shown = form.view_mode && std::string(b.label) == "Save" ? "Edit  (E)" : b.label;
                b.width = std::min(b.width, p.text_width(shown, kFontBodyBold) + 26);
            }
    int x = R;
    for (Button& b : right) {
        x -= b.gap + b.width;
        form.button(p, x, by, b.width, 42, b.label, b.style, std::move(b.action));
    }
    const int right_left = x;
    if (voucher != 0) {
        x = left;
        for (Button& b : lefts) {
            if (x + b.gap + b.width > right_left - 16) break;
            form.button(p, x + b.gap, by, b.width, 42, b.label, b.style, std::move(b.action));
            x += b.gap + b.width;
        }
    } else {
        // The key hint takes the room left of the buttons.
        p.text(left, by, std::max(100, right_left - 16 - left), 42, "Ctrl+A save   Alt+C create   F12 configure   Ctrl+Q quit", muted(),
               kFontSmall, 'l');
    }
}

void DocForm::ask_delete()
{
    App* a = app;
    if (!a->can("delete_vouchers")) {
        a->status("Your role cannot delete entries", true);
        return;
    }
    const int64_t v = voucher;
    a->confirm("Delete this " + quick::kind_title(kind) + " (and the payments made with it)?", [this, a, v] {
        try {
            quick::delete_doc(a->books, v);
        } catch (const std::exception& e) {
            a->status(e.what(), true);
            return;
        }
        unsaved = false;
        a->pop();
        a->status("Deleted", false);
    }, nullptr);
}

}
