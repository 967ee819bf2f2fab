/*
 * Draws the fixed assets page for a chosen period: summary cards, the asset register and the list
 * of asset purchases. load() fills both row lists from the books, and draw() calls it whenever the
 * loaded flag is down, so clearing that flag is how a refresh is requested. Each draw also
 * registers the click areas for the rows it shows. A register row opens its ledger report, a
 * purchase row opens its voucher, and the button and the add keys share the same opener with
 * voucher 0.
 */
#include "ui/modern/cash/assets.h"
#include "ui/modern/masters/report_openers.h"

#include <algorithm>
#include <map>
#include <memory>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "quick/expenses.h"
#include "quick/extras.h"
#include "reports/report.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/lists/open_txn.h"
#include "ui/modern/lists/periods.h"
#include "ui/modern/reports/mreport.h"
#include "util/dates.h"

namespace mui {

namespace {

constexpr int kRowH = 34;
constexpr const char* kNoAssets = "No fixed assets yet - + Add Asset Purchase";

}

std::string depreciation_text(const quick::AssetRow& row)
{
    // A zero rate shows a dash and hides the method too. Other rates borrow the money formatter,
    // so they are written the way amounts are.
    if (row.dep_rate == 0) return "-";
    return amount_field_text(to_paise(row.dep_rate)) + "% " + row.dep_method;
}

void Assets::load()
{
    Books& books = app->books;
    int32_t from = 0, to = 0;
    period_range(*app, form.value("period"), &from, &to);
    register_rows = quick::asset_register(books, from, to);
    purchases = quick::expense_txns(books, from, to, true);
    // Set last, so if either query throws the flag stays down and the next draw tries again.
    loaded = true;
}

void Assets::open_asset(int64_t ledger)
{
    open_ledger_report(*app, ledger);
}

void Assets::draw(Painter& p, const Rect& a)
{
    if (!loaded && can_load()) load();
    const int L = a.left, T = a.top, W = a.width(), B = a.bottom;
    form.labelled(p, "period", L + 20, T + 16, 220, 34);
    form.button(p, L + W - 260, T + 32, 240, 40, "+ Add Asset Purchase", kPrimary, asset_opener(*app, 0));

    int64_t total = 0, added = 0, book = 0;
    for (const quick::AssetRow& r : register_rows) {
        // The first card counts opening value plus additions, before anything sold or depreciated.
        // Opening 1,000 with 200 added shows 1,200 whatever the reductions; the book value comes
        // from the register's own closing figure.
        total += r.opening + r.additions;
        added += r.additions;
        book += r.closing;
    }
    const std::string captions[] = {"Assets (" + std::to_string(register_rows.size()) + ")", "Bought in this period",
                                    "Book value"};
    const int64_t figures[] = {total, added, book};
    const Colour inks[] = {accent_text(), accent_text(), green()};
    for (int i = 0; i < 3; ++i) {
        const int x = L + 20 + i * 276;
        card(p, x, T + 90, 260, 78);
        p.text(x + 16, T + 100, 228, 22, captions[i], text2(), kFontBody, 'l');
        p.text(x + 16, T + 124, 228, 32, money(figures[i], false), inks[i], kFontTitle, 'l');
    }

    const int mx = form.mouse_x, my = form.mouse_y;
    const int R = B - (T + 184) - 16;
    const int panel = T + 184;
    // The register takes 55% of the free height but at least 150 pixels. With R at 600 it gets
    // 330; with R at 200, 11000 is under the limit and it gets 150.
    const int ph = R * 55 > 15099 ? R * 55 / 100 : 150;
    card(p, L + 20, panel, W - 40, ph);
    p.text(L + 36, panel + 8, W - 72, 26, "Asset Register", text(), kFontHeading, 'l');
    std::vector<Col> cols = {{"Asset", 0, 'l'},       {"First bought", 120, 'l'},       {"Opening", 140, 'r'},
                             {"Added", 140, 'r'},     {"Sold / Depreciated", 160, 'r'}, {"Book value", 150, 'r'},
                             {"Dep. %", 90, 'r'}};
    fit_columns(cols, W - 60);
    table_head(p, L + 30, panel + 38, cols);
    p.hline(L + 30, L + W - 30, panel + 70, border());
    if (register_rows.empty())
        p.text(L + 40, panel + 78, W - 80, 30, kNoAssets, muted(), kFontItalic, 'l');
    int top = panel + 74;
    for (const quick::AssetRow& r : register_rows) {
        // Rows that would not fit whole are neither drawn nor clickable. A panel 330 high has room
        // for seven, though the card above still counts and totals every asset.
        if (!(top + kRowH < panel + ph - 5)) break;
        if (my >= top && my < top + 32 && mx >= L + 28 && mx < L + W - 28)
            p.round_rect(L + 28, top, W - 56, 32, 5, mui::hover());
        // Cells are indexed by column number, so their order and count must match cols.
        const std::string cells[] = {r.name,
                                     r.first_addition ? fmt_date(static_cast<Date>(r.first_addition)) : "-",
                                     money(r.opening, false),
                                     money(r.additions, false),
                                     money(r.reductions, false),
                                     money(r.closing, false),
                                     depreciation_text(r)};
        int x = L + 30;
        for (size_t c = 0; c < cols.size(); ++c) {
            p.text(x + 10, top, cols[c].width - 20, 32, cells[c], text(), c == 0 || c == 5 ? kFontBodyBold : kFontBody,
                   cols[c].align);
            x += cols[c].width;
        }
        p.hline(L + 34, L + W - 34, top + 33, grid_line());
        // The id is copied because the click runs after the loop, when the row reference is gone.
        const int64_t id = r.id;
        form.add_click(L + 28, top, W - 56, 32, [this, id] { open_asset(id); }, r.name);
        top += kRowH;
    }

    const int P = panel + ph + 14;
    // The purchases get what the register leaves: 256 pixels when R is 600. With R at 200 only 36
    // remain, so the card is drawn 40 high and the row loop, which uses PH itself, draws nothing.
    const int PH = R - ph - 14;
    card(p, L + 20, P, W - 40, std::max(PH, 40));
    p.text(L + 36, P + 8, W - 72, 26, "Asset Purchases", text(), kFontHeading, 'l');
    std::vector<Col> pcols = {{"Date", 110, 'l'}, {"No.", 110, 'l'}, {"Asset (supplier)", 0, 'l'}, {"Amount", 180, 'r'}};
    fit_columns(pcols, W - 60);
    table_head(p, L + 30, P + 38, pcols);
    p.hline(L + 30, L + W - 30, P + 70, border());
    if (purchases.empty())
        p.text(L + 40, P + 78, W - 80, 30, "Nothing bought in this period", muted(), kFontItalic, 'l');
    top = P + 74;
    for (const quick::Txn& t : purchases) {
        if (!(top + kRowH < P + PH - 5)) break;
        if (my >= top && my < top + 32 && mx >= L + 28 && mx < L + W - 28)
            p.round_rect(L + 28, top, W - 56, 32, 5, mui::hover());
        const std::string cells[] = {fmt_date(static_cast<Date>(t.date)), t.number, t.party, money(t.amount, false)};
        int x = L + 30;
        for (size_t c = 0; c < pcols.size(); ++c) {
            p.text(x + 10, top, pcols[c].width - 20, 32, cells[c], text(), c == 2 ? kFontBodyBold : kFontBody,
                   pcols[c].align);
            x += pcols[c].width;
        }
        p.hline(L + 34, L + W - 34, top + 33, grid_line());
        form.add_click(L + 28, top, W - 56, 32, asset_opener(*app, t.voucher));
        top += kRowH;
    }
}

bool Assets::on_key(const Key& k)
{
    // Keys that carry a character are left unhandled, so typing into a field never triggers the
    // shortcuts.
    if (k.ch != 0) return false;
    if ((k.vk == 'N' && k.alt && !k.ctrl) || (k.vk == VK_INSERT && !k.alt && !k.ctrl)) {
        asset_opener(*app, 0)();
        return true;
    }
    if (k.vk == 'R' && k.ctrl && !k.alt) {
        // Nothing is read here; the next draw() sees the cleared flag and reloads for the period
        // then selected.
        loaded = false;
        return true;
    }
    return false;
}

}
