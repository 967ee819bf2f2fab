// Lookups over the masters in memory and the questions about the group tree.
// Everything here reads the lists and indexes that `Books::load_masters` and the reloads
// of one record keep; nothing touches the database. Tree walks are capped at 64 steps so
// that a parent chain damaged outside the program (a loop) cannot hang a report.
#include "core/books.h"
#include "util/text.h"

#include <unordered_set>

namespace {

constexpr int kMaxTreeSteps = 64;

char lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

template <class T>
const T* by_id(const std::vector<T>& list, const std::unordered_map<int64_t, size_t>& ids, int64_t id)
{
    auto it = ids.find(id);
    if (it == ids.end() || it->second >= list.size()) return nullptr;
    return &list[it->second];
}

// Names lead to ids, ids to positions.
template <class T>
const T* by_key(const std::vector<T>& list, const std::map<std::string, int64_t>& names,
                const std::unordered_map<int64_t, size_t>& ids, const std::string& query)
{
    auto it = names.find(lower(trim(query)));
    if (it == names.end()) return nullptr;
    return by_id(list, ids, it->second);
}

}

const Group* Books::group_by_id(int64_t id) const { return by_id(groups, m_group_ids, id); }
const Ledger* Books::ledger_by_id(int64_t id) const { return by_id(ledgers, m_ledger_ids, id); }
const VoucherType* Books::vtype_by_id(int64_t id) const { return by_id(vtypes, m_vtype_ids, id); }
const Item* Books::item_by_id(int64_t id) const { return by_id(items, m_item_ids, id); }
const Godown* Books::godown_by_id(int64_t id) const { return by_id(godowns, m_godown_ids, id); }
const CostCentre* Books::cost_centre_by_id(int64_t id) const { return by_id(cost_centres, m_cost_centre_ids, id); }
// Id 0 means none for units and stock groups.
const Unit* Books::unit_by_id(int64_t id) const { return id == 0 ? nullptr : by_id(units, m_unit_ids, id); }

const StockGroup* Books::stock_group_by_id(int64_t id) const
{
    return id == 0 ? nullptr : by_id(stock_groups, m_stock_group_ids, id);
}

// Categories have no index: the first match in list order.
const StockCategory* Books::category_by_id(int64_t id) const
{
    if (id == 0) return nullptr;
    for (const StockCategory& c : categories)
        if (c.id == id) return &c;
    return nullptr;
}

const Group* Books::group_by_name(const std::string& n) const { return by_key(groups, m_group_names, m_group_ids, n); }
const Ledger* Books::ledger_by_name(const std::string& n) const
{
    return by_key(ledgers, m_ledger_names, m_ledger_ids, n);
}
const VoucherType* Books::vtype_by_name(const std::string& n) const
{
    return by_key(vtypes, m_vtype_names, m_vtype_ids, n);
}
const Item* Books::item_by_name(const std::string& n) const { return by_key(items, m_item_names, m_item_ids, n); }
const Unit* Books::unit_by_symbol(const std::string& s) const { return by_key(units, m_unit_symbols, m_unit_ids, s); }
const Godown* Books::godown_by_name(const std::string& n) const
{
    return by_key(godowns, m_godown_names, m_godown_ids, n);
}

const StockGroup* Books::stock_group_by_name(const std::string& n) const
{
    return by_key(stock_groups, m_stock_group_names, m_stock_group_ids, n);
}

const CostCentre* Books::cost_centre_by_name(const std::string& n) const
{
    return by_key(cost_centres, m_cost_centre_names, m_cost_centre_ids, n);
}

const StockCategory* Books::category_by_name(const std::string& name) const
{
    const std::string key = lower(trim(name));
    for (const StockCategory& c : categories)
        if (lower(c.name) == key) return &c;
    return nullptr;
}

std::string Books::ledger_name(int64_t ledger_id) const
{
    const Ledger* l = ledger_by_id(ledger_id);
    return l ? l->name : std::string();
}

std::string Books::item_unit(int64_t item_id) const
{
    const Item* it = item_by_id(item_id);
    if (!it) return {};
    const Unit* u = unit_by_id(it->unit);
    return u ? u->symbol : std::string();
}

std::string Books::ledger_caption(int64_t ledger_id, int mode) const
{
    const Ledger* l = ledger_by_id(ledger_id);
    if (!l) return {};
    if (mode == 1 && !l->alias.empty()) return l->alias;
    if (mode == 2 && !l->alias.empty()) return l->name + " (" + l->alias + ")";
    return l->name;
}

int64_t Books::primary_group(int64_t g) const
{
    for (int step = 0; step < kMaxTreeSteps; ++step) {
        const Group* rec = group_by_id(g);
        if (!rec || rec->parent == 0) break;
        g = rec->parent;
    }
    return g;
}

char Books::ledger_nature(int64_t ledger_id) const
{
    const Ledger* l = ledger_by_id(ledger_id);
    if (!l) return 'A';
    if (l->grp == 0) return 'L';
    const Group* top = group_by_id(primary_group(l->grp));
    return top ? top->nature : 'A';
}

bool Books::group_is_under(int64_t g, const std::string& group_name) const
{
    const Group* target = group_by_name(group_name);
    if (!target || g == 0) return false;
    for (int step = 0; step < kMaxTreeSteps; ++step) {
        if (g == target->id) return true;
        const Group* rec = group_by_id(g);
        if (!rec) return false;
        g = rec->parent;
        if (g == 0) return false;
    }
    return false;
}

bool Books::ledger_is_under(int64_t ledger_id, const std::string& group_name) const
{
    const Ledger* l = ledger_by_id(ledger_id);
    return l && group_is_under(l->grp, group_name);
}

bool Books::is_party(int64_t ledger_id) const
{
    return ledger_is_under(ledger_id, "Sundry Debtors") || ledger_is_under(ledger_id, "Sundry Creditors");
}

std::vector<int64_t> Books::ledgers_in_group(int64_t group_id) const
{
    std::vector<int64_t> out;
    for (const Ledger& l : ledgers)
        if (l.grp == group_id) out.push_back(l.id);
    return out;
}

std::vector<int64_t> Books::subgroups(int64_t group_id) const
{
    std::vector<int64_t> out;
    for (const Group& g : groups)
        if (g.parent == group_id) out.push_back(g.id);
    return out;
}

std::vector<int64_t> Books::ledgers_under(int64_t group_id) const
{
    // Depth first, each group's own ledgers before those of its subgroups. A group
    // is entered once, so a parent loop written outside the program ends the walk.
    std::vector<int64_t> out;
    std::unordered_set<int64_t> seen;
    auto walk = [&](auto&& self, int64_t g) -> void {
        if (!seen.insert(g).second) return;
        for (int64_t l : ledgers_in_group(g)) out.push_back(l);
        for (int64_t sub : subgroups(g)) self(self, sub);
    };
    walk(walk, group_id);
    return out;
}

bool Books::name_taken(const std::string& name, int64_t ledger_id, int64_t group_id) const
{
    // Compared in place: a save may run this over every ledger, so nothing is copied.
    const std::string key = trim(name);
    auto same = [&key](const std::string& other) {
        if (other.size() != key.size()) return false;
        for (size_t i = 0; i < key.size(); ++i)
            if (lower_char(other[i]) != lower_char(key[i])) return false;
        return true;
    };
    if (ledger_id < 0) {
        for (const Group& g : groups)
            if (g.id != group_id && same(g.name)) return true;
    }
    if (group_id >= 0) return false;
    if (m_ledgers_ordered) {
        // No two ledger names are alike here, so the name's key leads to its only bearer
        // (or to an alias, or nowhere, when no ledger bears the name).
        const Ledger* l = ledger_by_name(key);
        return l && l->id != ledger_id && same(l->name);
    }
    for (const Ledger& l : ledgers)
        if (l.id != ledger_id && same(l.name)) return true;
    return false;
}
