// The Display More Reports tree and the per-kind masters menus.
#include "ui/classic/menus/gateway_menus.h"

#include "app/app.h"
#include "core/books.h"
#include "core/gst.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/multi_master.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/menus/master_lists.h"
#include "ui/classic/masters/master_form.h"

namespace {

// The action that builds and pushes a sub-menu when run.
std::function<void()> submenu(App* app, const std::string& title, std::vector<MenuEntry> (*entries)(App&))
{
    // The entry function is kept as a pointer and called only when the row is run, so its rows
    // reflect the features and period of that moment.
    return [app, title, entries] { push_submenu(*app, title, entries(*app), {}); };
}

}

std::vector<MenuEntry> account_books_entries(App& app)
{
    // The actions outlive this call and keep a plain pointer, so the App must outlive the menu
    // that holds them.
    App* a = &app;
    // A leading # makes the entry a heading, which needs no action. R opens its report at once,
    // while RP first asks for a master and passes its id to the report. For registers the third
    // argument of R is the voucher type name to show.
    return {
        {"#Books", {}},
        {"Cash/Bank Book(s)", R(a, "cashbank")},
        {"Ledger", RP(a, "ledger", "Ledger", "ledger")},
        {"Group Summary", RP(a, "group", "Group", "group")},
        {"#Registers", {}},
        {"Sales Register", R(a, "register", "Sales")},
        {"Purchase Register", R(a, "register", "Purchase")},
        {"Journal Register", R(a, "register", "Journal")},
        {"Payment Register", R(a, "register", "Payment")},
        {"Receipt Register", R(a, "register", "Receipt")},
        {"Contra Register", R(a, "register", "Contra")},
        {"Credit Note Register", R(a, "register", "Credit Note")},
        {"Debit Note Register", R(a, "register", "Debit Note")},
        {"Voucher Register (any voucher type)",
         [a] {
             // The pick list returns an id but a register is opened by name, so the type is looked
             // up in between. If the id no longer finds a type, nothing opens.
             open_select(*a, "vtype", "Voucher Type", [a](int64_t id) {
                 const VoucherType* t = a->books.vtype_by_id(id);
                 if (t) open_register(*a, t->name);
             });
         }},
    };
}

std::vector<MenuEntry> statements_of_accounts_entries(App& app)
{
    App* a = &app;
    // Ledger Outstanding uses the same report key as Receivables; the difference is the id of the
    // picked ledger in the query, which is 0 for the plain row.
    std::vector<MenuEntry> e = {
        {"#Outstandings", {}},
        {"Receivables", R(a, "receivable")},
        {"Payables", R(a, "payable")},
        {"Ledger Outstanding", RP(a, "ledger", "Ledger", "receivable")},
        {"#Others", {}},
        {"Statistics (vouchers by type)", R(a, "stats")},
        {"Interest Calculation", R(a, "interestlist")},
        {"Budgets", R(a, "budgets")},
    };
    // The optional rows are appended last and so fall under the Others heading without one of
    // their own.
    if (feature_on(app.books, "costcentre")) e.push_back({"Cost Centre Summary", R(a, "ccsum")});
    if (feature_on(app.books, "payroll")) e.push_back({"Pay Sheet", R(a, "paysheet")});
    return e;
}

std::vector<MenuEntry> inventory_books_entries(App& app)
{
    App* a = &app;
    // The inventory switch is not tested here; make_display_more leaves out the row leading to
    // this menu when inventory is off.
    return {
        {"#Stock", {}},
        {"Stock Item", RP(a, "item", "Stock Item", "item")},
        {"Stock Summary", R(a, "stock")},
        {"Godown Summary", R(a, "godown")},
        {"#Registers", {}},
        {"Stock Transfers (Stock Journal Register)", R(a, "register", "Stock Journal")},
        {"Physical Stock Register", R(a, "register", "Physical Stock")},
    };
}

std::vector<MenuEntry> statements_of_inventory_entries(App& app)
{
    App* a = &app;
    // As with the inventory books, the switch is tested by the menu above. Each of these rows
    // opens a report of its own key with no master to pick.
    return {
        {"#Orders", {}},
        {"Sales Order Outstanding", R(a, "so_os")},
        {"Purchase Order Outstanding", R(a, "po_os")},
        {"#Pending Bills", {}},
        {"Sales Bills Pending (Delivery Notes)", R(a, "dn_os")},
        {"Purchase Bills Pending (Receipt Notes)", R(a, "rn_os")},
        {"#Lists", {}},
        {"List of Stock Items", R(a, "items")},
    };
}

std::vector<MenuEntry> cash_funds_flow_entries(App& app)
{
    App* a = &app;
    // The order of rows decides their letters: Cash Flow takes C and Funds Flow F, so Cash Flow
    // Projection finds C used and gets A.
    return {
        {"#Flow", {}},
        {"Cash Flow", R(a, "cashflow")},
        {"Funds Flow", R(a, "fundsflow")},
        {"#Projection", {}},
        {"Cash Flow Projection", R(a, "cfproj")},
    };
}

std::vector<MenuEntry> list_of_accounts_entries(App& app)
{
    App* a = &app;
    return {
        {"#Accounts", {}},
        {"Chart of Accounts", R(a, "coa")},
        {"List of Ledgers", R(a, "ledgers")},
        {"List of Voucher Types", R(a, "vtypes")},
        {"#Inventory", {}},
        {"List of Stock Items", R(a, "items")},
    };
}

std::vector<MenuEntry> gst_reports_entries(App& app)
{
    App* a = &app;
    // The two registration types are tested separately over the App's period. A period with months
    // of both shows both sections, and one with neither starts straight at Correction Needed.
    const bool regular = !reg_type_months(app.books, app.from, app.to, "Regular").empty();
    const bool composition = !reg_type_months(app.books, app.from, app.to, "Composition").empty();
    std::vector<MenuEntry> e;
    if (regular) {
        e.push_back({"#Regular", {}});
        // assign_hotkeys finds this label and those of GSTR-3B and CMP-08 by how they begin and
        // gives them digits, so rewording the start of one loses its digit.
        e.push_back({"GSTR-1", R(a, "gstr1")});
        e.push_back({"GSTR-3B", R(a, "gstr3b")});
    }
    if (composition) {
        e.push_back({"#Composition", {}});
        e.push_back({"CMP-08 (quarterly statement)", R(a, "cmp08")});
    }
    // This row has no heading of its own, so it appears under whichever return section came last.
    // Its letter varies too: C normally, but O when CMP-08 has already used C.
    e.push_back({"Correction Needed (entries to fix before filing)", R(a, "gstfix")});
    e.push_back({"#Setup", {}});
    e.push_back({"GST Rate Setup (items and ledgers)", R(a, "gstsetup")});
    return e;
}

std::unique_ptr<MenuScreen> make_display_more(App& app)
{
    App* a = &app;
    std::vector<MenuEntry> e = {
        {"#Accounting", {}},
        {"Trial Balance", R(a, "tb")},
        {"Day Book", R(a, "daybook")},
        {"Account Books", submenu(a, "Account Books", account_books_entries)},
        {"Statements of Accounts", submenu(a, "Statements of Accounts", statements_of_accounts_entries)},
    };
    // Having these rows also shifts later letters: Statements of Inventory takes E, so Exception
    // Reports answers to X instead of E.
    if (app.books.info.f_inventory) {
        e.push_back({"#Inventory", {}});
        e.push_back({"Inventory Books", submenu(a, "Inventory Books", inventory_books_entries)});
        e.push_back({"Statements of Inventory", submenu(a, "Statements of Inventory", statements_of_inventory_entries)});
    }
    e.push_back({"#Analysis", {}});
    e.push_back({"Cash/Funds Flow", submenu(a, "Cash/Funds Flow", cash_funds_flow_entries)});
    e.push_back({"#Statutory", {}});
    e.push_back({"GST Reports", submenu(a, "GST Reports", gst_reports_entries)});
    e.push_back({"#Exception", {}});
    e.push_back({"Exception Reports", R(a, "exceptions")});
    e.push_back({"List of Accounts", submenu(a, "List of Accounts", list_of_accounts_entries)});
    auto menu = make_menu(app, "Display More Reports", e, false);
    // make_menu sets 360; the wider box matches the sub-menus pushed from here.
    menu->width = 380;
    return menu;
}

void master_menu(App& app, const std::string& kind, const std::string& singular, const std::string& plural,
                 bool multiple)
{
    App* a = &app;
    // The captured kind is a copy, since the actions run after the caller's string may be gone.
    // Create passes id 0 for a new master, while Alter passes the id chosen in the pick list.
    std::vector<MenuEntry> e = {
        {"#Single " + singular, {}},
        {"Create", [a, kind] { a->push(make_master_form(*a, kind, 0, nullptr, "")); }},
        {"Alter",
         [a, kind, singular] {
             open_select(*a, kind, singular, [a, kind](int64_t id) { a->push(make_master_form(*a, kind, id, nullptr, "")); });
         }},
    };
    // The labels repeat but the letters do not: the first Create and Alter take C and A, so this
    // pair gets R and L.
    if (multiple) {
        e.push_back({"#Multiple " + plural, {}});
        e.push_back({"Create", [a, kind] { a->push(make_multi_master(*a, kind, false)); }});
        e.push_back({"Alter", [a, kind] { a->push(make_multi_master(*a, kind, true)); }});
    }
    push_submenu(app, plural, e, {});
}

namespace {

std::function<void()> kind_menu(App* a, const char* kind, const char* singular, const char* plural, bool multiple)
{
    // The text is copied into strings that the action owns, and the menu itself is built only when
    // the row is run.
    const std::string k = kind, s = singular, p = plural;
    return [a, k, s, p, multiple] { master_menu(*a, k, s, p, multiple); };
}

std::unique_ptr<MenuScreen> info_menu(App& app, const std::string& title, const std::vector<MenuEntry>& e)
{
    // Both information menus share this width. The menu is handed back unpushed, so the caller
    // decides when it is shown.
    auto menu = make_menu(app, title, e, false);
    menu->width = 380;
    return menu;
}

}

std::unique_ptr<MenuScreen> make_accounts_info(App& app)
{
    App* a = &app;
    // The last argument asks for the section of many masters at once; here only groups and ledgers
    // have it.
    std::vector<MenuEntry> e = {
        {"#Accounting Masters", {}},
        {"Groups", kind_menu(a, "group", "Group", "Groups", true)},
        {"Ledgers", kind_menu(a, "ledger", "Ledger", "Ledgers", true)},
        {"Voucher Types", kind_menu(a, "vtype", "Voucher Type", "Voucher Types", false)},
    };
    // Cost centres are added before Budgets rather than at the end, which is why the list is built
    // in steps.
    if (feature_on(app.books, "costcentre"))
        e.push_back({"Cost Centres", kind_menu(a, "cc", "Cost Centre", "Cost Centres", false)});
    e.push_back({"Budgets", kind_menu(a, "budget", "Budget", "Budgets", false)});
    // Both payroll kinds depend on the one switch, so they appear or vanish together.
    if (feature_on(app.books, "payroll")) {
        e.push_back({"Employees", kind_menu(a, "employee", "Employee", "Employees", false)});
        e.push_back({"Pay Heads", kind_menu(a, "payhead", "Pay Head", "Pay Heads", false)});
    }
    return info_menu(app, "Accounts Info.", e);
}

std::unique_ptr<MenuScreen> make_inventory_info(App& app)
{
    App* a = &app;
    // Stock groups and stock items are the kinds here that also offer many masters at once.
    std::vector<MenuEntry> e = {
        {"#Inventory Masters", {}},
        {"Stock Groups", kind_menu(a, "sgroup", "Stock Group", "Stock Groups", true)},
        {"Stock Items", kind_menu(a, "item", "Stock Item", "Stock Items", true)},
        {"Units of Measure", kind_menu(a, "unit", "Unit", "Units", false)},
    };
    if (feature_on(app.books, "godowns"))
        e.push_back({"Godowns / Locations", kind_menu(a, "godown", "Godown", "Godowns", false)});
    // Voucher types are listed in both information menus and lead to the same kind, so an
    // alteration made from either reaches the same masters.
    e.push_back({"Voucher Types", kind_menu(a, "vtype", "Voucher Type", "Voucher Types", false)});
    return info_menu(app, "Inventory Info.", e);
}
