// Masters a Tally text asks to delete or alter (ACTION "Delete", "Alter"). None is ever
// made anew: a deletion is applied where the books hold the master and nothing refers to
// it, an alteration of a ledger, group or item changes what the text gives of it, and
// every other case is named in the file's own terms.
#include "core/books.h"
#include "core/delete_masters.h"
#include "tally/import_run.h"

#include <stdexcept>

namespace {

struct ActionKind {
    const char* tag;
    const char* word;   // names the master in an issue
    const char* key;    // its kind for delete_master
    int64_t (*find)(TallyRun&, const std::string&);
};

template <class T> int64_t id_of(const T* m) { return m ? m->id : 0; }

// Deletions run in this order, masters before those they may lie under.
const ActionKind kKinds[] = {
    {"STOCKITEM", "Item", "item", [](TallyRun& r, const std::string& n) { return id_of(r.books.item_by_name(n)); }},
    {"LEDGER", "Ledger", "ledger", [](TallyRun& r, const std::string& n) { return id_of(r.books.ledger_by_name(n)); }},
    {"VOUCHERTYPE", "Voucher type", "vtype",
     [](TallyRun& r, const std::string& n) { return id_of(r.books.vtype_by_name(n)); }},
    {"COSTCENTRE", "Cost centre", "cc",
     [](TallyRun& r, const std::string& n) { return id_of(r.books.cost_centre_by_name(n)); }},
    {"GODOWN", "Godown", "godown", [](TallyRun& r, const std::string& n) { return id_of(r.books.godown_by_name(n)); }},
    {"STOCKGROUP", "Stock group", "sgroup",
     [](TallyRun& r, const std::string& n) { return id_of(r.books.stock_group_by_name(n)); }},
    {"UNIT", "Unit", "unit", [](TallyRun& r, const std::string& n) { return id_of(r.books.unit_by_symbol(n)); }},
    {"GROUP", "Group", "group", [](TallyRun& r, const std::string& n) { return id_of(r.group_named(n)); }},
};

std::string lower_word(const char* word)
{
    std::string w = word;
    if (!w.empty() && w[0] >= 'A' && w[0] <= 'Z') w[0] = static_cast<char>(w[0] - 'A' + 'a');
    return w;
}

}

void apply_master_actions(TallyRun& run)
{
    if (run.master_actions.empty()) return;
    for (const ActionKind& kind : kKinds)
        for (const auto& [tag, e] : run.master_actions) {
            if (tag != kind.tag) continue;
            run.at = e.at();
            const std::string name = e.name();
            const std::string who = std::string(kind.word) + " " + name + ": ";
            const int64_t id = name.empty() ? 0 : kind.find(run, name);
            const bool deleting = e.text(kActionKey) == "delete";
            const char* asked = deleting ? "delete" : "alter";
            if (id == 0) {
                run.issue(who + "the file asks to " + asked + " it, and the books hold no " + lower_word(kind.word) +
                          " of that name: " + (deleting ? "nothing deleted" : "not made"));
                continue;
            }
            if (deleting) {
                try {
                    delete_master(run.books, kind.key, id);
                    run.issue(who + "deleted as the file asks");
                } catch (const std::exception& ex) {
                    run.issue(who + "the file asks to delete it: not deleted: " + ex.what());
                }
                continue;
            }
            if (tag == "LEDGER") {
                if (const Ledger* l = run.books.ledger_by_id(id)) alter_ledger(run, e, Ledger(*l));
            } else if (tag == "GROUP") {
                if (const Group* g = run.books.group_by_id(id)) alter_group(run, e, Group(*g));
            } else if (tag == "STOCKITEM") {
                if (const Item* it = run.books.item_by_id(id)) alter_item(run, e, Item(*it));
            } else {
                run.issue(who + "the file asks to alter it: not altered, the import alters ledgers, groups and items only");
            }
        }
}
