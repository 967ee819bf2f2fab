#include "ui/modern/home/sections.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "quick/modes.h"
#include "ui/modern/cash/assets.h"
#include "ui/modern/cash/cash_bank.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/home/home.h"
#include "ui/modern/lists/txn_list.h"
#include "ui/modern/masters/master.h"
#include "ui/modern/reports/reports.h"
#include "ui/modern/security/security.h"
#include "ui/modern/settings/settings.h"
#include "ui/modern/service/service_list.h"

namespace mui {

namespace {

// A pick-only "period" field on "This Financial Year" whose change marks the
// list for reloading.
Field period_field(bool* loaded)
{
    Field f = make_field(FK::pick, "period", "Period", "This Financial Year");
    f.choices = [] { return period_choices(); };
    f.side_list = false;
    f.end_row = false;
    f.on_change = [loaded](Field&) { *loaded = false; };
    return f;
}

Field search_field(const char* hint)
{
    Field f = make_field(FK::text, "q", "Search");
    f.hint = hint;
    return f;
}

// The service list's status filter: "All", "Pending", then every job status.
ChoiceList status_choices()
{
    ChoiceList rows = {{"All", "", 0, ""}, {"Pending", "not done yet", 0, ""}};
    for (const std::string& s : quick::job_statuses()) rows.push_back({s, "", 0, ""});
    return rows;
}

}

const std::map<std::string, std::string>& section_titles()
{
    static const std::map<std::string, std::string> titles = {
        {"home", "Home"},
        {"parties", "Parties"},
        {"items", "Items"},
        {"sale", "Sale Invoices"},
        {"payin", "Payment-In"},
        {"salert", "Sale Return / Credit Note"},
        {"purchase", "Purchase Bills"},
        {"payout", "Payment-Out"},
        {"purrt", "Purchase Return / Debit Note"},
        {"expenses", "Expenses"},
        {"assets", "Fixed Assets"},
        {"service", "Service Jobs"},
        {"security", "Security - Users and Roles"},
        {"cashbank", "Cash & Bank"},
        {"reports", "Reports"},
        {"settings", "Settings"},
    };
    return titles;
}

std::unique_ptr<Screen> open_section(App& app, const std::string& key)
{
    std::unique_ptr<MScreen> s;
    if (key == "home") {
        s = std::make_unique<Home>();
    } else if (key == "parties" || key == "items") {
        const bool items = key == "items";
        auto m = std::make_unique<Master>(items);
        m->form.fields.push_back(search_field(items ? "Search items" : "Search parties (name, phone, GSTIN)"));
        m->form.focused = 0;
        s = std::move(m);
    } else if (key == "cashbank") {
        s = std::make_unique<CashBank>();
    } else if (key == "reports") {
        s = std::make_unique<Reports>();
    } else if (key == "settings") {
        s = std::make_unique<Settings>();
    } else if (key == "security") {
        s = std::make_unique<Security>();
    } else if (key == "assets") {
        auto list = std::make_unique<Assets>();
        list->form.fields.push_back(period_field(&list->loaded));
        s = std::move(list);
    } else if (key == "service") {
        auto list = std::make_unique<ServiceList>();
        list->form.fields.push_back(period_field(&list->loaded));
        Field status = make_field(FK::pick, "status", "Status", "Pending");
        status.choices = [] { return status_choices(); };
        status.side_list = false;
        status.end_row = false;
        bool* loaded = &list->loaded;
        status.on_change = [loaded](Field&) { *loaded = false; };
        list->form.fields.push_back(std::move(status));
        list->form.fields.push_back(search_field("Search customer, phone, product, serial"));
        s = std::move(list);
    } else {
        auto list = std::make_unique<TxnList>(key);
        list->form.fields.push_back(period_field(&list->loaded));
        Field q = search_field("Search party, number");
        q.end_row = true;
        list->form.fields.push_back(std::move(q));
        s = std::move(list);
    }
    const auto& titles = section_titles();
    const auto t = titles.find(key);
    s->title_text = t != titles.end() ? t->second : key;
    s->home = true;
    s->app = &app;
    s->form.app = &app;
    return s;
}

}
