// Voucher-building helpers for tests; masters are made through the books' own savers.
#include "tests/kit/vouchers.h"

#include "core/save_masters.h"

#include <stdexcept>

// GoogleTest finds PrintTo by argument-dependent lookup on the record's type, so these overloads
// stay outside namespace kit.
void PrintTo(const BillAlloc& b, std::ostream* os) {
    *os << "{" << b.id << " " << b.kind << " '" << b.name << "' due " << b.due << " " << b.amount << "}";
}

void PrintTo(const InvLine& l, std::ostream* os) {
    *os << "{" << l.id << " item " << l.item << " godown " << l.godown << " batch '" << l.batch << "' qty " << l.qty
        << " rate " << l.rate << " disc " << l.disc << " amount " << l.amount << " role " << l.role << " order '"
        << l.order_no << "' tracking '" << l.tracking_no << "' due " << l.due << " mfg " << l.mfg << " expiry "
        << l.expiry << " '" << l.descr << "'}";
}

// Bills and stock lines are printed by calling their own overloads, so a field added there shows
// up here too. Cost-centre allocations have no overload and are written inline.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.id << " ledger " << e.ledger << " " << e.amount << " bills [";
    for (const BillAlloc& b : e.bills) PrintTo(b, os);
    *os << "] cc [";
    for (const CcAlloc& c : e.cc_allocs) *os << "{" << c.cc << " " << c.amount << "}";
    *os << "] inv [";
    for (const InvLine& l : e.inv) PrintTo(l, os);
    *os << "]}";
}

void PrintTo(const Voucher& v, std::ostream* os) {
    *os << "{" << v.id << " type " << v.vtype << " '" << v.number << "' " << v.date << " ref '" << v.ref_no << "' "
        << v.ref_date << " party " << v.party << " '" << v.narration << "' opt " << v.optional << " pd "
        << v.postdated << " canc " << v.cancelled << " addl " << v.addl_pct << " ship '" << v.ship_name << "' '"
        << v.ship_addr << "' '" << v.ship_state << "' '" << v.ship_gstin << "' rcm " << v.rcm << " eco '" << v.eco
        << "' created '" << v.created << "' altered '" << v.altered << "' entries [";
    // Each entry prints its own stock lines, while the list after it holds the lines attached to
    // the voucher itself, so the two kinds can be told apart in a failure message.
    for (const Entry& e : v.entries) PrintTo(e, os);
    *os << "] inv [";
    for (const InvLine& l : v.inv) PrintTo(l, os);
    *os << "]}";
}

namespace kit {

// Throwing on an unknown name makes a misspelt type fail with its name in the message, not as a
// null pointer later in the test.
int64_t vtype_id(Books& books, const std::string& name) {
    const VoucherType* t = books.vtype_by_name(name);
    if (!t) throw std::runtime_error("kit: no voucher type " + name);
    return t->id;
}

// The group must already exist; it is looked up before the ledger is filled in, so a wrong name
// throws with nothing saved.
int64_t party(Company& co, const std::string& name, int credit_days, const std::string& group) {
    const Group* g = co.books().group_by_name(group);
    if (!g) throw std::runtime_error("kit: no group " + group);
    Ledger l;
    l.name = name;
    l.grp = g->id;
    l.billwise = true;
    l.credit_days = credit_days;
    return co.books().save_ledger(l);
}

int64_t cost_centre(Company& co, const std::string& name) {
    CostCentre cc;
    cc.name = name;
    return save_cost_centre(co.books(), cc);
}

int64_t godown(Company& co, const std::string& name) {
    Godown g;
    g.name = name;
    return save_godown(co.books(), g);
}

int64_t batch_item(Company& co, const std::string& name) {
    Item it;
    it.name = name;
    it.batches = true;
    return save_item(co.books(), it);
}

int64_t numbered_type(Company& co, const std::string& name, const std::string& base, const std::string& prefix,
                      int width, const std::string& suffix, int start, const std::string& numbering,
                      bool prevent_dup) {
    {
        // This writes the row by SQL, not through a saver, so the caller's base and numbering
        // texts go in unchecked. The block ends the statement before the masters are reloaded.
        Stmt st(co.books().db, "INSERT INTO vtypes(name,base,numbering,prefix,suffix,width,start,prevent_dup) "
                               "VALUES(?,?,?,?,?,?,?,?)");
        st.bind_text(name).bind_text(base).bind_text(numbering).bind_text(prefix).bind_text(suffix);
        st.bind_int(width).bind_int(start).bind_int(prevent_dup ? 1 : 0);
        st.run();
    }
    const int64_t id = co.books().db.last_insert_id();
    // The books were not told of the inserted row. Reloading brings it into their loaded masters,
    // so that a later lookup by name, such as vtype_id, can find it.
    co.books().load_masters();
    return id;
}

Entry line_of(int64_t ledger, int64_t amount, std::vector<BillAlloc> bills) {
    Entry e;
    e.ledger = ledger;
    e.amount = amount;
    e.bills = std::move(bills);
    return e;
}

BillAlloc bill(const std::string& kind, const std::string& name, int64_t amount, int32_t due) {
    BillAlloc b;
    b.kind = kind;
    b.name = name;
    b.amount = amount;
    b.due = due;
    return b;
}

// The amount is taken as given and not worked out from quantity and rate, so a test may state a
// line where they disagree.
InvLine stock(int64_t item, double qty, double rate, int64_t amount, const std::string& batch) {
    InvLine l;
    l.item = item;
    l.qty = qty;
    l.rate = rate;
    l.amount = amount;
    l.batch = batch;
    return l;
}

// Only builds the record in memory; saving it is up to the test. Inside this function the
// parameter party hides the helper of the same name.
Voucher voucher(Books& books, const std::string& type, int32_t date, std::vector<Entry> entries, int64_t party,
                const std::string& number) {
    Voucher v;
    v.vtype = vtype_id(books, type);
    v.date = date;
    v.entries = std::move(entries);
    v.party = party;
    v.number = number;
    return v;
}

// The type id is taken as given, and columns not named here keep the table's defaults. No entries,
// numbering or history are written by this helper.
int64_t raw_voucher(Company& co, int64_t vtype, const std::string& number, int32_t date) {
    Stmt st(co.books().db, "INSERT INTO vouchers(vtype,number,date) VALUES(?,?,?)");
    st.bind_int(vtype).bind_text(number).bind_int(date);
    st.run();
    return co.books().db.last_insert_id();
}

int64_t history_count(Company& co, const std::string& kind, const std::string& action) {
    Stmt st(co.books().db, "SELECT COUNT(*) FROM history WHERE kind=? AND action=?");
    st.bind_text(kind).bind_text(action);
    return st.step() ? st.column_int(0) : 0;
}

void bulk_mill_journals(Company& co, int count)
{
    Books& b = co.books();
    // Gives the ledger's id as text, ready to be joined into the SQL below. An existing ledger is
    // reused, so a second call does not make another of the same name.
    auto ledger = [&](const std::string& name, const std::string& group) {
        const Ledger* l = b.ledger_by_name(name);
        return std::to_string(l ? l->id : co.ledger(name, group));
    };
    const std::string mill = ledger("Bulk Mill", "Sundry Creditors");
    const std::string rent = ledger("Rent", "Indirect Expenses");
    const std::string journal = std::to_string(b.vtype_by_name("Journal")->id);
    // The recursive query counts i from 1 to count, numbers the vouchers J1, J2 and so on, and
    // dates each i % 300 days after 1 April 2026: i = 1 gives 20260402, i = 299 gives 20270125,
    // and i = 300 starts again at 20260401.
    sql_exec(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(count) +
                       ") INSERT INTO vouchers(vtype,number,date,party) SELECT " + journal + ", 'J'||i, "
                       "CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i % 300)||' days') AS INTEGER), " + mill + " FROM n");
    // The new vouchers are found again by their J numbers, so this relies on the books holding no
    // other number that starts with J. Both lines take the amount from the voucher's id, so they
    // cancel: id 7 gets 107 on Rent and -107 on Bulk Mill.
    sql_exec(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, " + rent +
                       ", 100+id FROM vouchers WHERE number LIKE 'J%'; INSERT INTO entries(voucher,seq,ledger,amount) "
                       "SELECT id, 2, " + mill + ", -100-id FROM vouchers WHERE number LIKE 'J%'");
}

}
