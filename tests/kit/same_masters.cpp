/*
 * Compares two Books and reports each difference as a gtest failure, with `want` as the reference.
 * expect_same_masters first walks the lists in step through same_list and the same_record
 * overloads. It then pools the keys and ids of both sides with all_keys and puts them to the
 * lookups of both. The second pass catches a lookup that no longer agrees with its own list, which
 * comparing lists cannot show. For name_taken the expected answer is worked out here from the
 * lists of `want`.
 */
#include "tests/kit/same_masters.h"

#include "core/books.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit {
namespace {

// Expects x, y and where in scope. EXPECT does not stop the function, so one record reports all
// its differing fields, each under its own name.
#define SAME(field) EXPECT_EQ(x.field, y.field) << where << " ." #field

// A field is compared only when it is listed in the overload for its type, so a field added to a
// record has to be added here as well.
void same_record(const Group& x, const Group& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(alias); SAME(parent); SAME(nature); SAME(gross); SAME(reserved); SAME(subledger);
    SAME(sortkey);
}

void same_record(const Ledger& x, const Ledger& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(alias); SAME(grp); SAME(opening); SAME(billwise); SAME(cost_centres);
    SAME(interest); SAME(inventory); SAME(roundoff); SAME(reserved); SAME(credit_days); SAME(int_rate);
    SAME(address); SAME(state); SAME(gstin); SAME(pan); SAME(reg_type); SAME(hsn); SAME(tax_type);
    SAME(duty_head); SAME(payhead_type); SAME(payhead_calc); SAME(bank_acno); SAME(ifsc); SAME(phone);
    SAME(email); SAME(gst_applicable); SAME(gst_rate); SAME(duty_rate); SAME(dep_on); SAME(dep_rate);
    SAME(dep_method); SAME(dep_half); SAME(gst_hist); SAME(eco_gstin); SAME(cess_type); SAME(cess_unit); SAME(upi);
}

void same_record(const VoucherType& x, const VoucherType& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(base); SAME(abbr); SAME(numbering); SAME(prefix); SAME(suffix); SAME(width);
    SAME(start); SAME(prevent_dup); SAME(active); SAME(effective_date); SAME(common_narr); SAME(narr_each);
    SAME(print_after); SAME(single_entry); SAME(inv_mode); SAME(tax_igst); SAME(tax_cgst); SAME(tax_sgst);
    SAME(tax_round);
}

void same_record(const Unit& x, const Unit& y, const std::string& where)
{
    SAME(id); SAME(symbol); SAME(formal); SAME(decimals); SAME(uqc);
}

void same_record(const StockGroup& x, const StockGroup& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(parent); SAME(addable);
}

void same_record(const StockCategory& x, const StockCategory& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(parent);
}

void same_record(const Godown& x, const Godown& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(parent); SAME(address);
}

void same_record(const Item& x, const Item& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(alias); SAME(grp); SAME(unit); SAME(hsn); SAME(valuation); SAME(part_no);
    SAME(gst_rate); SAME(std_rate); SAME(reorder); SAME(batches); SAME(expiry); SAME(gst_hist); SAME(kind);
    SAME(category); SAME(cess_rate); SAME(cess_qty); SAME(gst_app);
}

void same_record(const CostCentre& x, const CostCentre& y, const std::string& where)
{
    SAME(id); SAME(name); SAME(parent); SAME(employee); SAME(joining); SAME(dob); SAME(designation);
    SAME(emp_no); SAME(gender); SAME(pan); SAME(aadhaar); SAME(uan); SAME(pf); SAME(esi); SAME(bank);
    SAME(phone); SAME(email); SAME(address);
}

#undef SAME

// Records are compared by position, so the same records in another order fail. ASSERT_EQ leaves
// only this function: a wrong size skips the loop, which would otherwise index past the shorter
// list, and the caller goes on to its next list. The same_record overloads have to stand above
// this template to be found by ordinary lookup.
template <class T>
void same_list(const std::vector<T>& got, const std::vector<T>& want, const std::string& where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i) same_record(got[i], want[i], where + " #" + std::to_string(i));
}

// Lookups return pointers into two different Books, so they are compared by id; -1 stands for not
// found, which makes two misses equal.
template <class T>
int64_t id_of(const T* rec)
{
    return rec ? rec->id : -1;
}

template <class T>
void add_keys(std::set<std::string>& keys, std::set<int64_t>& ids, const std::vector<T>& list)
{
    for (const T& r : list) {
        ids.insert(r.id);
        // A record with a symbol is keyed by it, others by name. The test has to be `if constexpr`
        // inside a template, so that the branch naming an absent member is not compiled.
        if constexpr (requires { r.symbol; }) keys.insert(r.symbol);
        else keys.insert(r.name);
        if constexpr (requires { r.alias; }) keys.insert(r.alias);
    }
}

// Categories are left out because no category lookup is tried below.
void all_keys(const Books& b, std::set<std::string>& keys, std::set<int64_t>& ids)
{
    add_keys(keys, ids, b.groups);
    add_keys(keys, ids, b.ledgers);
    add_keys(keys, ids, b.vtypes);
    add_keys(keys, ids, b.units);
    add_keys(keys, ids, b.stock_groups);
    add_keys(keys, ids, b.godowns);
    add_keys(keys, ids, b.items);
    add_keys(keys, ids, b.cost_centres);
}

}

// Taken before a step and passed later as `used`, these keys let a test look up names that the
// step renamed or removed.
std::set<std::string> master_keys(const Books& b)
{
    std::set<std::string> keys;
    std::set<int64_t> ids;
    all_keys(b, keys, ids);
    return keys;
}

void expect_same_masters(const Books& got, const Books& want, const std::set<std::string>& used,
                         const std::string& where)
{
    same_list(got.groups, want.groups, where + " groups");
    same_list(got.ledgers, want.ledgers, where + " ledgers");
    same_list(got.vtypes, want.vtypes, where + " vtypes");
    same_list(got.units, want.units, where + " units");
    same_list(got.stock_groups, want.stock_groups, where + " stock groups");
    same_list(got.categories, want.categories, where + " categories");
    same_list(got.godowns, want.godowns, where + " godowns");
    same_list(got.items, want.items, where + " items");
    same_list(got.cost_centres, want.cost_centres, where + " cost centres");

    std::set<std::string> keys = used;
    // 0 and -1 are tried even when no record bears them.
    std::set<int64_t> ids = {0, -1};
    all_keys(got, keys, ids);
    all_keys(want, keys, ids);
    // Loops over a copy, so that added keys are not padded again in their turn. "Cash" adds "cash"
    // and " Cash ".
    for (const std::string& k : std::set<std::string>(keys)) keys.insert({lower(k), " " + k + " "});
#define SAME_KEY(lookup, what)                                                                                     \
    EXPECT_EQ(id_of(got.lookup(k)), id_of(want.lookup(k))) << where << " " what " '" << k << "'"
    // The keys of all kinds are pooled, so a ledger's name is also tried as an item, a unit and so
    // on, where both sides must miss alike.
    for (const std::string& k : keys) {
        SAME_KEY(group_by_name, "group");
        SAME_KEY(ledger_by_name, "ledger");
        SAME_KEY(vtype_by_name, "vtype");
        SAME_KEY(unit_by_symbol, "unit");
        SAME_KEY(stock_group_by_name, "stock group");
        SAME_KEY(godown_by_name, "godown");
        SAME_KEY(item_by_name, "item");
        SAME_KEY(cost_centre_by_name, "cost centre");
    }
#undef SAME_KEY
    // A name is taken when another group (ledger) bears it in any letter case.
    for (const std::string& k : keys) {
        const std::string key = lower(trim(k));
        // Self 0 asks for a new ledger, the other for the ledger that k already finds. If "Cash"
        // is ledger 7 alone, self 0 expects taken and self 7 expects free. Only names count here,
        // not aliases.
        for (int64_t self : {int64_t(0), id_of(want.ledger_by_name(k))}) {
            bool taken = false;
            for (const Ledger& l : want.ledgers) taken = taken || (l.id != self && lower(l.name) == key);
            if (self < 0) // a negative id tests the groups too
                for (const Group& g : want.groups) taken = taken || lower(g.name) == key;
            EXPECT_EQ(got.name_taken(k, self, -1), taken) << where << " name_taken '" << k << "' " << self;
        }
        for (int64_t self : {int64_t(0), id_of(want.group_by_name(k))}) {
            if (self < 0) continue; // a negative id would test the ledgers too
            bool taken = false;
            for (const Group& g : want.groups) taken = taken || (g.id != self && lower(g.name) == key);
            EXPECT_EQ(got.name_taken(k, -1, self), taken) << where << " group name_taken '" << k << "' " << self;
        }
    }
// Agreement with `want` is not enough: a record that is found must also bear the id asked for,
// which shows an index pointing at the wrong row.
#define SAME_ID(lookup, what)                                                                                      \
    do {                                                                                                           \
        const auto* r = got.lookup(id);                                                                            \
        EXPECT_EQ(id_of(r), id_of(want.lookup(id))) << where << " " what " id " << id;                            \
        if (r) {                                                                                                   \
            EXPECT_EQ(r->id, id) << where << " " what " id " << id;                                                \
        }                                                                                                          \
    } while (0)
    for (int64_t id : ids) {
        SAME_ID(group_by_id, "group");
        SAME_ID(ledger_by_id, "ledger");
        SAME_ID(vtype_by_id, "vtype");
        SAME_ID(unit_by_id, "unit");
        SAME_ID(stock_group_by_id, "stock group");
        SAME_ID(godown_by_id, "godown");
        SAME_ID(item_by_id, "item");
        SAME_ID(cost_centre_by_id, "cost centre");
    }
#undef SAME_ID
}

}
