// The Auto Entry menu and the depreciation posting form. The posting itself is the
// books' (core/depreciation): it asks the roles, replaces only its own tagged journal
// and writes everything in one savepoint.
#include "ui/classic/tools/tools_menu.h"

#include <stdexcept>

#include "app/app.h"
#include "app/shell_screens.h"
#include "core/depreciation.h"
#include "reports/report.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/tools/gensales_form.h"
#include "ui/classic/tools/item_setting.h"
#include "ui/classic/tools/profit_grid.h"
#include "ui/classic/tools/profit_setting.h"
#include "ui/classic/tools/tool_rights.h"
#include "util/dates.h"

namespace {

// Takes its dates from the App's current period, so the report opens on the range the user is
// working in.
std::unique_ptr<Screen> period_report(App& app, const std::string& kind)
{
    RQuery q;
    q.kind = kind;
    q.from = app.from;
    q.to = app.to;
    return make_report_screen(app, q);
}

// The financial year (by the company's year start) that holds the day.
std::pair<int32_t, int32_t> year_around(int32_t fy_start, int32_t day)
{
    // Dates are whole numbers in the form yyyymmdd, so % 10000 leaves month and day. With a year
    // start of 20230401 md is 401. For the day 20250215, 215 is below 401, so the year steps back
    // to 2024 and the result is 20240401 to 20250331, the day before the next start.
    const int md = fy_start % 10000;
    int year = day / 10000;
    if (day % 10000 < md) --year;
    const int32_t from = year * 10000 + md;
    return {from, add_days((year + 1) * 10000 + md, -1)};
}

}

std::unique_ptr<Screen> tools_auto(App& app)
{
    // The menu actions run after this function returns, so they capture the App's address by
    // value. Entries whose text begins with # carry no action.
    App* a = &app;
    std::vector<MenuEntry> m;
    m.push_back({"#Depreciation on Fixed Assets", nullptr});
    m.push_back({"Depreciation Schedule (preview)", [a] { open_depreciation_schedule(*a); }});
    m.push_back({"Post depreciation entry for the year", [a] { depreciation_form(*a); }});
    m.push_back({"#Sales", nullptr});
    m.push_back({"Generate Sales (from stock, cost + profit %)", [a] { generate_sales_form(*a); }});
    m.push_back({"Profit Setting (profit % for Generate Sales)", [a] { a->push(tools_profit(*a)); }});
    m.push_back({"Item Setting (quantity in one invoice, decimals)", [a] { item_setting_grid(*a); }});
    return app.ui->make_menu(app, "Auto Entry", std::move(m), false);
}

std::unique_ptr<Screen> tools_profit(App& app)
{
    App* a = &app;
    std::vector<MenuEntry> m;
    m.push_back({"#Settings", nullptr});
    m.push_back({"Profit method and common profit %", [a] { open_profit_setting(*a); }});
    m.push_back({"Item-wise profit % (all items; new items separately)", [a] { open_profit_grid(*a); }});
    m.push_back({"#Reports", nullptr});
    m.push_back({"Item-wise Gross Profit", [a] { open_item_profit(*a); }});
    return app.ui->make_menu(app, "Profit Setting", std::move(m), false);
}

// The last return takes whatever key is left, so a new section needs its own test above it or it
// opens the Profit Setting menu.
std::unique_ptr<Screen> tools_section(App& app, const std::string& key)
{
    if (key == "history") return period_report(app, "history");
    if (key == "auto") return tools_auto(app);
    return tools_profit(app);
}

void depreciation_form(App& app)
{
    auto form = std::make_unique<FormEditor>();
    FormEditor& f = *form;
    f.title_text = "Auto Entry: Depreciation";
    f.popup = true;
    f.panel_width = 720;
    // The suggested year is the one holding the end of the current period, not today's date. The
    // journal date starts as that year's last day, and all three dates can be edited before
    // accepting.
    const auto [from, to] = year_around(app.books.info.fy_from, app.to);
    f.add("from", "Year from", CELL_DATE, 0);
    f.add("to", "Year to", CELL_DATE, 0);
    f.add("date", "Date of the journal", CELL_DATE, 0);
    f.values["from"] = fmt_date(from);
    f.values["to"] = fmt_date(to);
    f.values["date"] = fmt_date(to);
    f.notes = {"Assets: Fixed Assets ledgers with 'Activate depreciation' = Yes (rate, WDV / SLM, half rate under "
               "180 days).",
               "One Journal: Dr Depreciation (Indirect Expenses, created if missing), Cr each asset. Posting again "
               "replaces it."};
    f.show_notes = true;
    f.on_accept = [](FormEditor& self) { post_depreciation_entry(self); };
    app.push(std::move(form));
}

// Checks run from cheap to costly: dates first, then rights, then the posting. Until the posting
// returns, the form stays on the stack, so a refusal or an exception leaves the typed dates in
// place to correct.
void post_depreciation_entry(FormEditor& form)
{
    App& app = *form.app;
    const int32_t today = app.books.today;
    const int32_t from = parse_typed_date(form.values["from"], today);
    const int32_t to = parse_typed_date(form.values["to"], today);
    const int32_t date = parse_typed_date(form.values["date"], today);
    // A zero stands for a date that could not be read. Comparing from and to as numbers is enough,
    // because yyyymmdd values sort in date order.
    if (from == 0 || to == 0 || date == 0 || from > to) throw std::runtime_error("Enter valid dates");
    if (date < app.from || date > app.to)
        throw std::runtime_error("The journal date must be inside the current period (Alt+F2)");
    // A Journal (the Modern mode's "payments"), and what the post replaces or makes.
    std::vector<std::string> rights = depreciation_rights(app.books, from, to);
    // The journal right is added only when the posting already needs some right. With an empty
    // list tool_refusal has nothing to refuse, and the run goes on to post_depreciation, which can
    // answer 0 for nothing to post.
    if (!rights.empty()) rights.push_back("payments");
    if (const std::string refused = tool_refusal(app, rights); !refused.empty()) {
        app.status(refused, true);
        return;
    }
    const int64_t id = post_depreciation(app.books, from, to, date);
    // Removes this form by its address, whatever lies on top of it. Nothing below reads form
    // again; app refers to the App itself and stays usable. Doing this before the journal is
    // opened keeps the finished form from lying under it.
    app.remove_screen(&form);
    if (id == 0) {
        app.status("Nothing to post: no asset has depreciation for this year", true);
        return;
    }
    app.status("Depreciation journal saved", false);
    // The voucher screen may come back null; the journal is saved by then, so only the opening is
    // skipped.
    if (auto screen = app.ui->make_voucher_screen(app, "", id)) app.push(std::move(screen));
}
