// FIXME: the stand-ins of later_screens.h. The report and voucher screens
// only show what they were asked for; the menus, pickers and small forms do
// what the Gateway, the go-to box and the company list need of them.
#include "ui/classic/later_screens.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "core/company.h"
#include "core/db.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters_standin.h"
#include "ui/classic/menu_screen.h"
#include "ui/classic/pickers.h"
#include "ui/classic/shell_standins.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// Hotkeys as the menu builders give them: the first ASCII letter of each
// label not yet taken by an earlier row; headers take none.
void give_hotkeys(std::vector<MenuItem>& rows)
{
    std::string taken;
    for (MenuItem& m : rows) {
        if (m.header) continue;
        for (char c : m.label) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!letter) continue;
            const char l = lower(std::string(1, c))[0];
            if (taken.find(l) != std::string::npos) continue;
            taken += l;
            m.hotkey = c;
            break;
        }
    }
}

void select_first_row(MenuScreen& m)
{
    m.selected = 0;
    while (m.selected < int(m.shown.size()) && m.shown[size_t(m.selected)].header) ++m.selected;
}

MenuItem header_row(const std::string& label)
{
    MenuItem h;
    h.label = label;
    h.header = true;
    return h;
}

void paint_stand_in(Painter& p, const Rect& r, const std::string& heading, const std::string& line)
{
    p.fill(r.left, r.top, r.width(), r.height(), Palette::panel);
    p.text(r.left + 24, r.top + 16, r.width() - 48, 28, heading, Palette::accent_hover, kFontHeading, 'l');
    p.text(r.left + 24, r.top + 50, r.width() - 48, 22, line, Palette::text_secondary, kFontBody, 'l');
}

bool leave_key(App* app, const Key& k)
{
    if ((k.ch == 0 && k.vk == VK_ESCAPE && plain(k)) || (k.ch == 0 && k.vk == 'Q' && k.ctrl && !k.alt)) {
        app->pop();
        return true;
    }
    return false;
}

// The financial year holding `d`, for a year starting on month-day `md`.
void financial_year(int d, int md, int& start, int& end)
{
    start = (d / 10000) * 10000 + md;
    if (start > d) start -= 10000;
    end = add_days(start + 10000, -1);
}

}

// ---- reports ----

const std::vector<ReportEntry>& report_catalogue()
{
    static const std::vector<ReportEntry> entries = {
        {"Balance Sheet", "bs", "", "Reports"},
        {"Profit & Loss A/c", "pl", "", "Reports"},
        {"Stock Summary", "stock", "", "Reports"},
        {"Ratio Analysis", "ratio", "", "Reports"},
        {"Trial Balance", "tb", "", "Display"},
        {"Day Book", "daybook", "", "Display"},
        {"Cash/Bank Books", "cashbank", "", "Account Books"},
        {"Sales Register", "register", "Sales", "Account Books"},
        {"Purchase Register", "register", "Purchase", "Account Books"},
        {"Journal Register", "register", "Journal", "Account Books"},
        {"Payment Register", "register", "Payment", "Account Books"},
        {"Receipt Register", "register", "Receipt", "Account Books"},
        {"Contra Register", "register", "Contra", "Account Books"},
        {"Credit Note Register", "register", "Credit Note", "Account Books"},
        {"Debit Note Register", "register", "Debit Note", "Account Books"},
        {"Bills Receivable", "receivable", "", "Statements of Accounts"},
        {"Bills Payable", "payable", "", "Statements of Accounts"},
        {"Cost Centre Summary", "ccsum", "", "Statements of Accounts"},
        {"Interest Calculation", "interestlist", "", "Statements of Accounts"},
        {"Godown Summary", "godown", "", "Statements of Inventory"},
        {"Sales Order Outstanding", "so_os", "", "Statements of Inventory"},
        {"Purchase Order Outstanding", "po_os", "", "Statements of Inventory"},
        {"Sales Bills Pending (Delivery Notes)", "dn_os", "", "Statements of Inventory"},
        {"Purchase Bills Pending (Receipt Notes)", "rn_os", "", "Statements of Inventory"},
        {"Cash Flow", "cashflow", "", "Cash/Funds Flow"},
        {"Cash Flow Projection", "cfproj", "", "Cash/Funds Flow"},
        {"Funds Flow", "fundsflow", "", "Cash/Funds Flow"},
        {"Pay Sheet", "paysheet", "", "Payroll Reports"},
        {"Budgets", "budgets", "", "Statements of Accounts"},
        {"GSTR-1", "gstr1", "", "Statutory Reports"},
        {"GSTR-3B", "gstr3b", "", "Statutory Reports"},
        {"GST Correction Needed", "gstfix", "", "Statutory Reports"},
        {"GST Rate Setup", "gstsetup", "", "Statutory Reports"},
        {"Statistics", "stats", "", "Statements of Accounts"},
        {"Exception Reports", "exceptions", "", "Exception Reports"},
        {"Chart of Accounts", "coa", "", "List of Accounts"},
        {"List of Stock Items", "items", "", "List of Accounts"},
        {"List of Voucher Types", "vtypes", "", "List of Accounts"},
        {"List of Ledgers", "ledgers", "", "List of Accounts"},
        {"CMP-08 (Composition)", "cmp08", "", "Statutory Reports"},
        {"History", "history", "", "Tools"},
        {"Depreciation Schedule", "dep", "", "Tools"},
        {"Item-wise Gross Profit", "profit", "", "Tools"},
        {"Dashboard", "dashboard", "", "Tools"},
    };
    return entries;
}

std::string report_title(const std::string& kind)
{
    for (const ReportEntry& e : report_catalogue())
        if (e.kind == kind) return e.title;
    return kind;
}

std::string ReportScreenStandIn::title() const { return report_title(query.kind); }

void ReportScreenStandIn::paint(Painter& p, const Rect& r)
{
    std::string line = fmt_date(query.from) + " to " + fmt_date(query.to);
    if (!query.vtype.empty()) line += "   " + query.vtype;
    if (query.id != 0) line += "   (record " + std::to_string(query.id) + ")";
    paint_stand_in(p, r, title(), line + "   - this report is not built yet");
}

bool ReportScreenStandIn::key(const Key& k) { return leave_key(app, k); }

std::unique_ptr<Screen> make_report_screen(App& app, const RQuery& q)
{
    RQuery full = q;
    if (full.from == 0 || full.to == 0) {
        full.from = app.from;
        full.to = app.to;
    }
    return std::make_unique<ReportScreenStandIn>(full);
}

void open_register(App& app, const std::string& vtype)
{
    RQuery q;
    q.kind = "register";
    q.vtype = vtype;
    q.from = app.from;
    q.to = app.to;
    app.push(make_report_screen(app, q));
}

// ---- vouchers ----

std::string VoucherScreenStandIn::title() const
{
    return (id == 0 ? "Voucher Creation: " : "Voucher Alteration: ") + vtype;
}

void VoucherScreenStandIn::paint(Painter& p, const Rect& r)
{
    paint_stand_in(p, r, title(), "Voucher entry is not built yet");
}

bool VoucherScreenStandIn::key(const Key& k) { return leave_key(app, k); }

std::unique_ptr<Screen> make_voucher_screen(App&, const std::string& vtype, int64_t id)
{
    return std::make_unique<VoucherScreenStandIn>(vtype, id);
}

void open_vtype(App& app, const std::string& base, std::function<void(const std::string&)> done)
{
    std::vector<std::string> names;
    for (const VoucherType& t : books_of(app).vtypes)
        if (t.active && t.base == base) names.push_back(t.name);
    App* a = &app;
    auto chosen = [a, done](const std::string& name) {
        if (done)
            done(name);
        else
            a->push(make_voucher_screen(*a, name, 0));
    };
    if (names.empty()) {
        app.status("No active voucher type of " + base, true);
    } else if (names.size() == 1) {
        chosen(names[0]);
    } else {
        auto pick = std::make_unique<TypePick>();
        pick->names = names;
        pick->picked = chosen;
        app.push(std::move(pick));
    }
}

void open_voucher_entry(App& app, const std::string& group, const std::string& base)
{
    Books& b = books_of(app);
    const std::string last = b.meta_get("cfg.last_vtype." + group, "");
    const VoucherType* t = last.empty() ? nullptr : b.vtype_by_name(last);
    if (t && t->active)
        app.push(make_voucher_screen(app, t->name, 0));
    else
        open_vtype(app, base, nullptr);
}

// ---- menus ----

void masters_menu(App& app, bool alter)
{
    auto menu = std::make_unique<MenuScreen>();
    menu->name = alter ? "Master Alteration" : "Master Creation";
    menu->width = 380;
    App* a = &app;
    const auto& kinds = master_kinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i == 0) menu->shown.push_back(header_row("Accounting Masters"));
        if (i == 5) menu->shown.push_back(header_row("Inventory Masters"));
        if (i == 10) menu->shown.push_back(header_row("Payroll Masters"));
        MenuItem row;
        row.label = kinds[i].caption;
        const std::string kind = kinds[i].key;
        row.action = [a, kind, alter] {
            if (alter)
                open_alter_list(*a, kind);
            else
                a->push(make_master_form(*a, kind, 0, nullptr, ""));
        };
        menu->shown.push_back(row);
    }
    give_hotkeys(menu->shown);
    select_first_row(*menu);
    app.push(std::move(menu));
}

std::unique_ptr<MenuScreen> make_display_more(App& app)
{
    auto menu = std::make_unique<MenuScreen>();
    menu->name = "Display More Reports";
    menu->width = 380;
    App* a = &app;
    std::string section;
    for (const ReportEntry& e : report_catalogue()) {
        if (e.section != section) {
            section = e.section;
            menu->shown.push_back(header_row(section));
        }
        MenuItem row;
        row.label = e.title;
        const ReportEntry entry = e;
        row.action = [a, entry] {
            if (entry.kind == "register") {
                open_register(*a, entry.vtype);
                return;
            }
            RQuery q;
            q.kind = entry.kind;
            q.vtype = entry.vtype;
            q.from = a->from;
            q.to = a->to;
            a->push(make_report_screen(*a, q));
        };
        menu->shown.push_back(row);
    }
    give_hotkeys(menu->shown);
    select_first_row(*menu);
    return menu;
}

// ---- small forms ----

std::unique_ptr<FormEditor> make_input(App& app, const std::string& title, const std::string& label,
                                       const std::string& start, std::function<void(const std::string&)> done)
{
    auto f = std::make_unique<FormEditor>();
    const bool date = label.find("Date") != std::string::npos;
    f->title_text = title;
    f->popup = true;
    f->confirm_text.clear();
    f->values["x"] = start;
    FormField& x = f->add("x", label, date ? CELL_DATE : CELL_TEXT, 0);
    x.width = date ? 150 : 260;
    f->panel_width = date ? 300 : 520;
    if (date) f->label_width = 70;
    App* a = &app;
    f->on_accept = [a, done](FormEditor& form) {
        const std::string text = form.values["x"];
        a->pop();
        if (done) done(text);
    };
    return f;
}

std::unique_ptr<FormEditor> make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Change Period";
    f->popup = true;
    f->confirm_text.clear();
    f->panel_width = 340;
    f->label_width = 70;
    f->values["from"] = "";
    f->values["to"] = "";
    f->add("from", "From", CELL_DATE, 0).width = 150;
    f->add("to", "To", CELL_DATE, 0).width = 150;
    f->notes = {"Now: " + fmt_date(*from) + " to " + fmt_date(*to)};
    f->show_notes = true;
    App* a = &app;
    f->on_accept = [a, from, to, done](FormEditor& form) {
        Books& b = books_of(*a);
        int md = b.info.fy_from % 10000;
        if (md < 101 || md > 1231) md = 401;
        const std::string typed_from = trim(form.values["from"]);
        const std::string typed_to = trim(form.values["to"]);
        int ref = parse_typed_date(typed_to, *to);
        if (ref == 0) ref = *to;
        if (ref == 0) ref = b.today;
        int fy_start = 0, fy_end = 0;
        financial_year(ref, md, fy_start, fy_end);
        const int f_date =
            typed_from.empty() ? std::max(b.info.books_from, fy_start) : parse_typed_date(typed_from, *from);
        int t_date = 0;
        if (!typed_to.empty()) {
            t_date = parse_typed_date(typed_to, *to);
        } else if (typed_from.empty()) {
            t_date = fy_end;
        } else if (f_date != 0) {
            int s = 0;
            financial_year(f_date, md, s, t_date);
        }
        if (f_date == 0 || t_date == 0 || f_date > t_date) throw std::runtime_error("Enter a valid period");
        *from = f_date;
        *to = t_date;
        a->pop();
        if (done) done();
    };
    return f;
}

std::unique_ptr<FormEditor> make_company_form(App& app, bool alter)
{
    auto f = std::make_unique<FormEditor>();
    App* a = &app;
    if (alter) {
        Books& b = books_of(app);
        f->title_text = "Company Alteration";
        f->values["name"] = b.info.name;
        f->add("name", "Data name (in lists)", CELL_TEXT, 0);
        f->on_accept = [a](FormEditor& form) {
            Books& books = books_of(*a);
            CompanyInfo info = books.info;
            info.name = trim(form.values["name"]);
            if (info.name.empty()) throw std::runtime_error("Name cannot be blank");
            books.alter_company(info);
            a->pop();
            a->status("Altered: " + info.name, false);
        };
        return f;
    }
    CompanyInfo fresh;
    f->title_text = "Company Creation";
    f->values["dir"] = app.data_dir;
    f->values["name"] = "";
    f->values["fy"] = fmt_date(fresh.fy_from);
    f->values["bb"] = fmt_date(fresh.books_from);
    f->add("dir", "Directory", CELL_DISPLAY, 0);
    f->add("name", "Data name (in lists)", CELL_TEXT, 0);
    f->add("fy", "Financial year beginning from", CELL_DATE, 1).hint = "Books and Financial Year Details";
    f->add("bb", "Books beginning from", CELL_DATE, 1);
    f->on_change = [](FormEditor& form, const std::string& key) {
        if (key == "fy") form.values["bb"] = form.values["fy"];
    };
    f->on_accept = [a](FormEditor& form) {
        CompanyInfo info;
        info.name = trim(form.values["name"]);
        if (info.name.empty()) throw std::runtime_error("Name cannot be blank");
        info.mailing = info.name;
        const int fy = parse_typed_date(form.values["fy"], 20260401);
        const int bb = parse_typed_date(form.values["bb"], fy);
        if (fy == 0 || bb == 0) throw std::runtime_error("Enter valid dates");
        if (fy > bb) throw std::runtime_error("Books cannot begin before the financial year");
        info.fy_from = fy;
        info.books_from = bb;
        const std::string path = create_books(a->data_dir, info, 0);
        a->online = cloud::Company{};
        open_company(*a, path);
        a->status("Company created: " + info.name, false);
    };
    return f;
}

std::unique_ptr<FormEditor> make_features(App& app)
{
    auto f = std::make_unique<FormEditor>();
    Books& b = books_of(app);
    f->title_text = "Company Features - " + b.info.name;
    f->values["inv"] = b.info.f_inventory ? "Yes" : "No";
    f->add("inv", "Maintain inventory", CELL_YESNO, 0);
    App* a = &app;
    f->on_accept = [a](FormEditor& form) {
        Books& books = books_of(*a);
        const bool on = form.is_yes("inv");
        books.meta_set("f_inventory", on ? "1" : "0");
        books.info.f_inventory = on;
        a->pop();
    };
    return f;
}

void backup_company(App& app) { app.status("Backup is not available yet", true); }

void change_data_path(App& app)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Company data folder";
    f->popup = true;
    f->confirm_text.clear();
    f->panel_width = 640;
    f->values["dir"] = app.data_dir;
    f->add("dir", "Folder", CELL_TEXT, 0).width = 360;
    App* a = &app;
    f->on_accept = [a](FormEditor& form) {
        const std::string dir = trim(form.values["dir"]);
        if (dir.empty()) throw std::runtime_error("Enter a folder");
        a->data_dir = dir;
        a->pop();
        try {
            a->save_settings();
        } catch (const std::exception& e) {
            a->status(std::string("Applied for now; ") + e.what(), true);
        }
    };
    app.push(std::move(f));
}

// ---- masters ----

const std::vector<MasterKind>& master_kinds()
{
    static const std::vector<MasterKind> kinds = {
        {"Group", "group"},         {"Ledger", "ledger"},     {"Voucher Type", "vtype"},
        {"Cost Centre", "cc"},      {"Budget", "budget"},     {"Stock Group", "sgroup"},
        {"Stock Category", "category"}, {"Stock Item", "item"}, {"Unit", "unit"},
        {"Godown", "godown"},       {"Employee", "employee"}, {"Pay Head", "payhead"},
    };
    return kinds;
}

std::vector<Opt> master_pick_source(App& app, const std::string& key)
{
    Books& b = books_of(app);
    std::vector<Opt> rows;
    auto add = [&rows](const std::string& label, const std::string& tag = {}) {
        Opt o;
        o.label = label;
        o.tag = tag;
        rows.push_back(o);
    };
    if (key == "ledger" || key == "payhead") {
        for (const Ledger& l : b.ledgers)
            if (key == "ledger" || !l.payhead_type.empty()) {
                const Group* g = b.group_by_id(l.grp);
                add(l.name, g ? g->name : std::string());
            }
    } else if (key == "group") {
        for (const Group& g : b.groups) add(g.name);
    } else if (key == "item") {
        for (const Item& i : b.items) add(i.name);
    } else if (key == "cc" || key == "employee") {
        for (const CostCentre& c : b.cost_centres)
            if (c.employee == (key == "employee")) add(c.name);
    } else if (key == "unit") {
        for (const Unit& u : b.units) add(u.symbol, u.formal);
    } else if (key == "godown") {
        for (const Godown& g : b.godowns) add(g.name);
    } else if (key == "sgroup") {
        for (const StockGroup& g : b.stock_groups) add(g.name);
    } else if (key == "category") {
        for (const StockCategory& c : b.categories) add(c.name);
    } else if (key == "vtype") {
        for (const VoucherType& t : b.vtypes)
            if (t.active) add(t.name);
    } else if (key == "budget") {
        Stmt s(b.db, "SELECT name FROM budgets ORDER BY name");
        while (s.step()) add(s.column_text(0));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Opt& x, const Opt& y) { return lower(x.label) < lower(y.label); });
    return rows;
}

void open_pick(App& app, const std::string& kind, const std::string& title, std::function<void(int64_t)> picked)
{
    auto pick = std::make_unique<PickOne>();
    pick->kind = kind;
    pick->pick_title = title;
    pick->picked = std::move(picked);
    app.push(std::move(pick));
}

void open_alter_list(App& app, const std::string& kind)
{
    std::string word = kind;
    for (const MasterKind& k : master_kinds())
        if (k.key == kind) word = k.caption;
    App* a = &app;
    open_pick(app, kind, "Select " + word, [a, kind](int64_t id) { a->push(make_master_form(*a, kind, id, nullptr, "")); });
}
