// The savers of the masters other than ledgers (whose saver lives with `Books`):
// account groups, voucher types, cost centres and employees, units, stock categories,
// stock groups, godowns and stock items with their opening stock; and the repair of a
// party's GST history. Each saver asks for "manage_masters", tidies and checks the
// record before its first write (a refused save writes nothing), writes the row, and
// ends by reloading the record it wrote (a stock category, whose rename rewrites items,
// all the masters); the caller's record receives the tidied name and,
// when new, its id. Records handed out by lookups before a save are invalid after it.
#pragma once
#include "core/masters.h"
#include "core/stock.h"
#include "util/text.h"

#include <cstdint>
#include <string>
#include <vector>

class Books;

// Whether another record of the list (not the one with this id) bears the name, compared
// trimmed and without ASCII case.
template <class T>
bool name_used_elsewhere(const std::vector<T>& list, const std::string& name, int64_t id)
{
    const std::string key = lower(trim(name));
    for (const T& r : list)
        if (r.id != id && lower(r.name) == key) return true;
    return false;
}

// Whether walking up from `parent` through the records of `list` reaches `id`: saving
// the record under that parent would close a loop. A chain already damaged outside the
// program ends the walk after as many steps as the list has records.
template <class T>
bool parent_chain_reaches(const std::vector<T>& list, int64_t parent, int64_t id)
{
    if (id == 0) return false;
    int64_t cur = parent;
    for (size_t steps = 0; cur != 0 && steps <= list.size(); ++steps) {
        if (cur == id) return true;
        const T* up = nullptr;
        for (const T& r : list)
            if (r.id == cur) {
                up = &r;
                break;
            }
        if (!up) return false;
        cur = up->parent;
    }
    return false;
}

int64_t save_group(Books& b, Group& g);
int64_t save_vtype(Books& b, VoucherType& vt);
int64_t save_cost_centre(Books& b, CostCentre& cc);

// Fills the registration type and GSTIN of every entry of the party's GST history
// that lacks them, from the ledger's own; nothing for a ledger without a GSTIN.
void fix_ledger_gst_hist(Books& b, int64_t ledger);

int64_t save_unit(Books& b, Unit& u);
int64_t save_category(Books& b, StockCategory& c);
int64_t save_stock_group(Books& b, StockGroup& g);
int64_t save_godown(Books& b, Godown& g);
// Without an opening list the stored opening rows stay; an empty list removes them.
int64_t save_item(Books& b, Item& item, const std::vector<ItemOpening>* openings = nullptr);
