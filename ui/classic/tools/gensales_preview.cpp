// The Generate Sales preview: totals worked out once, the page painted from them and the
// planned invoices (only the rows that fit), its keys, the discard question and the items
// pop-up of one invoice.
#include "ui/classic/tools/gensales_preview.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "ui/classic/framework/table_preview.h"
#include "ui/classic/menus/menu_builders.h"
#include "ui/classic/tools/gensales_save.h"
#include "util/dates.h"
#include "util/money.h"

namespace {

// Shift is not looked at, so a key pressed with Shift still counts as plain.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// The table's columns: title, width, right-aligned. The Items column takes what is left.
struct Column {
    const char* title;
    int width;
    char align;
};
// The widths here add up to 730, the figure paint subtracts to size the Items column, so a changed
// width must change that figure too. The order must match the cells array in paint.
constexpr Column kColumns[] = {{"Sr", 50, 'r'},     {"Date", 90, 'l'},     {"Party", 190, 'l'}, {"Items", 0, 'l'},
                               {"Lines", 60, 'r'},  {"Taxable", 120, 'r'}, {"GST", 100, 'r'},   {"Total", 120, 'r'}};
constexpr int kItemsColumn = 3;
// The header band ends at 144 + 26 = 170, which leaves a gap of 4 above the first row.
constexpr int kTableTop = 174;  // the first row, below the top of the screen
constexpr int kRow = 22;

std::string blank_amount(int64_t paise) { return fmt_amount(paise, true); }

}

// Adds up the planned invoices once, so that a repaint only formats stored sums. The plan must
// therefore be finished before the preview is made, and a later change to its list would not reach
// the totals.
SalesPreview::SalesPreview(App& app, std::shared_ptr<gensales::SalesPlanner> p, const gensales::GenSettings& s,
                           std::string vtype, Screen* settings_form)
    : app_ref(app), plan(std::move(p)), settings(s), vtype_name(std::move(vtype)), form(settings_form)
{
    std::set<int32_t> dates;
    for (const PlannedSale& sale : plan->list) {
        taxable += sale.taxable;
        tax += sale.tax;
        total += sale.total;
        // What rounding added or took away: taxable 10000, tax 525 and total 10500 paise give -25.
        round_off += sale.total - sale.taxable - sale.tax;
        cost += sale.cost;
        lines += sale.lines;
        // The set keeps one entry per date, so three invoices on one day count as one day with
        // sales.
        dates.insert(sale.voucher.date);
    }
    days = static_cast<int32_t>(dates.size());
    // Invoices that could not be made, not remarks: one slot may leave several lines.
    problems = static_cast<int32_t>(plan->unmade);
}

std::vector<KeyButton> SalesPreview::side_buttons() const
{
    return {KeyButton{"Enter", "Items", VK_RETURN}, KeyButton{"Ctrl+A", "Save all", 'A', true, false},
            KeyButton{"Esc", "Discard", VK_ESCAPE}};
}

std::vector<KeyButton> SalesPreview::key_bar() const
{
    return {KeyButton{"A", "Accept (save all)", 'A', true, false}, KeyButton{"Esc", "Discard", VK_ESCAPE}};
}

// ---- what is shown ----

std::vector<std::pair<std::string, std::string>> SalesPreview::tiles() const
{
    const int32_t n = count();
    std::string profit = "PROFIT";
    // Without a cost the percentage would divide by zero, so the caption stays bare. Multiplying
    // by 10000 before rounding and dividing by 100 after keeps two decimals: taxable 40000 on cost
    // 30000 gives 3333.33, then 3333, then 33.33.
    if (cost > 0) {
        const double pct = std::round(static_cast<double>(taxable - cost) * 10000.0 / static_cast<double>(cost)) / 100.0;
        profit += "  " + fmt_qty(pct) + "% ON COST";
    }
    // The average is a whole-number division, so a part of a paisa is dropped: 10000 over 3
    // invoices gives 3333. An empty plan shows a dash instead of dividing by zero.
    return {{"INVOICES", fmt_int(n)},
            {"DAYS WITH SALES", fmt_int(days)},
            {"TAXABLE VALUE", blank_amount(taxable)},
            {"GST", blank_amount(tax)},
            {"INVOICE TOTAL", blank_amount(total)},
            {"AVERAGE INVOICE", n == 0 ? std::string("-") : blank_amount(total / n)},
            {profit, blank_amount(taxable - cost)}};
}

std::string SalesPreview::summary_line() const
{
    std::string s = fmt_int(lines) + " item line(s)";
    if (round_off != 0) s += "    Round off " + blank_amount(round_off);
    if (problems != 0) s += "    " + plan->unmade_text();
    if (!plan->unplaced.empty()) s += "    could not be placed: " + plan->unplaced;
    return s;
}

std::string SalesPreview::items_text(const PlannedSale& s) const
{
    std::string out;
    for (const Entry& e : s.voucher.entries)
        for (const InvLine& l : e.inv) {
            if (!out.empty()) out += ", ";
            // An item id the books do not find gives a blank name, but its quantity is still
            // shown.
            const Item* it = app_ref.books.item_by_id(l.item);
            out += (it ? it->name : std::string()) + " x " + fmt_qty(l.qty);
        }
    return out;
}

// Lists the party header, then the stock lines with unit and rate, then the entries without stock.
// An entry that carries stock gets no row of its own, since its lines stand for it.
std::vector<std::string> SalesPreview::item_rows(const PlannedSale& s) const
{
    const Books& b = app_ref.books;
    const Voucher& v = s.voucher;
    std::vector<std::string> rows;
    rows.push_back("#" + b.ledger_name(v.party) + "   " + fmt_date(v.date) + "   Total " + blank_amount(s.total));
    for (const Entry& e : v.entries)
        for (const InvLine& l : e.inv) {
            const Item* it = b.item_by_id(l.item);
            const Unit* u = it ? b.unit_by_id(it->unit) : nullptr;
            const std::string rate = l.rate == 0 ? std::string() : fmt_amount(to_paise(l.rate), true);
            rows.push_back((it ? it->name : std::string()) + "    " + fmt_qty(l.qty, u ? u->symbol : std::string()) +
                           " @ " + rate + "  =  " + blank_amount(l.amount));
        }
    // Entries lie on both sides of the voucher and so differ in sign; the row shows the size only.
    for (const Entry& e : v.entries)
        if (e.inv.empty() && e.ledger != v.party)
            rows.push_back("#" + b.ledger_name(e.ledger) + "   " + blank_amount(e.amount < 0 ? -e.amount : e.amount));
    return rows;
}

// Takes off 30 for the footer and 174 for what stands above the rows. Top 0 and bottom 700 leave
// 496, and 496 / 22 gives 22 rows. Space for less than two full rows (44), even a negative one,
// gives 1, so callers can count on at least one row.
int32_t SalesPreview::rows_that_fit(int top, int bottom)
{
    const int space = bottom - 30 - (top + kTableTop);
    return space <= 43 ? 1 : space / kRow;
}

std::pair<std::string, std::string> SalesPreview::paging_texts(int32_t rows_fit) const
{
    const int32_t n = count();
    if (n <= rows_fit) return {};
    // One fitting row is given up to the paging line. paint works out the same number, and the two
    // must agree or the count below is wrong. With 50 invoices, 22 rows and first at 10, 21 show
    // and 50 - 31 = 19 are below.
    const int32_t shown = std::max(rows_fit - 1, 1);
    const int32_t below = n - (first + shown);
    std::string left = below > 0 ? "\xE2\x96\xBC " + fmt_int(below) + " more" : std::string("\xE2\x96\xB2 end of the list");
    std::string right = first > 0 ? fmt_int(first) + " above   |   " : std::string();
    right += "Total " + fmt_int(n) + " invoices";
    return {left, right};
}

// ---- painting ----

void SalesPreview::paint(Painter& p, const Rect& r)
{
    const Books& b = app_ref.books;
    const int W = r.width(), top = r.top, B = r.bottom;
    p.fill(r.left, r.top, W, r.height(), Palette::panel);
    p.text(0, top + 6, W, 24, "Generated Sales - Preview  (not saved yet)", Palette::accent_hover, kFontHeading, 'c');
    p.text(0, top + 30, W, 18,
           b.info.name + "   " + vtype_name + "   " + fmt_date(settings.from) + " to " + fmt_date(settings.to),
           Palette::text_secondary, kFontSmall, 'c');

    std::vector<PreviewCard> cards;
    for (auto& [caption, value] : tiles()) cards.push_back(PreviewCard{caption, value});
    paint_preview_cards(p, top, W, cards);

    const bool short_of = problems != 0 || !plan->unplaced.empty();
    p.text(16, top + 120, W - 32, 18, summary_line(), short_of ? Palette::error : Palette::text_secondary,
           kFontSmall, 'l');

    // The columns, from x 16, each where the previous ends.
    int xs[8], ws[8];
    int x = 16;
    for (int c = 0; c < 8; ++c) {
        // 32 is the two side margins of 16. At a width of 1200 Items gets 1200 - 32 - 730 = 438;
        // it is never given less than 120.
        ws[c] = c == kItemsColumn ? std::max(W - 32 - 730, 120) : kColumns[c].width;
        xs[c] = x;
        x += ws[c];
    }
    p.fill(16, top + 144, W - 32, 26, Palette::soft);
    for (int c = 0; c < 8; ++c)
        p.text(xs[c] + 4, top + 144, ws[c] - 8, 26, kColumns[c].title, Palette::text_secondary, kFontSmallBold,
               kColumns[c].align);

    const int32_t n = count();
    const int32_t fit = rows_that_fit(top, B);
    const int32_t shown = n > fit ? std::max(fit - 1, 1) : fit;
    // Scrolling is settled here, not in key: the window moves just far enough to hold the
    // selection. With 21 rows shown, first at 0 and the selection at 30, first becomes 10 and rows
    // 10 to 30 are painted. paging_texts reads first, so it must be called after this.
    if (sel < first) first = sel;
    if (sel >= first + shown) first = sel - shown + 1;
    first = std::max(first, 0);

    int y = top + kTableTop;
    for (int32_t i = first; i < first + shown && i < n; ++i, y += kRow) {
        const PlannedSale& s = plan->list[static_cast<size_t>(i)];
        const bool selected = i == sel;
        if (selected) p.fill(18, y, W - 36, kRow, Palette::selection);
        const Colour ink = selected ? Palette::selection_text : Palette::text;
        const Colour items_ink = selected ? Palette::selection_text : Palette::text_secondary;
        int32_t inv_lines = 0;
        for (const Entry& e : s.voucher.entries) inv_lines += static_cast<int32_t>(e.inv.size());
        const std::string cells[8] = {std::to_string(i + 1),       fmt_date(s.voucher.date),
                                      b.ledger_name(s.voucher.party), items_text(s),
                                      std::to_string(inv_lines),    blank_amount(s.taxable),
                                      blank_amount(s.tax),          blank_amount(s.total)};
        for (int c = 0; c < 8; ++c)
            p.text(xs[c] + 4, y, ws[c] - 8, kRow, cells[c], c == kItemsColumn ? items_ink : ink, kFontBody,
                   kColumns[c].align);
    }

    // y now stands just below the last painted row, or on the first row when the plan is empty, so
    // either message takes the next free row.
    if (n == 0) {
        p.text(24, y, W - 48, kRow, "No invoice could be made (see the reason above)", Palette::error, kFontItalic, 'l');
    } else if (n > fit) {
        const auto [left, right] = paging_texts(fit);
        p.text(30, y, W / 2, kRow, left, Palette::accent_hover, kFontSmallBold, 'l');
        p.text(W / 2, y, W / 2 - 30, kRow, right, Palette::text_secondary, kFontSmall, 'r');
    }

    p.hline(16, W - 16, B - 28, Palette::border);
    p.text(16, B - 26, W - 32, 24,
           "Enter: the invoice's items      Ctrl+A: save all " + fmt_int(n) +
               " invoices      Esc: discard (back to the settings)",
           Palette::accent_hover, kFontBodyBold, 'l');
}

// ---- keys ----

bool SalesPreview::key(const Key& k)
{
    // Typed characters are swallowed; commands are taken from key codes only. Each path returns
    // true, unknown keys included.
    if (k.ch != 0) return true;
    const int32_t n = count();
    switch (k.vk) {
    case 'A':
        // Ctrl or Alt, but not both: on Windows AltGr arrives as the two together and must not
        // start a save.
        if (k.ctrl != k.alt) save();
        break;
    case VK_ESCAPE:
        if (plain(k)) ask_discard();
        break;
    case 'Q':
        if (k.ctrl && !k.alt) ask_discard();
        break;
    case VK_RETURN:
        // The bound keeps show_items from indexing into an empty plan.
        if (plain(k) && sel < n) show_items();
        break;
    case VK_DOWN:
        // The outer max matters for an empty plan, where min(1, -1) gives -1 and is brought back
        // to 0.
        if (plain(k)) sel = std::max(std::min(sel + 1, n - 1), 0);
        break;
    case VK_UP:
        if (plain(k)) sel = std::max(sel - 1, 0);
        break;
    case VK_NEXT:
        if (plain(k)) sel = std::max(std::min(sel + 20, n - 1), 0);
        break;
    case VK_PRIOR:
        if (plain(k)) sel = std::max(sel - 20, 0);
        break;
    case VK_HOME:
        if (!k.alt) sel = 0;
        break;
    case VK_END:
        if (!k.alt) sel = std::max(n - 1, 0);
        break;
    default:
        break;
    }
    return true;
}

void SalesPreview::save() { start_gensales_save(app_ref, plan, settings, vtype_name, this, form); }

// The closure runs after this call, so it keeps its own pointers. Removing the screen may destroy
// it, so the message goes through the app and self is not touched afterwards.
void SalesPreview::ask_discard()
{
    App* a = &app_ref;
    Screen* self = this;
    a->confirm(
        "Discard the " + fmt_int(count()) + " invoices made?",
        [a, self] {
            a->remove_screen(self);
            a->status("Discarded - nothing was saved", false);
        },
        nullptr);
}

// Needs a selection inside the list, which key checks before calling. The entries carry a null
// action: they are there to be read.
void SalesPreview::show_items()
{
    const PlannedSale& s = plan->list[static_cast<size_t>(sel)];
    std::vector<MenuEntry> entries;
    for (std::string& row : item_rows(s)) entries.push_back(MenuEntry{std::move(row), nullptr});
    app_ref.push(make_menu(app_ref, "Invoice " + std::to_string(sel + 1) + " - items", entries, true));
}

std::unique_ptr<Screen> open_gensales_preview(App& app, std::shared_ptr<gensales::SalesPlanner> plan,
                                              const gensales::GenSettings& settings, Screen* form)
{
    // The text compared must stay equal to the title_text set in make_generate_sales_form.
    if (!form && app.top() && app.top()->title() == "Generate Sales") form = app.top();
    const VoucherType* t = app.books.vtype_by_id(settings.vtype);
    return std::make_unique<SalesPreview>(app, std::move(plan), settings, t ? t->name : std::string(), form);
}
