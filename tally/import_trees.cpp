// Stock groups, godowns and cost centres: trees whose parents must be stored first.
// They are added in sweeps, each adding what now has its parent; one whose parent cannot
// be found is added at the top level, with an issue.
// A refused save ends the whole import (the caller's savepoint rolls everything back).
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/values.h"
#include "util/text.h"

#include <algorithm>
#include <functional>

namespace {

using Exists = std::function<bool(const std::string&)>;
using Adder = std::function<void(const TallyRecord&, const std::string&)>;

// The parent a master names: none for "Not Applicable", "Any" and, when the books have no
// master of that name, Tally's "Primary" (the top of every tree).
std::string parent_of(const TallyRecord& e, const Exists& exists)
{
    std::string parent = tally_ref(e.text("PARENT"));
    if (lower(parent) == "primary" && !exists(parent)) parent.clear();
    return parent;
}

// word names the kind in an issue. A master whose parent is in neither the books nor the
// file (or only in a loop of parents) is added at the top level with an issue, so the
// vouchers that name it still find it.
void add_in_parent_order(TallyRun& run, const char* word, const std::vector<TallyRecord>& elements,
                         const Exists& exists, const Adder& add)
{
    std::vector<const TallyRecord*> pending;
    for (const TallyRecord& e : elements) pending.push_back(&e);
    while (!pending.empty()) {
        bool progress = false;
        std::vector<const TallyRecord*> waiting;
        for (const TallyRecord* e : pending) {
            const std::string name = e->name();
            const std::string parent = parent_of(*e, exists);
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
        if (progress || pending.empty()) continue;
        // None can be added: the first waiting goes to the top level, and its children follow.
        const TallyRecord* orphan = pending.front();
        pending.erase(pending.begin());
        const std::string parent = parent_of(*orphan, exists);
        const bool loop = std::any_of(pending.begin(), pending.end(),
                                      [&](const TallyRecord* e) { return lower(e->name()) == lower(parent); });
        run.at = orphan->at();
        run.issue(std::string(word) + " " + orphan->name() + ": parent '" + parent + "' " +
                  (loop ? "lies under it" : "not found") + ", put at the top level");
        add(*orphan, "");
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
        run, "Stock group", run.elements("STOCKGROUP"), [&](const std::string& n) { return b.stock_group_by_name(n) != nullptr; },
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
        run, "Godown", run.elements("GODOWN"), [&](const std::string& n) { return b.godown_by_name(n) != nullptr; },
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
        run, "Cost centre", run.elements("COSTCENTRE"), [&](const std::string& n) { return b.cost_centre_by_name(n) != nullptr; },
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
