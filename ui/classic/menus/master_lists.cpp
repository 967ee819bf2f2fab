// Master lists: pick lists by kind and the Masters menu.
#include "ui/classic/menus/master_lists.h"

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/master_form.h"
#include "ui/classic/menus/gateway_menus.h"
#include "ui/classic/menus/menu_builders.h"
#include "ui/classic/framework/pickers.h"

// Leads from a menu row to a master's form. Altering goes through a pick list, whose callback
// receives the chosen id and pushes the form for it; creating skips the list and pushes the form
// with id 0. The Masters menu combines both ways, taking its kinds by position from the shared
// table and leaving out those whose feature is off.
void open_pick(App& app, const std::string& kind, const std::string& title, std::function<void(int64_t)> picked)
{
    auto pick = std::make_unique<PickOne>();
    pick->kind = kind;
    pick->pick_title = title;
    pick->picked = std::move(picked);
    app.push(std::move(pick));
}

void open_select(App& app, const std::string& kind, const std::string& word, std::function<void(int64_t)> picked)
{
    open_pick(app, kind, "Select " + word, std::move(picked));
}

void open_alter_list(App& app, const std::string& kind)
{
    App* a = &app;
    // The callback keeps its own copy of the kind because it runs long after this call has
    // returned.
    open_pick(app, kind, "Select " + master_caption(kind),
              [a, kind](int64_t id) { a->push(make_master_form(*a, kind, id, nullptr, "")); });
}

void masters_menu(App& app, bool alter)
{
    Books& b = app.books;
    const bool inventory = b.info.f_inventory;
    const bool payroll = feature_on(b, "payroll");
    const auto& kinds = master_kinds();
    App* a = &app;

    // The table is borrowed by reference, as this helper is used only during the call, but the
    // kind goes into the action by value. Rows are picked by table position, so reordering the
    // table changes which kinds the switches below control.
    auto row = [a, alter, &kinds](size_t i) {
        const std::string kind = kinds[i].key;
        return MenuEntry{kinds[i].caption, [a, kind, alter] {
                             if (alter)
                                 open_alter_list(*a, kind);
                             else
                                 a->push(make_master_form(*a, kind, 0, nullptr, ""));
                         }};
    };

    std::vector<MenuEntry> entries;
    entries.push_back({"#Accounting Masters", {}});
    entries.push_back(row(0));
    entries.push_back(row(1));
    entries.push_back(row(2));
    if (feature_on(b, "costcentre")) entries.push_back(row(3));
    entries.push_back(row(4));
    if (inventory) {
        entries.push_back({"#Inventory Masters", {}});
        for (size_t i = 5; i <= 8; ++i) entries.push_back(row(i));
        // Godowns need both switches: this test is reached only with inventory on.
        if (feature_on(b, "godowns")) entries.push_back(row(9));
    }
    if (payroll) {
        entries.push_back({"#Payroll Masters", {}});
        entries.push_back(row(10));
        entries.push_back(row(11));
    }
    // The per-kind menus with the grids of many masters hang off these two.
    entries.push_back({"#Many Masters at Once", {}});
    entries.push_back({"Accounts Info.", [a] { a->push(make_accounts_info(*a)); }});
    if (inventory) entries.push_back({"Inventory Info.", [a] { a->push(make_inventory_info(*a)); }});
    app.push(make_menu(app, alter ? "Master Alteration" : "Master Creation", entries, false));
}
