// Deleting masters. Each kind lists the uses that refuse its deletion, in the order the
// user is told of them, and the statements that remove it. The whole deletion (child
// rows, the row, the history row) is one savepoint, so a failure leaves every row and
// the masters in memory as they were.
#include "core/delete_masters.h"

#include "core/books.h"
#include "core/stock.h"
#include "util/text.h"

#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void refuse(const std::string& message) { throw std::runtime_error(message); }

void run_with_id(Books& b, const char* sql, int64_t id)
{
    Stmt st(b.db, sql);
    st.bind_int(id);
    st.run();
}

// Refuses with the message when any of the counting statements finds a row; a later
// statement runs only when the earlier ones found none.
void refuse_if_used(Books& b, int64_t id, std::initializer_list<const char*> counts, const char* message)
{
    for (const char* sql : counts)
        if (any_rows(b, id, sql)) refuse(message);
}

}

void delete_master(Books& b, const std::string& kind, int64_t id)
{
    b.check_perm("manage_masters");

    std::string label = kind;
    std::string name;
    std::vector<const char*> deletes;

    if (kind == "ledger") {
        label = "Ledger";
        const Ledger* l = b.ledger_by_id(id);
        if (l) name = l->name;
        if (!l || l->reserved) refuse("This ledger cannot be deleted");
        refuse_if_used(b, id,
                       {"SELECT COUNT(*) FROM entries WHERE ledger=?", "SELECT COUNT(*) FROM vouchers WHERE party=?"},
                       "Ledger has vouchers; it cannot be deleted");
        deletes = {"DELETE FROM bills WHERE ledger=? AND voucher IS NULL", "DELETE FROM ledgers WHERE id=?"};
    } else if (kind == "group") {
        label = "Group";
        const Group* g = b.group_by_id(id);
        if (g) name = g->name;
        if (!g || g->reserved) refuse("Reserved groups cannot be deleted");
        refuse_if_used(b, id,
                       {"SELECT COUNT(*) FROM ledgers WHERE grp=?", "SELECT COUNT(*) FROM groups WHERE parent=?"},
                       "Group is not empty; it cannot be deleted");
        deletes = {"DELETE FROM groups WHERE id=?"};
    } else if (kind == "item") {
        label = "Stock Item";
        if (const Item* i = b.item_by_id(id)) name = i->name;
        refuse_if_used(b, id, {"SELECT COUNT(*) FROM inv WHERE item=?"}, "Stock item has vouchers; it cannot be deleted");
        deletes = {"DELETE FROM items WHERE id=?"};
    } else if (kind == "unit") {
        refuse_if_used(b, id, {"SELECT COUNT(*) FROM items WHERE unit=?"}, "Unit is used by stock items");
        deletes = {"DELETE FROM units WHERE id=?"};
    } else if (kind == "sgroup") {
        refuse_if_used(b, id,
                       {"SELECT COUNT(*) FROM items WHERE grp=?", "SELECT COUNT(*) FROM stock_groups WHERE parent=?"},
                       "Stock group is not empty");
        deletes = {"DELETE FROM stock_groups WHERE id=?"};
    } else if (kind == "category") {
        const StockCategory* c = b.category_by_id(id);
        if (!c) refuse("Stock category not found");
        refuse_if_used(b, id, {"SELECT COUNT(*) FROM stock_cats WHERE parent=?"},
                       "Stock category has categories under it");
        // Items hold their category by name, in any letter case.
        Stmt st(b.db, "SELECT COUNT(*) FROM items WHERE category=? COLLATE NOCASE");
        st.bind_text(c->name);
        if (st.step() && st.column_int(0) > 0) refuse("Stock category is used by stock items");
        deletes = {"DELETE FROM stock_cats WHERE id=?"};
    } else if (kind == "godown") {
        refuse_if_used(b, id,
                       {"SELECT COUNT(*) FROM inv WHERE godown=?", "SELECT COUNT(*) FROM item_openings WHERE godown=?"},
                       "Godown has stock entries");
        if (b.godowns.size() < 2) refuse("At least one godown is required");
        deletes = {"DELETE FROM godowns WHERE id=?"};
    } else if (kind == "cc") {
        refuse_if_used(b, id,
                       {"SELECT COUNT(*) FROM cc_allocs WHERE cc=?", "SELECT COUNT(*) FROM cost_centres WHERE parent=?"},
                       "Cost centre is in use");
        deletes = {"DELETE FROM cost_centres WHERE id=?"};
    } else if (kind == "vtype") {
        label = "Voucher Type";
        const VoucherType* vt = b.vtype_by_id(id);
        if (vt) name = vt->name;
        refuse_if_used(b, id, {"SELECT COUNT(*) FROM vouchers WHERE vtype=?"}, "Voucher type has vouchers");
        if (!vt || lower(vt->name) == lower(vt->base)) refuse("Predefined voucher types cannot be deleted");
        deletes = {"DELETE FROM vtypes WHERE id=?"};
    } else if (kind == "budget") {
        deletes = {"DELETE FROM budgets WHERE id=?"};
    } else {
        return;
    }

    Tx tx(b.db);
    for (const char* sql : deletes) run_with_id(b, sql, id);
    b.log_history(label, "Deleted", name, "");
    tx.commit();
    // Ledgers and items, the kinds deleted in bulk, leave the lists on their own.
    if (kind == "ledger") b.reload_ledger(id);
    else if (kind == "item") b.reload_item(id);
    else b.load_masters();
}
