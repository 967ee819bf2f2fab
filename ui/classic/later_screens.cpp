// FIXME: the stand-ins of later_screens.h. The report and voucher screens
// only show what they were asked for; the data-folder form and the pickers'
// sources do what the Gateway, the go-to box and the company list need.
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

// Shift is not tested, so a key pressed with Shift still counts as plain.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

void paint_stand_in(Painter& p, const Rect& r, const std::string& heading, const std::string& line)
{
    p.fill(r.left, r.top, r.width(), r.height(), Palette::panel);
    p.text(r.left + 24, r.top + 16, r.width() - 48, 28, heading, Palette::accent_hover, kFontHeading, 'l');
    p.text(r.left + 24, r.top + 50, r.width() - 48, 22, line, Palette::text_secondary, kFontBody, 'l');
}

// The result tells the caller whether the key was used: true after the screen is popped, false for
// every other key, which is left to the caller.
bool leave_key(App* app, const Key& k)
{
    // Both ways out need ch to be 0, so an event that carries a character never closes the screen.
    // Escape must come without Ctrl or Alt; Q needs Ctrl and is refused with Alt.
    if ((k.ch == 0 && k.vk == VK_ESCAPE && plain(k)) || (k.ch == 0 && k.vk == 'Q' && k.ctrl && !k.alt)) {
        app->pop();
        return true;
    }
    return false;
}

}

// ---- reports ----

const std::vector<ReportEntry>& report_catalogue()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The registers share the kind "register" and are told apart by the voucher type in the
    // third field.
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
    // A kind that the catalogue lacks serves as its own title, so a query for an unlisted report
    // still gets a heading.
    return kind;
}

std::string ReportScreenStandIn::title() const { return report_title(query.kind); }

void ReportScreenStandIn::paint(Painter& p, const Rect& r)
{
    std::string line = fmt_date(query.from) + " to " + fmt_date(query.to);
    if (!query.vtype.empty()) line += "   " + query.vtype;
    // An id of 0 means the query names no single record, and the suffix is left out.
    if (query.id != 0) line += "   (record " + std::to_string(query.id) + ")";
    paint_stand_in(p, r, title(), line + "   - this report is not built yet");
}

bool ReportScreenStandIn::key(const Key& k) { return leave_key(app, k); }

std::unique_ptr<Screen> make_report_screen(App& app, const RQuery& q)
{
    // The query is const, so the dates are filled in on a copy. The two dates are treated as a
    // pair: a query with from set and to at 0 gets both from the app, and its own from is dropped.
    RQuery full = q;
    if (full.from == 0 || full.to == 0) {
        full.from = app.from;
        full.to = app.to;
    }
    return std::make_unique<ReportScreenStandIn>(full);
}

void open_register(App& app, const std::string& vtype)
{
    // The voucher type has to travel in the query, since the kind is the same for every register.
    // With the app's period set here, the fallback in make_report_screen has nothing to change
    // unless one of those dates is itself 0.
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
    // An id of 0 stands for a voucher not yet made; any other id titles the screen as an
    // alteration.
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

// ---- masters ----

std::vector<Opt> master_pick_source(App& app, const std::string& key)
{
    // The rows are built afresh on every call, so they reflect the books as they stand then. A key
    // that matches no branch gives an empty list rather than an error.
    Books& b = books_of(app);
    std::vector<Opt> rows;
    auto add = [&rows](const std::string& label, const std::string& tag = {}) {
        Opt o;
        o.label = label;
        o.tag = tag;
        rows.push_back(o);
    };
    // Pay heads are ledgers with a payhead_type, so both keys walk the same list and "payhead"
    // narrows it. The tag is the group's name, or empty when the group id is not found.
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
        // Employees and cost centres share one list, split by the employee flag. The inner
        // comparison is true for "employee" and false for "cc", so each entry shows up under
        // exactly one of the two keys.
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
        // Inactive voucher types are left out, so they cannot be picked from this list.
        for (const VoucherType& t : b.vtypes)
            if (t.active) add(t.name);
    } else if (key == "budget") {
        // Budget names are queried from the database on each call, unlike the other kinds, which
        // come from lists held in the books.
        Stmt s(b.db, "SELECT name FROM budgets ORDER BY name");
        while (s.step()) add(s.column_text(0));
    }
    // Sorting ignores case, so "bank" comes before "Cash". Being stable, it leaves labels that
    // differ only in case, such as "Rent" and "rent", in the order their source gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const Opt& x, const Opt& y) { return lower(x.label) < lower(y.label); });
    return rows;
}

