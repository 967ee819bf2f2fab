// The name check of the master forms: one table of the lists each kind is
// compared with, in order, the first hit naming the master that holds the name.
#include "ui/classic/masters/name_check.h"

#include "core/books.h"
#include "ui/classic/framework/form_editor.h"
#include "util/text.h"

#include <optional>

namespace {

// One scanned list: whether aliases count and whether a record may be the master itself.
struct Scan {
    // A reference, so the key has to outlive the Scan; both scans in find_holder() end before it
    // does.
    const std::string& key;
    int64_t id;
    // True when `id` belongs to the scanned list, whose own record is then skipped. In another
    // list the same number is a different master: checking ledger 7 must not pass over group 7.
    bool own_list;

    template <class T, class NameOf, class AliasOf>
    std::optional<std::string> over(const std::vector<T>& list, NameOf name_of, AliasOf alias_of) const
    {
        for (const T& r : list) {
            if (own_list && r.id == id) continue;
            const std::string name = name_of(r);
            // Within a record the name is tried before the alias. The text returned is the stored
            // spelling, not the key, because it goes into the message.
            if (name_key(name) == key) return name;
            const std::string alias = alias_of(r);
            if (!alias.empty() && name_key(alias) == key) return name + " (alias " + alias + ")";
        }
        return std::nullopt;
    }
};

template <class T> std::string name_of(const T& r) { return r.name; }
template <class T> std::string alias_of(const T& r) { return r.alias; }
// Stands in for the alias where aliases are not compared: its empty text makes Scan::over() skip
// that test.
template <class T> std::string no_alias(const T&) { return {}; }
std::string symbol_of(const Unit& u) { return u.symbol; }

std::optional<std::string> find_holder(const Books& b, const std::string& kind, int64_t id, const std::string& key)
{
    const Scan own{key, id, true}, other{key, id, false};
    // Pay heads are looked up among the ledgers, their id included. Of the groups only the names
    // count here, and likewise only the ledgers' names for a group.
    if (kind == "ledger" || kind == "payhead") {
        if (auto hit = own.over(b.ledgers, name_of<Ledger>, alias_of<Ledger>)) return hit;
        return other.over(b.groups, name_of<Group>, no_alias<Group>);
    }
    if (kind == "group") {
        if (auto hit = own.over(b.groups, name_of<Group>, alias_of<Group>)) return hit;
        return other.over(b.ledgers, name_of<Ledger>, no_alias<Ledger>);
    }
    if (kind == "item") return own.over(b.items, name_of<Item>, alias_of<Item>);
    if (kind == "sgroup") return own.over(b.stock_groups, name_of<StockGroup>, no_alias<StockGroup>);
    if (kind == "category") return own.over(b.categories, name_of<StockCategory>, no_alias<StockCategory>);
    if (kind == "godown") return own.over(b.godowns, name_of<Godown>, no_alias<Godown>);
    if (kind == "unit") return own.over(b.units, symbol_of, no_alias<Unit>);
    if (kind == "vtype") return own.over(b.vtypes, name_of<VoucherType>, no_alias<VoucherType>);
    if (kind == "cc" || kind == "employee")
        return own.over(b.cost_centres, name_of<CostCentre>, no_alias<CostCentre>);
    // A kind without a list above, such as "budget", never reports a name as taken.
    return std::nullopt;
}

}

std::string name_in_use(const Books& b, const std::string& kind, int64_t id, const std::string& name,
                        const std::string& former)
{
    const std::string key = name_key(name);
    // A name without letters or digits has an empty key and is not reported here. Comparing keys
    // with the former value lets a change of case or punctuation through, such as "Cash" to
    // "CASH".
    if (key.empty() || key == name_key(former)) return {};
    const std::optional<std::string> hit = find_holder(b, kind, id, key);
    if (!hit) return {};
    return "'" + trim(name) + "' is already used: " + *hit + ". Type another name.";
}

std::string check_master_name(const Books& b, const std::string& kind, int64_t id, const std::string& former,
                              const std::string& field, const FormEditor& form, const std::string& text)
{
    std::string msg = name_in_use(b, kind, id, text, former);
    // The first check passes an alias that was not edited. Only a filled alias that passed goes on
    // to the second check.
    if (!msg.empty() || field != "alias" || trim(text).empty()) return msg;
    auto it = form.values.find("name");
    const std::string current = it == form.values.end() ? std::string() : it->second;
    if (name_key(current) == name_key(text)) return {};
    // The empty former value switches off the exemption for unchanged text, so an old alias is
    // compared too.
    return name_in_use(b, kind, id, text, "");
}
