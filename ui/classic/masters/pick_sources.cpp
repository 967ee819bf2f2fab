// FIXME: see pick_sources.h.
#include "ui/classic/masters/pick_sources.h"

#include <algorithm>

#include "app/app.h"
#include "core/books.h"
#include "core/db.h"
#include "util/text.h"

std::vector<Opt> master_pick_source(App& app, const std::string& key)
{
    Books& b = app.books;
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

