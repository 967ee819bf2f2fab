// Registers (a day book of one voucher type for one month), month-wise and
// voucher-type switching, and the two period reports of the sales tools.
#include <algorithm>

#include "app/app.h"
#include "core/db.h"
#include "ui/classic/menus/menu_builders.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/reports/report_view.h"
#include "util/dates.h"

namespace {

// The latest voucher date of the type (or of every type of the base) in the period; 0 when none.
int latest_voucher_date(App& app, const std::string& name)
{
    const VoucherType* vt = app.books.vtype_by_name(name);
    const bool own = vt && vt->name != vt->base;
    // Type by type down the index of types and dates: a type without vouchers in the period
    // is a seek, not a scan of the period.
    Stmt st(app.books.db,
            "SELECT MAX((SELECT MAX(v.date) FROM vouchers v WHERE v.vtype=t.id AND v.date BETWEEN ? AND ?)) "
            "FROM vtypes t WHERE t.id=? OR (?=0 AND t.base=?)");
    st.bind_int(app.from).bind_int(app.to);
    st.bind_int(own ? vt->id : -1).bind_int(own ? 1 : 0).bind_text(vt ? vt->base : name);
    int date = 0;
    if (st.step() && !st.column_null(0)) date = int(st.column_int(0));
    st.reset();
    return date;
}

void open_period_report(App& app, const std::string& kind)
{
    RQuery q;
    q.kind = kind;
    q.from = app.from;
    q.to = app.to;
    app.push(make_report_screen(app, q));
}

}

void open_register(App& app, const std::string& vtype)
{
    int day = latest_voucher_date(app, vtype);
    if (day == 0) {
        day = app.books.today;
        if (day == 0 || day < app.from) day = app.from;
        if (day > app.to) day = app.to;
    }
    const int first = day / 100 * 100 + 1;
    RQuery q;
    q.kind = "daybook";
    q.vtype = vtype;
    q.from = std::max(first, app.from);
    q.to = std::min(month_end(first), app.to);
    app.push(make_report_screen(app, q));
    app.status(vtype + " Register: " + fmt_date(q.from) + " to " + fmt_date(q.to) +
                   "   (F4: month-wise, F6: other voucher type, PgUp / PgDn: month)",
               false);
}

void ReportScreen::month_wise()
{
    App& app = app_ref;
    RQuery q;
    q.kind = "register";
    q.vtype = query.vtype;
    q.from = app.from;
    q.to = app.to;
    if (app.top() == this) app.pop();
    app.push(make_report_screen(app, q));
}

void ReportScreen::change_vtype_menu()
{
    App* a = &app_ref;
    Screen* self = this;
    const RQuery base = query;
    std::vector<MenuEntry> entries;
    if (query.kind == "daybook")
        entries.push_back({"Day Book (all voucher types)", [a, self, base] { switch_register_type(*a, self, base, ""); }});
    for (const VoucherType& vt : app_ref.books.vtypes) {
        if (!vt.active) continue;
        const std::string name = vt.name;
        entries.push_back({name, [a, self, base, name] { switch_register_type(*a, self, base, name); }});
    }
    app_ref.push(make_search_menu(app_ref, "Change Voucher Type", entries));
}

void switch_register_type(App& app, Screen* from, const RQuery& base, const std::string& name)
{
    app.pop();
    if (app.top() == from) app.pop();
    RQuery q = base;
    q.vtype = name;
    if (base.kind == "register" && name.empty()) q.kind = "daybook";
    app.push(make_report_screen(app, q));
}

void open_depreciation_schedule(App& app) { open_period_report(app, "dep"); }

void open_item_profit(App& app) { open_period_report(app, "profit"); }

bool is_sgst_ledger(const Ledger& l) { return l.duty_head == "SGST/UTGST" || l.duty_head == "SGST"; }

bool is_duty_head_ledger(const std::string& head, const Ledger& l)
{
    if (l.duty_head == head) return true;
    return head == "SGST/UTGST" && l.duty_head == "SGST";
}
