// Reading and saving budgets and their lines.
#include "core/budgets.h"

#include <stdexcept>

#include "core/books.h"
#include "util/text.h"

// Moves a budget between the tables budgets and budget_lines and a Budget value. load_budget reads
// the head row first, so an unknown id returns false with out untouched, then the lines by row id,
// which is the order save_budget inserted them in. save_budget checks everything before it opens
// its transaction, writes the head to learn or confirm the id, then writes the lines under that
// id.
bool load_budget(Books& b, int64_t id, Budget& out)
{
    Stmt head(b.db, "SELECT name,from_d,to_d FROM budgets WHERE id=?");
    head.bind_int(id);
    if (!head.step()) return false;
    out = Budget{};
    out.id = id;
    out.name = head.column_text(0);
    out.from = int32_t(head.column_int(1));
    out.to = int32_t(head.column_int(2));
    Stmt st(b.db, "SELECT kind,ref,btype,amount FROM budget_lines WHERE budget=? ORDER BY id");
    st.bind_int(id);
    while (st.step()) {
        BudgetLine l;
        l.kind = st.column_text(0);
        l.ref = st.column_int(1);
        l.btype = st.column_text(2);
        l.amount = st.column_int(3);
        out.lines.push_back(std::move(l));
    }
    return true;
}

int64_t save_budget(Books& b, Budget& budget)
{
    // The caller's own value is trimmed, and stays trimmed when a later check throws.
    budget.name = trim(budget.name);
    if (budget.name.empty()) throw std::runtime_error("Name cannot be blank");
    // Zero counts as a missing date; a period of one day, with from equal to to, passes.
    if (budget.from == 0 || budget.to == 0 || budget.from > budget.to)
        throw std::runtime_error("Enter a valid budget period");
    b.check_perm("manage_masters");

    Tx tx(b.db);
    int64_t id = budget.id;
    if (id == 0) {
        Stmt st(b.db, "INSERT INTO budgets(name,from_d,to_d) VALUES(?,?,?)");
        st.bind_text(budget.name).bind_int(budget.from).bind_int(budget.to);
        st.run();
        id = b.db.last_insert_id();
    } else {
        Stmt st(b.db, "UPDATE budgets SET name=?,from_d=?,to_d=? WHERE id=?");
        st.bind_text(budget.name).bind_int(budget.from).bind_int(budget.to).bind_int(id);
        st.run();
        // SQLite counts a matched row even when its values stay the same, so zero means the id is
        // gone. Throwing here leaves the transaction uncommitted.
        if (b.db.changes() == 0) throw std::runtime_error("This budget no longer exists");
        Stmt del(b.db, "DELETE FROM budget_lines WHERE budget=?");
        del.bind_int(id);
        del.run();
    }
    Stmt ins(b.db, "INSERT INTO budget_lines(budget,kind,ref,cc,btype,amount) VALUES(?,?,?,0,?,?)");
    for (const BudgetLine& l : budget.lines) {
        ins.bind_int(id).bind_text(l.kind).bind_int(l.ref);
        // Only the stored row gets the default text; the caller's line keeps its empty btype until
        // it is loaded again.
        ins.bind_text(l.btype.empty() ? std::string("On Nett Transactions") : l.btype).bind_int(l.amount);
        ins.run();
    }
    tx.commit();
    // Set only after the commit: a new budget whose save failed keeps id 0, so a retry inserts it
    // again instead of updating a missing row.
    budget.id = id;
    return id;
}
