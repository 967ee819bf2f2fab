// The budget form and its save, and the grid of its lines.
#include "ui/classic/masters/budget_form.h"

#include "app/app.h"
#include "core/books.h"
#include "core/budgets.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/master_choices.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Display text for the form's "lines" field. The save counts and reads the shared rows, not this
// text.
std::string lines_text(size_t n) { return std::to_string(n) + " line(s)"; }

// Builds the whole budget afresh from the form's texts and the shared grid rows; of an existing
// budget only the id is carried over. Whatever a budget must keep therefore has to be in the form
// or in the rows.
void save_budget_form(App& app, int64_t id, const NameDone& done, const BudgetLines& lines, FormEditor& f)
{
    Books& b = app.books;
    Budget bud;
    bud.id = id;
    bud.name = f.values["name"];
    // Fills in the month or year that a typed date leaves out.
    const int def = typed_date_default(app);
    bud.from = parse_typed_date(f.values["from"], def);
    bud.to = parse_typed_date(f.values["to"], def);
    for (const GridRow& row : *lines) {
        auto it = row.find("name");
        const std::string name = it == row.end() ? std::string() : it->second;
        // Groups are looked up first and a ledger only when no group matches, so a name borne by
        // both is saved as the group.
        const Group* g = b.group_by_name(name);
        const Ledger* l = g ? nullptr : b.ledger_by_name(name);
        if (!g && !l) continue;  // a master gone since: the line goes with it
        BudgetLine line;
        line.kind = g ? "group" : "ledger";
        // The id means something only together with `kind`, which says whether it belongs to a
        // group or a ledger. budget_form reads the pair back the same way.
        line.ref = g ? g->id : l->id;
        auto t = row.find("type");
        if (t != row.end()) line.btype = t->second;
        auto a = row.find("amt");
        if (a != row.end()) line.amount = parse_amount(a->second);
        bud.lines.push_back(std::move(line));
    }
    save_budget(b, bud);
    after_master_save(app, "budget", id == 0, bud.name, done);
}

}

int budget_year_end(int from)
{
    // Dates are whole numbers in year, month, day order: 20240401 splits into month 4 and day 1,
    // with y already moved on to 2025.
    const int y = from / 10000 + 1, m = from / 100 % 100, d = from % 100;
    const int same = y * 10000 + m * 100 + d;
    // 20240401 gives 20250401, which exists, so the year ends on 20250331. A start of 20240229
    // gives 20250229, which does not exist, and falls through to the month end, 20250228.
    if (is_valid_date(same)) return add_days(same, -1);
    return month_end(y * 10000 + m * 100 + 1);  // no such day next year: the month's last
}

// The grid works on its own copy of the rows. Until it is accepted, the form's lines and their
// count stay as they were.
void open_budget_lines(App& app, FormEditor& form, const BudgetLines& lines)
{
    auto g = std::make_unique<GridPopup>();
    g->title_text = "Budgets under '" + form.values["name"] + "'";
    App* a = &app;
    GridCol name;
    name.key = "name";
    name.title = "Group / Ledger";
    name.kind = CELL_LIST;
    name.width = 240;
    name.list = [a](int) { return budget_account_choices(*a); };
    name.list_title = "Groups and Ledgers";
    GridCol type;
    type.key = "type";
    type.title = "Type of Budget";
    type.kind = CELL_LIST;
    type.width = 170;
    type.list = [](int) { return budget_type_choices(); };
    type.list_title = "Budget Type";
    GridCol amt;
    amt.key = "amt";
    amt.title = "Amount";
    amt.kind = CELL_AMOUNT;
    amt.width = 140;
    amt.align = 'r';
    g->cols = {name, type, amt};
    g->rows = *lines;
    FormEditor* f = &form;
    // The shared pointer held here is the one the save holds, so assigning through it replaces the
    // rows the save will read. The form is held by plain pointer and has to outlive the grid,
    // which is pushed over it.
    g->on_accept = [lines, f](GridPopup& grid) {
        *lines = grid.rows;
        f->values["lines"] = lines_text(lines->size());
    };
    app.push(std::move(g));
}

std::unique_ptr<FormEditor> budget_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    // The form lives on the heap, so this pointer stays good when the unique_ptr is handed to the
    // caller.
    FormEditor* self = f.get();
    f->title_text = master_form_title("Budget", id);

    auto lines = std::make_shared<std::vector<GridRow>>();
    std::string shown = name;
    // Defaults for a new budget: the books' financial year, for example 20250401 to 20260331. A
    // stored budget replaces the name and both dates below.
    int from = b.info.fy_from;
    int to = budget_year_end(from);
    Budget stored;
    if (id != 0 && load_budget(b, id, stored)) {
        shown = stored.name;
        from = stored.from;
        to = stored.to;
        for (const BudgetLine& l : stored.lines) {
            // Stays empty when the group or ledger of the line can no longer be found; the line is
            // still listed, with its type and amount.
            std::string who;
            if (l.kind == "group") {
                if (const Group* g = b.group_by_id(l.ref)) who = g->name;
            } else if (const Ledger* led = b.ledger_by_id(l.ref)) {
                who = led->name;
            }
            // Grid cells hold text, so the amount is formatted here and read back with
            // parse_amount on save. The keys "name", "type" and "amt" must match the grid's
            // columns and the save.
            lines->push_back(GridRow{{"name", who}, {"type", l.btype}, {"amt", fmt_amount(l.amount, true)}});
        }
    }
    f->values["name"] = shown;
    f->values["from"] = fmt_typed_date(from);
    f->values["to"] = fmt_typed_date(to);
    f->values["lines"] = lines_text(lines->size());

    f->add("name", "Name", CELL_TEXT, 0);
    f->add("from", "Period of budget: From", CELL_DATE, 0);
    f->add("to", "To", CELL_DATE, 0);
    App* a = &app;
    // Committing this field opens the grid. Its text is a count for show, which the grid's accept
    // rewrites.
    f->add("lines", "Set budgets of Groups / Ledgers", CELL_TEXT, 0).after_commit = [a, self, lines] {
        open_budget_lines(*a, *self, lines);
    };
    // Captures the pointer to the rows and not the rows themselves, so the save sees what the grid
    // put there after the form was built.
    f->on_accept = [a, id, done, lines](FormEditor& form) { save_budget_form(*a, id, done, lines, form); };
    attach_delete(app, *f, "budget", id);
    return f;
}
