// Master pick-list sources, built from the masters in memory (budgets from the
// database) each time a list opens.
#include "ui/classic/masters/pick_sources.h"

#include <algorithm>
#include <set>

#include "app/app.h"
#include "core/books.h"
#include "core/db.h"
#include "util/text.h"

namespace {

// Sets only label, tag and alias; value and search keep the defaults of Opt. A row that stores
// something other than its label, like the merged party row in ledger_group_choices, is filled by
// hand instead.
Opt row(const std::string& label, const std::string& tag = {}, const std::string& alias = {})
{
    Opt o;
    o.label = label;
    o.tag = tag;
    o.alias = alias;
    return o;
}

// Gives an empty string when no group has the id, so a row can still be listed, just with a blank
// tag.
std::string group_name(const Books& b, int64_t id)
{
    const Group* g = b.group_by_id(id);
    return g ? g->name : std::string();
}

// The extra rows of the category list: names that stock items carry as their
// category text with no category master behind them, each once.
void add_item_categories(const Books& b, std::vector<Opt>& rows)
{
    // The set holds lower-cased names and starts with those of the masters, so an item category
    // differing only in case from a master adds nothing. With a master "Paints" and items carrying
    // "paints", "Brushes" and "brushes", one row is added, "Brushes", in the spelling of the first
    // item met.
    std::set<std::string> seen;
    for (const StockCategory& c : b.categories) seen.insert(lower(c.name));
    for (const Item& it : b.items) {
        if (it.category.empty()) continue;
        if (seen.insert(lower(it.category)).second) rows.push_back(row(it.category));
    }
}

// Appends to rows, behind a "Primary" row if the caller put one there, and leaves them as they are
// for an unknown key. The order here matters only between labels that compare equal, because
// master_pick_source sorts afterwards.
void add_rows(App& app, const std::string& key, std::vector<Opt>& rows)
{
    Books& b = app.books;
    if (key == "group") {
        // A parent of 0 marks a top-level group, which is tagged "Primary" instead of being looked
        // up.
        for (const Group& g : b.groups)
            rows.push_back(row(g.name, g.parent == 0 ? std::string("Primary") : group_name(b, g.parent), g.alias));
    } else if (key == "ledger") {
        for (const Ledger& l : b.ledgers) rows.push_back(row(l.name, group_name(b, l.grp), l.alias));
    } else if (key == "item") {
        for (const Item& it : b.items) {
            const Unit* u = b.unit_by_id(it.unit);
            rows.push_back(row(it.name, u ? u->symbol : std::string(), it.alias));
        }
    } else if (key == "unit") {
        for (const Unit& u : b.units) rows.push_back(row(u.symbol, u.uqc.empty() ? u.formal : u.formal + "  " + u.uqc));
    } else if (key == "godown") {
        for (const Godown& g : b.godowns) rows.push_back(row(g.name));
    } else if (key == "category") {
        for (const StockCategory& c : b.categories) {
            const StockCategory* p = b.category_by_id(c.parent);
            rows.push_back(row(c.name, p ? p->name : std::string()));
        }
        add_item_categories(b, rows);
    } else if (key == "sgroup") {
        for (const StockGroup& g : b.stock_groups) rows.push_back(row(g.name));
    } else if (key == "cc") {
        for (const CostCentre& c : b.cost_centres) rows.push_back(row(c.name, c.employee ? "Employee" : ""));
    } else if (key == "employee") {
        // Employees are cost centres with the employee flag, so they also appear under "cc", there
        // tagged "Employee" instead of with their designation.
        for (const CostCentre& c : b.cost_centres)
            if (c.employee) rows.push_back(row(c.name, c.designation));
    } else if (key == "vtype") {
        for (const VoucherType& t : b.vtypes) rows.push_back(row(t.name, t.base));
    } else if (key == "payhead") {
        // A pay head is a ledger with a non-empty payhead_type; there is no separate list of them.
        for (const Ledger& l : b.ledgers)
            if (!l.payhead_type.empty()) rows.push_back(row(l.name, l.payhead_type));
    } else if (key == "budget") {
        // Budgets are queried from the database, unlike the other keys, so a closed database has
        // to end here with no rows added.
        if (!b.db.is_open()) return;
        Stmt st(b.db, "SELECT name FROM budgets ORDER BY name");
        while (st.step()) rows.push_back(row(st.column_text(0)));
    }
}

}

bool pick_name_less(const std::string& a, const std::string& b)
{
    const bool pa = a == "Primary", pb = b == "Primary";
    // Two "Primary" labels compare as equal, neither before the other, which the sort requires of
    // its comparison. The match is exact: "primary" is sorted among the ordinary names.
    if (pa || pb) return pa && !pb;
    return lower(a) < lower(b);
}

std::vector<Opt> master_pick_source(App& app, const std::string& key)
{
    std::vector<Opt> rows;
    static const std::string kPrimary = "+primary";
    std::string base = key;
    // The size test wants at least one character before the suffix. "cc+primary" has 10 characters
    // and the suffix 8, which leaves "cc"; a bare "+primary" stays whole and matches no list.
    if (key.size() > kPrimary.size() && key.ends_with(kPrimary)) {
        base = key.substr(0, key.size() - kPrimary.size());
        if (base != "group" && base != "sgroup" && base != "cc" && base != "category") return rows;
        rows.push_back(row("Primary"));
    }
    add_rows(app, base, rows);
    // Being stable, the sort keeps the "Primary" row pushed above ahead of a master that has the
    // same name.
    std::stable_sort(rows.begin(), rows.end(), [](const Opt& x, const Opt& y) { return pick_name_less(x.label, y.label); });
    return rows;
}

std::vector<Opt> ledger_group_choices(App& app)
{
    std::vector<Opt> groups = master_pick_source(app, "group");
    if (!app.company_open || !party_bal_on(app.books)) return groups;
    std::vector<Opt> out;
    for (Opt& o : groups) {
        // The creditors row is dropped and the debtors row is replaced where it stands, so the
        // merged row takes the sorted place of "Sundry Debtors".
        if (o.label == "Sundry Creditors") continue;
        if (o.label == "Sundry Debtors") {
            Opt merged;
            merged.label = "Sundry Debtors / Creditors";
            merged.tag = "Party";
            // The value differs from the label because the merged label is not the name of a
            // group; the search words still carry the name of the dropped row.
            merged.value = "Sundry Debtors";
            merged.search = "sundry creditors party customer supplier";
            out.push_back(std::move(merged));
            continue;
        }
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Opt> tax_ledger_choices(const Books& b, const std::string& head)
{
    std::vector<Opt> out = {row("Not Applicable")};
    // The tag is the ledger's own duty head, so under "SGST/UTGST" a ledger of head "SGST" can be
    // told apart. Rows follow the order of the ledgers in the books, unsorted.
    for (const Ledger& l : b.ledgers)
        if (l.duty_head == head || (head == "SGST/UTGST" && l.duty_head == "SGST")) out.push_back(row(l.name, l.duty_head));
    return out;
}

std::vector<Opt> roundoff_ledger_choices(const Books& b)
{
    std::vector<Opt> out = {row("Not Applicable")};
    for (const Ledger& l : b.ledgers)
        if (l.roundoff) out.push_back(row(l.name));
    return out;
}
