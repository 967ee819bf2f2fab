// The voucher screen tests' host (see voucher_host.h).
#include "tests/ui/classic/voucher_host.h"

#include <stdexcept>

#include "core/db.h"

namespace test {

// Sets up the company and the masters that the voucher tests work on, and opens voucher screens on
// its stack. Ledgers and parties go through the books' own saver, while items and free statements
// are written in SQL and need the masters loaded again before a screen can find them. The row
// builders at the end fill plain rows without touching the books.
VoucherHost::VoucherHost() { open_new_company(); }

int64_t VoucherHost::ledger(const std::string& name, const std::string& group,
                            const std::function<void(Ledger&)>& tweak)
{
    const Group* g = app.books.group_by_name(group);
    // A misspelt group stops the test here, before its missing id is used.
    if (!g) throw std::runtime_error("test: no group " + group);
    Ledger l;
    l.name = name;
    l.grp = g->id;
    // Runs after the name and group are set, so a tweak can change those too.
    if (tweak) tweak(l);
    return app.books.save_ledger(l);
}

int64_t VoucherHost::party(const std::string& name, const std::string& state)
{
    // Capturing the state by reference is fine because ledger() runs the tweak before it returns.
    return ledger(name, "Sundry Debtors", [&state](Ledger& l) {
        l.billwise = true;
        l.state = state;
    });
}

int64_t VoucherHost::item(const std::string& name, double gst_rate)
{
    Stmt st(app.books.db, "INSERT INTO items(name,unit,valuation,kind,gst_app,gst_rate) "
                          "VALUES(?,(SELECT id FROM units WHERE symbol='Nos'),'Avg. Cost','Goods',1,?)");
    st.bind_text(name).bind_double(gst_rate);
    st.run();
    // Read straight after the insert, before other statements run on the connection.
    const int64_t id = app.books.db.last_insert_id();
    app.books.load_masters();
    return id;
}

std::string VoucherHost::text(const std::string& sql)
{
    Stmt q(app.books.db, sql);
    return q.step() ? q.column_text(0) : std::string();
}

void VoucherHost::exec(const std::string& sql)
{
    sql_exec(app.books.db, sql);
    app.books.load_masters();
}

VoucherScreen* VoucherHost::open(const std::string& type)
{
    // Id 0 asks for a new voucher.
    app.push(make_voucher_screen(app, type, 0));
    return top_voucher();
}

LedgerLine row(const std::string& ledger, const std::string& amount, const std::string& side)
{
    LedgerLine l;
    l.ledger = ledger;
    l.amount = amount;
    l.side = side;
    return l;
}

ItemLine item_row(const std::string& item, const std::string& qty, const std::string& rate,
                  const std::string& amount, int side)
{
    ItemLine l;
    l.item = item;
    l.qty = qty;
    l.rate = rate;
    l.amount = amount;
    l.side = side;
    return l;
}

}
