// The Modern reports hub: its cards, their drawing and the opening of a report.
#include "ui/modern/reports/reports.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "quick/lists.h"
#include "reports/gst_reports.h"
#include "reports/report.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/reports/mreport.h"
#include "util/dates.h"

namespace mui {

// Shows the reports as cards, four to a row under their group names, and turns a click into a
// request. The list of groups is built once, on first use, and drives the drawing: each card's
// kind and arg go from its click to open_report. That fills a request with the application's
// period and pushes a report screen, except for "party", which first pushes a menu whose entries
// each carry a finished request. Drawing also works out how far the page can scroll.
const std::vector<Reports::Group>& Reports::groups()
{
    static const std::vector<Group> all = {
        {"Transactions",
         {{"Sale Report", "register", "Sales", "every sale invoice"},
          {"Purchase Report", "register", "Purchase", "every purchase bill"},
          {"Day Book", "daybook", "", "all entries day by day"},
          {"Cash & Bank Book", "cashbank", "", "money in and out"}}},
        {"Parties",
         {{"Party Statement", "party", "", "one party's ledger"},
          {"Receivables (ageing)", "receivable", "", "who owes you"},
          {"Payables (ageing)", "payable", "", "whom you owe"},
          {"All Parties", "ledgers", "", "list with balances"}}},
        {"GST",
         {{"GSTR-1", "gstr1", "", "outward supplies"},
          {"GSTR-3B", "gstr3b", "", "monthly summary"},
          {"GST Corrections", "gstfix", "", "entries to fix before filing"}}},
        {"Items and Stock",
         {{"Stock Summary", "stock", "", "quantity and value"},
          {"Item List", "items", "", "HSN, GST, stock"},
          {"Item-wise Profit", "profit", "", "gross profit by item"}}},
        {"Business Status",
         {{"Profit & Loss", "pl", "", "income and expenses"},
          {"Balance Sheet", "bs", "", "assets and liabilities"},
          {"Trial Balance", "tb", "", "all ledgers"},
          {"Cash Flow", "cashflow", "", "money in and out by month"},
          {"Ratio Analysis", "ratio", "", "key ratios"}}},
    };
    return all;
}

void Reports::open_report(App& app, const std::string& kind, const std::string& arg)
{
    RQuery q;
    q.from = app.from;
    q.to = app.to;
    q.vtype = arg;
    // Every kind but "party" goes straight to the engine under its own name. "party" is only a
    // word of this hub: it leads to the menu below, and the request that comes out of it has the
    // kind "ledger".
    if (kind != "party") {
        q.kind = kind;
        open_on_return_period(q, app.books, app.entry_date());
        app.push(make_mreport(app, q));
        return;
    }
    const std::vector<quick::PartyRow> parties = quick::party_list(app.books, 99991231);
    if (parties.empty()) {
        app.status("No parties yet", false);
        return;
    }
    std::vector<MenuEntry> entries;
    App* a = &app;
    for (const quick::PartyRow& r : parties) {
        // Each entry gets its own copy of the request, so the period is the one in force when the
        // menu was opened.
        RQuery pq = q;
        pq.kind = "ledger";
        pq.id = r.id;
        entries.push_back(MenuEntry{r.name, [a, pq] {
                                        // The menu is taken off before the report is pushed, so
                                        // the report stands in its place and closing the report
                                        // leads back to what was under the menu.
                                        a->pop();
                                        a->push(make_mreport(*a, pq));
                                    }});
    }
    app.push(app.ui->make_search_menu(app, "Party Statement - choose the party", std::move(entries)));
}

std::string Reports::heading(const App& app)
{
    return "Reports for " + fmt_date(app.from) + " to " + fmt_date(app.to);
}

void Reports::draw(Painter& p, const Rect& a)
{
    // S is subtracted from each starting height, so the whole page moves together, the heading and
    // the link included.
    const int L = a.left, T = a.top, B = a.bottom, W = a.width(), S = scroll;
    p.text(L + 20, T + 16 - S, W - 40, 30, heading(*app), text(), kFontHeading, 'l');
    App* ap = app;
    form.link(p, L + W - 220, T + 16 - S, 200, 30, "Change period (Alt+F2)",
              [ap] { ap->push(ap->ui->make_period(*ap, &ap->from, &ap->to, nullptr)); }, 'r');
    // The 88 is two margins of 20 and three gaps of 16. With W = 1000 a card is 228 wide, and the
    // four start at 20, 264, 508 and 752.
    const int cw = (W - 88) / 4;
    int y = T + 60 - S;
    const int mx = form.mouse_x, my = form.mouse_y;
    for (const Group& g : groups()) {
        p.text(L + 20, y, W - 40, 26, g.name, text2(), kFontSmallBold, 'l');
        const int n = static_cast<int>(g.cards.size());
        for (int i = 0; i < n; ++i) {
            const Card& c = g.cards[i];
            // The remainder picks the column and the quotient the row, so a fifth card (i = 4)
            // starts a new row 84 lower: 70 for the card and 14 of gap.
            const int x = L + 20 + (i % 4) * (cw + 16), cy = y + 30 + (i / 4) * 84;
            card(p, x, cy, cw, 70);
            if (x <= mx && mx < x + cw && cy <= my && my < cy + 70)
                p.round_rect(x, cy, cw, 70, 8, panel(), Palette::accent);
            p.text(x + 16, cy + 10, cw - 32, 26, c.title, text(), kFontBodyBold, 'l');
            p.text(x + 16, cy + 36, cw - 32, 22, c.about, text2(), kFontSmall, 'l');
            const std::string kind = c.kind, arg = c.arg;
            form.add_click(x, cy, cw, 70, [ap, kind, arg] { open_report(*ap, kind, arg); }, c.title);
        }
        // The rows are rounded up: four cards take 30 + 84 + 14 = 128 and five take 30 + 168 + 14
        // = 212.
        y += n == 0 ? 44 : 30 + (n + 3) / 4 * 84 + 14;
    }
    p.text(L + 20, y, W - 40, 22, "Click a line to open it. Print and Export are on top of each report; Esc comes back.",
           muted(), kFontSmall, 'l');
    // Adding S back gives the height of the page as if unscrolled, so the limit stays the same
    // while scrolling. The 40 leaves room for the hint line: a page ending at 900 with B = 800 can
    // scroll by 140.
    max_scroll = std::max(0, y + S + 40 - B);
}

}
