// The master picker and the voucher-type picker: their fields, the lookup of
// a picked name, and Enter, which closes the picker before calling back.
#include "ui/classic/framework/pickers.h"

#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/db.h"
#include "core/save_masters.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/text.h"
#include "ui/classic/menus/master_lists.h"

namespace {

// Both pickers follow one path: layout offers a single cell, Enter commits it, and key copies what
// it needs out of the screen, pops it and only then calls the caller back. PickOne turns the
// chosen name into an id through lookup, while TypePick hands the name over as it stands. Keys
// that a picker does not handle itself go on to a base class.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

bool is_master_kind(const std::string& kind)
{
    for (const MasterKind& k : master_kinds())
        if (k.key == kind) return true;
    return false;
}

}

void PickOne::layout(std::vector<Cell>& out)
{
    // The list callback captures copies of the app pointer and the kind, not the picker, so it
    // needs nothing from this object when it runs. A null app gives an empty list.
    App* a = app;
    const std::string k = kind;
    // The caption drops the first seven characters, the length of "Select ": "Select Ledger"
    // becomes "List of Ledger".
    Cell c = field(
        pick_title, [a, k] { return a ? master_pick_source(*a, k) : std::vector<Opt>(); },
        "List of " + (pick_title.size() > 7 ? pick_title.substr(7) : std::string()));
    // Creating on the spot needs both a kind that master_kinds() lists and the manage_masters
    // right.
    if (a && is_master_kind(kind) && a->can("manage_masters")) c.create_kind = kind;
    out.push_back(std::move(c));
}

// Pay heads are looked up among the ledgers and employees among the cost centres. An unknown kind
// gives 0, the same as a name that is not found.
int64_t PickOne::lookup(App& app, const std::string& kind, const std::string& name)
{
    Books& b = app.books;
    if (kind == "ledger" || kind == "payhead") {
        const Ledger* l = b.ledger_by_name(name);
        return l ? l->id : 0;
    }
    if (kind == "group") {
        const Group* g = b.group_by_name(name);
        return g ? g->id : 0;
    }
    if (kind == "item") {
        const Item* i = b.item_by_name(name);
        return i ? i->id : 0;
    }
    if (kind == "cc" || kind == "employee") {
        const CostCentre* c = b.cost_centre_by_name(name);
        return c ? c->id : 0;
    }
    if (kind == "unit") {
        const Unit* u = b.unit_by_symbol(name);
        return u ? u->id : 0;
    }
    if (kind == "godown") {
        const Godown* g = b.godown_by_name(name);
        return g ? g->id : 0;
    }
    if (kind == "sgroup") {
        const StockGroup* g = b.stock_group_by_name(name);
        return g ? g->id : 0;
    }
    if (kind == "category") {
        // This branch can write to the books: a name that is not found is trimmed and saved as a
        // new category. A blank name gives 0, and a failed save shows its message and also gives
        // 0.
        if (const StockCategory* c = b.category_by_name(name)) return c->id;
        const std::string trimmed = trim(name);
        if (trimmed.empty()) return 0;
        try {
            StockCategory c;
            c.name = trimmed;
            return save_category(b, c);
        } catch (const std::exception& e) {
            app.status(e.what(), true);
            return 0;
        }
    }
    if (kind == "vtype") {
        const VoucherType* t = b.vtype_by_name(name);
        return t ? t->id : 0;
    }
    if (kind == "budget") {
        Stmt s(b.db, "SELECT id FROM budgets WHERE name=?");
        s.bind_text(name);
        return s.step() ? s.column_int(0) : 0;
    }
    return 0;
}

bool PickOne::key(const Key& k)
{
    if (k.ch == 0 && k.vk == VK_RETURN && plain(k)) {
        if (!focused_cell()) first_field();
        // A refused commit keeps the picker open, and the key still counts as handled.
        if (!commit(false)) return true;
        App* a = app;
        // The lookup and the copy of the callback come before the pop, so nothing after it reads
        // the picker's members. With id 0 the picker still closes, but the callback is not run.
        const int64_t id = lookup(*a, kind, choice);
        std::function<void(int64_t)> callback = picked;
        a->pop();
        if (id != 0 && callback) callback(id);
        return true;
    }
    return GoTo::key(k);
}

void TypePick::layout(std::vector<Cell>& out)
{
    const std::vector<std::string> offered = names;
    out.push_back(field("Voucher Type", [offered] { return choice_list(offered); }, "List of Voucher Types"));
}

bool TypePick::key(const Key& k)
{
    if (k.ch == 0 && k.vk == VK_RETURN && plain(k)) {
        if (!focused_cell()) first_field();
        // Unlike PickOne, an empty choice leaves this picker open.
        if (commit(false) && !choice.empty()) {
            const std::string name = choice;
            std::function<void(const std::string&)> callback = picked;
            app->pop();
            if (callback) callback(name);
        }
        return true;
    }
    if (k.ch == 0 && k.vk == VK_ESCAPE && plain(k)) {
        app->pop();
        return true;
    }
    // This goes straight to Editor::key, so GoTo::key is not consulted here as it is in PickOne.
    return Editor::key(k);
}
