// Stock groups, godowns and cost centres: trees whose parents must be stored first.
// They are added in sweeps, each adding what now has its parent, until none can be.
// A refused save ends the whole import (the caller's savepoint rolls everything back).
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/values.h"

#include <functional>

namespace {

using Exists = std::function<bool(const std::string&)>;
using Adder = std::function<void(const TallyRecord&, const std::string&)>;

void add_in_parent_order(const std::vector<TallyRecord>& elements, const Exists& exists, const Adder& add)
{
    std::vector<const TallyRecord*> pending;
    for (const TallyRecord& e : elements) pending.push_back(&e);
    while (!pending.empty()) {
        bool progress = false;
        std::vector<const TallyRecord*> waiting;
        for (const TallyRecord* e : pending) {
            const std::string name = e->name();
            const std::string parent = tally_ref(e->text("PARENT"));
            if (name.empty() || exists(name)) {
                progress = true;
            } else if (parent.empty() || exists(parent)) {
                add(*e, parent);
                progress = true;
            } else {
                waiting.push_back(e);
            }
        }
        pending = std::move(waiting);
        if (!progress) break;
    }
}

}

TallyRecord tree_record(const XNode& e)
{
    TallyRecord r;
    r.keep(e, {"PARENT", "ISADDABLE", "DATEOFJOIN", "DESIGNATION", "PANNUMBER"});
    return r;
}

void import_stock_groups(TallyRun& run)
{
    Books& b = run.books;
    add_in_parent_order(
        run.elements("STOCKGROUP"), [&](const std::string& n) { return b.stock_group_by_name(n) != nullptr; },
        [&](const TallyRecord& e, const std::string& parent) {
            StockGroup g;
            g.name = e.name();
            g.parent = parent.empty() ? 0 : b.stock_group_by_name(parent)->id;
            g.addable = e.text("ISADDABLE") != "No";
            save_stock_group(b, g);
            ++run.result.stock_groups;
        });
}

void import_godowns(TallyRun& run)
{
    Books& b = run.books;
    add_in_parent_order(
        run.elements("GODOWN"), [&](const std::string& n) { return b.godown_by_name(n) != nullptr; },
        [&](const TallyRecord& e, const std::string& parent) {
            Godown g;
            g.name = e.name();
            g.parent = parent.empty() ? 0 : b.godown_by_name(parent)->id;
            save_godown(b, g);
            ++run.result.godowns;
        });
}

void import_cost_centres(TallyRun& run)
{
    Books& b = run.books;
    add_in_parent_order(
        run.elements("COSTCENTRE"), [&](const std::string& n) { return b.cost_centre_by_name(n) != nullptr; },
        [&](const TallyRecord& e, const std::string& parent) {
            CostCentre c;
            c.name = e.name();
            c.parent = parent.empty() ? 0 : b.cost_centre_by_name(parent)->id;
            c.joining = tally_date(e.text("DATEOFJOIN"));
            c.designation = e.text("DESIGNATION");
            c.pan = e.text("PANNUMBER");
            c.employee = c.joining != 0 || !c.designation.empty();
            save_cost_centre(b, c);
            ++run.result.cost_centres;
        });
}
