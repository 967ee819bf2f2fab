// Saving a voucher with every row in one savepoint, and reading it back whole.
// An altered voucher keeps its id; its entries, bills, allocations and lines are written
// afresh with new ids. A bill-wise ledger given no bills gets one automatic bill, so every
// amount on such a ledger is accounted for bill by bill.
#include "core/voucher_io.h"

#include "core/books.h"
#include "core/kept_upkeep.h"
#include "core/numbering.h"
#include "core/voucher_rights.h"
#include "util/dates.h"
#include "util/text.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace {

} // namespace

// The bill written for a bill-wise ledger line that came without bills. An unreferenced
// amount that is not a receipt, payment, contra or journal would be a nameless "New Ref";
// it is named "On Account" instead, so it never merges with the ledger's lump of
// on-account amounts and always carries a name, as every other "New Ref" does.
BillAlloc automatic_bill(const Voucher& v, const Entry& e, const Ledger& ledger,
                         const std::string& base) {
    BillAlloc bill;
    const bool on_account =
        base == "Receipt" || base == "Payment" || base == "Contra" || base == "Journal";
    bill.kind = on_account ? "On Account" : "New Ref";
    std::string ref = trim(v.ref_no);
    bill.name = !ref.empty() ? ref : v.number;
    if (!on_account && bill.name.empty()) bill.name = "On Account";
    bill.due = ledger.credit_days != 0 ? add_days(v.date, ledger.credit_days) : 0;
    bill.amount = e.amount;
    return bill;
}

namespace {

void bind_voucher_row(Stmt& q, const Voucher& v, bool posting) {
    q.bind_int(v.vtype).bind_text(v.number).bind_int(v.date).bind_text(v.ref_no).bind_int(v.ref_date);
    q.bind_int(v.party).bind_text(v.narration).bind_int(posting ? 1 : 0).bind_int(v.optional ? 1 : 0);
    q.bind_int(v.postdated ? 1 : 0).bind_int(v.cancelled ? 1 : 0).bind_double(v.addl_pct);
    q.bind_text(v.ship_name).bind_text(v.ship_addr).bind_text(v.ship_state).bind_text(v.ship_gstin);
    q.bind_int(v.rcm ? 1 : 0).bind_text(trim(v.eco));
}

// Writes the rows of an already written voucher row: entries with their bills, allocations
// and lines, then the voucher's own lines.
void write_children(Books& b, const Voucher& v, const std::string& base) {
    Stmt entry_q(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    Stmt bill_q(b.db, "INSERT INTO bills(ledger,voucher,entry,kind,name,date,due,amount) "
                      "VALUES(?,?,?,?,?,?,?,?)");
    Stmt cc_q(b.db, "INSERT INTO cc_allocs(entry,cc,amount) VALUES(?,?,?)");
    int seq = 0;
    int line_seq = 0;
    for (const Entry& e : v.entries) {
        entry_q.bind_int(v.id).bind_int(seq++).bind_int(e.ledger).bind_int(e.amount);
        entry_q.run();
        const int64_t entry_id = b.db.last_insert_id();

        const Ledger* ledger = b.ledger_by_id(e.ledger);
        std::vector<BillAlloc> automatic;
        const std::vector<BillAlloc>* bills = &e.bills;
        if (ledger && ledger->billwise && e.bills.empty() && e.amount != 0 && !b.importing) {
            automatic.push_back(automatic_bill(v, e, *ledger, base));
            bills = &automatic;
        }
        for (const BillAlloc& bill : *bills) {
            bill_q.bind_int(e.ledger).bind_int(v.id).bind_int(entry_id).bind_text(bill.kind);
            bill_q.bind_text(bill.kind == "On Account" ? std::string() : bill.name);
            bill_q.bind_int(v.date).bind_int(bill.due).bind_int(bill.amount);
            bill_q.run();
        }
        for (const CcAlloc& cc : e.cc_allocs) {
            cc_q.bind_int(entry_id).bind_int(cc.cc).bind_int(cc.amount);
            cc_q.run();
        }
        for (const InvLine& line : e.inv) insert_inv_line(b, v.id, line, entry_id, line_seq++);
    }
    for (const InvLine& line : v.inv) insert_inv_line(b, v.id, line, 0, line_seq++);
}

std::string history_info(const Books& b, const Voucher& v) {
    std::string info = fmt_date(v.date);
    if (v.party != 0) info += "  " + b.ledger_name(v.party);
    return info;
}

} // namespace

void insert_inv_line(Books& b, int64_t voucher_id, const InvLine& line, int64_t entry_id, int seq) {
    Stmt q(b.db, "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,disc,amount,role,"
                 "order_no,tracking_no,due,mfg,expiry,descr) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    q.bind_int(voucher_id);
    if (entry_id != 0) q.bind_int(entry_id);
    else q.bind_null();
    q.bind_int(seq).bind_int(line.item).bind_int(line.godown).bind_text(line.batch);
    q.bind_double(line.qty).bind_double(line.rate).bind_double(line.disc).bind_int(line.amount);
    q.bind_int(line.role).bind_text(line.order_no).bind_text(line.tracking_no);
    q.bind_int(line.due).bind_int(line.mfg).bind_int(line.expiry).bind_text(line.descr);
    q.run();
}

int64_t save_voucher(Books& b, Voucher& v) {
    const VoucherType* type = b.vtype_by_id(v.vtype);
    if (!type) throw std::runtime_error("Select a voucher type");
    const std::string type_name = type->name;
    const std::string base = type->base;
    const std::string numbering = type->numbering;
    const int64_t original_id = v.id;
    const bool is_new = v.id == 0;

    // Begun before the number is given and the voucher checked: another copy of the program
    // saving in the same file is waited for, so both see its vouchers (no number given twice).
    Tx tx(b.db);
    // A typed number is kept as the user typed it, less surrounding blanks: the duplicate
    // test and the stored row both see "5" for "5 ".
    v.number = trim(v.number);
    if (is_new && v.number.empty() && automatic_numbering(numbering))
        v.number = next_voucher_number(b, v.vtype);
    const int64_t changes_before = number_changes(b);
    if (!is_new && v.number.empty() && numbering != "Manual") {
        Stmt q(b.db, "SELECT COALESCE(number,'') FROM vouchers WHERE id=?");
        q.bind_int(v.id);
        if (q.step()) v.number = q.column_text(0);
    }
    if (base == "Delivery Note" || base == "Receipt Note") {
        for (InvLine& line : v.inv) line.tracking_no = v.number;
    } else if (base == "Sales Order" || base == "Purchase Order") {
        for (InvLine& line : v.inv) line.order_no = v.number;
    }

    std::string message = validate_voucher(b, v);
    if (!message.empty()) throw std::runtime_error(message);
    b.check_perm(is_new ? "enter_vouchers" : "alter_vouchers");
    check_kind_right(b, base);
    if (!is_new) {
        // An alteration changes the stored voucher too, whatever type it takes now.
        Stmt q(b.db, "SELECT vtype FROM vouchers WHERE id=?");
        q.bind_int(v.id);
        if (q.step() && q.column_int(0) != v.vtype)
            if (const VoucherType* stored = b.vtype_by_id(q.column_int(0))) check_kind_right(b, stored->base);
    }

    try {
        const bool posting = is_accounting_base(base);
        // A voucher saved alone keeps its dates' kept figures itself; a batch leaves them marked.
        std::optional<VoucherUpkeep> upkeep;
        if (!b.importing && !b.quiet) upkeep.emplace(b.db, v.id, v.date);
        if (!is_new) {
            Stmt q(b.db, "UPDATE vouchers SET vtype=?,number=?,date=?,ref_no=?,ref_date=?,party=?,"
                         "narration=?,posting=?,optional=?,postdated=?,cancelled=?,addl_pct=?,"
                         "ship_name=?,ship_addr=?,ship_state=?,ship_gstin=?,rcm=?,eco=?,"
                         "altered=datetime('now','localtime') WHERE id=?");
            bind_voucher_row(q, v, posting);
            q.bind_int(v.id);
            q.run();
            if (b.db.changes() == 0) throw std::runtime_error("Voucher not found");
            Stmt del_inv(b.db, "DELETE FROM inv WHERE voucher=?");
            del_inv.bind_int(v.id);
            del_inv.run();
            Stmt del_bills(b.db, "DELETE FROM bills WHERE voucher=?");
            del_bills.bind_int(v.id);
            del_bills.run();
            Stmt del_entries(b.db, "DELETE FROM entries WHERE voucher=?");
            del_entries.bind_int(v.id);
            del_entries.run();
        } else {
            // The row comes with its sync uid, the one change capture would give it: capture
            // then queues it once, without rewriting the row to give the uid afterwards.
            Stmt q(b.db, "INSERT INTO vouchers(vtype,number,date,ref_no,ref_date,party,narration,"
                         "posting,optional,postdated,cancelled,addl_pct,ship_name,ship_addr,"
                         "ship_state,ship_gstin,rcm,eco,uid) "
                         "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,lower(hex(randomblob(16))))");
            bind_voucher_row(q, v, posting);
            q.run();
            v.id = b.db.last_insert_id();
        }
        write_children(b, v, base);
        if (upkeep) upkeep->done(v.id);
        b.log_history("Voucher", is_new ? "Created" : "Altered", type_name + " No. " + v.number,
                      history_info(b, v));
        tx.commit();
    } catch (...) {
        v.id = original_id;
        throw;
    }
    if (is_new) note_saved_number(b, v.vtype, v.number, changes_before, v.id);
    return v.id;
}

namespace {

// The columns of a voucher row, in the order read_voucher_row takes them.
constexpr const char* kVoucherColumns =
    "v.id,v.vtype,COALESCE(v.number,''),v.date,COALESCE(v.ref_no,''),v.ref_date,v.party,"
    "COALESCE(v.narration,''),v.optional,v.postdated,v.cancelled,v.addl_pct,"
    "COALESCE(v.created,''),COALESCE(v.altered,''),COALESCE(v.ship_name,''),"
    "COALESCE(v.ship_addr,''),COALESCE(v.ship_state,''),COALESCE(v.ship_gstin,''),"
    "COALESCE(v.rcm,0),COALESCE(v.eco,'')";
// The same with the texts no figure depends on left empty (Texts::Skip).
constexpr const char* kVoucherFigureColumns =
    "v.id,v.vtype,COALESCE(v.number,''),v.date,COALESCE(v.ref_no,''),v.ref_date,v.party,"
    "'',v.optional,v.postdated,v.cancelled,v.addl_pct,'','','','','','',COALESCE(v.rcm,0),COALESCE(v.eco,'')";

Voucher read_voucher_row(const Stmt& q) {
    Voucher v;
    v.id = q.column_int(0);
    v.vtype = q.column_int(1);
    v.number = q.column_text(2);
    v.date = static_cast<int32_t>(q.column_int(3));
    v.ref_no = q.column_text(4);
    v.ref_date = static_cast<int32_t>(q.column_int(5));
    v.party = q.column_int(6);
    v.narration = q.column_text(7);
    v.optional = q.column_int(8) != 0;
    v.postdated = q.column_int(9) != 0;
    v.cancelled = q.column_int(10) != 0;
    v.addl_pct = q.column_double(11);
    v.created = q.column_text(12);
    v.altered = q.column_text(13);
    v.ship_name = q.column_text(14);
    v.ship_addr = q.column_text(15);
    v.ship_state = q.column_text(16);
    v.ship_gstin = q.column_text(17);
    v.rcm = q.column_int(18) != 0;
    v.eco = q.column_text(19);
    return v;
}

// The columns of a bill row after its entry: id, kind, name, due, amount.
constexpr const char* kBillColumns = "b.id,b.kind,COALESCE(b.name,''),b.due,b.amount";

BillAlloc read_bill(const Stmt& q, int first) {
    BillAlloc bill;
    bill.id = q.column_int(first);
    bill.kind = q.column_text(first + 1);
    bill.name = q.column_text(first + 2);
    bill.due = static_cast<int32_t>(q.column_int(first + 3));
    bill.amount = q.column_int(first + 4);
    return bill;
}

// The columns of an inventory line after its entry.
constexpr const char* kInvColumns =
    "i.id,i.item,i.godown,COALESCE(i.batch,''),i.qty,i.rate,i.disc,i.amount,i.role,COALESCE(i.order_no,''),"
    "COALESCE(i.tracking_no,''),i.due,i.mfg,i.expiry,COALESCE(i.descr,'')";
constexpr const char* kInvFigureColumns = "i.id,i.item,i.godown,'',i.qty,i.rate,i.disc,i.amount,i.role,'','',i.due,i.mfg,i.expiry,''";

InvLine read_inv_line(const Stmt& q, int first) {
    InvLine line;
    line.id = q.column_int(first);
    line.item = q.column_int(first + 1);
    line.godown = q.column_int(first + 2);
    line.batch = q.column_text(first + 3);
    line.qty = q.column_double(first + 4);
    line.rate = q.column_double(first + 5);
    line.disc = q.column_double(first + 6);
    line.amount = q.column_int(first + 7);
    line.role = static_cast<int32_t>(q.column_int(first + 8));
    line.order_no = q.column_text(first + 9);
    line.tracking_no = q.column_text(first + 10);
    line.due = static_cast<int32_t>(q.column_int(first + 11));
    line.mfg = static_cast<int32_t>(q.column_int(first + 12));
    line.expiry = static_cast<int32_t>(q.column_int(first + 13));
    line.descr = q.column_text(first + 14);
    return line;
}

} // namespace

Voucher load_voucher(Books& b, int64_t voucher_id) {
    Voucher v;
    {
        Stmt q(b.db, std::string("SELECT ") + kVoucherColumns + " FROM vouchers v WHERE v.id=?");
        q.bind_int(voucher_id);
        if (!q.step()) throw std::runtime_error("Voucher not found");
        v = read_voucher_row(q);
    }

    std::unordered_map<int64_t, size_t> position; // entry id -> index in v.entries
    {
        Stmt q(b.db, "SELECT id,ledger,amount FROM entries WHERE voucher=? ORDER BY seq");
        q.bind_int(voucher_id);
        while (q.step()) {
            Entry e;
            e.id = q.column_int(0);
            e.ledger = q.column_int(1);
            e.amount = q.column_int(2);
            position[e.id] = v.entries.size();
            v.entries.push_back(std::move(e));
        }
    }
    {
        Stmt q(b.db, std::string("SELECT b.entry,") + kBillColumns + " FROM bills b WHERE b.voucher=? ORDER BY b.id");
        q.bind_int(voucher_id);
        while (q.step()) {
            auto at = position.find(q.column_int(0));
            if (at == position.end()) continue;
            v.entries[at->second].bills.push_back(read_bill(q, 1));
        }
    }
    {
        Stmt q(b.db, "SELECT a.entry,a.cc,a.amount FROM cc_allocs a JOIN entries e ON e.id=a.entry "
                     "WHERE e.voucher=? ORDER BY a.id");
        q.bind_int(voucher_id);
        while (q.step()) {
            auto at = position.find(q.column_int(0));
            if (at == position.end()) continue;
            v.entries[at->second].cc_allocs.push_back(CcAlloc{q.column_int(1), q.column_int(2)});
        }
    }
    {
        Stmt q(b.db, std::string("SELECT COALESCE(i.entry,0),") + kInvColumns +
                         " FROM inv i WHERE i.voucher=? ORDER BY i.seq");
        q.bind_int(voucher_id);
        while (q.step()) {
            auto at = position.find(q.column_int(0));
            if (at != position.end()) v.entries[at->second].inv.push_back(read_inv_line(q, 1));
            else v.inv.push_back(read_inv_line(q, 1));
        }
    }
    return v;
}

namespace {

// The WHERE clause of a range read, its dates then its bases bound by bind_range. The unary +
// keeps SQLite on the date index (whose columns answer the whole filter) rather than the
// type-and-date one, whose order would cost a sort of the whole rows.
std::string range_filter(const std::vector<std::string>& bases, Unposted unposted) {
    std::string filter = " WHERE v.date BETWEEN ? AND ? AND +v.vtype IN (SELECT id FROM vtypes";
    if (!bases.empty()) {
        filter += " WHERE base IN (?";
        for (size_t i = 1; i < bases.size(); ++i) filter += ",?";
        filter += ")";
    }
    filter += ")";
    if (unposted == Unposted::Skip) filter += " AND COALESCE(v.optional,0)=0 AND COALESCE(v.cancelled,0)=0";
    return filter;
}

void bind_range(Stmt& q, int32_t from, int32_t to, const std::vector<std::string>& bases) {
    q.bind_int(from).bind_int(to);
    for (const std::string& base : bases) q.bind_text(base);
}

} // namespace

std::vector<Voucher> load_vouchers(Books& b, int32_t from, int32_t to, const std::vector<std::string>& bases,
                                   Unposted unposted, Allocations allocations, Texts texts) {
    // The vouchers wanted, found through the date index so that they come in date and id
    // order unsorted. Every child query takes its rows of these in the order of its
    // (voucher, position) index, so no query sorts and none runs per voucher.
    const std::string filter = range_filter(bases, unposted);
    const std::string wanted = "(SELECT v.id FROM vouchers v" + filter + ")";
    auto bind = [&](Stmt& q) { bind_range(q, from, to, bases); };

    std::vector<Voucher> out;
    {
        const char* columns = texts == Texts::Read ? kVoucherColumns : kVoucherFigureColumns;
        Stmt q(b.db, std::string("SELECT ") + columns + " FROM vouchers v" + filter + " ORDER BY v.date,v.id");
        bind(q);
        while (q.step()) out.push_back(read_voucher_row(q));
    }
    if (out.empty()) return out;

    // Child rows come grouped by voucher in ascending id order: a cursor over the vouchers
    // sorted by id finds each group's voucher by walking forward.
    std::vector<std::pair<int64_t, Voucher*>> by_id;
    by_id.reserve(out.size());
    for (Voucher& v : out) by_id.emplace_back(v.id, &v);
    std::sort(by_id.begin(), by_id.end());
    size_t at = 0;
    auto voucher_of = [&](int64_t id) -> Voucher* {
        if (at >= by_id.size() || by_id[at].first > id) at = 0;
        while (at < by_id.size() && by_id[at].first < id) ++at;
        return at < by_id.size() && by_id[at].first == id ? by_id[at].second : nullptr;
    };
    // The voucher's own entry of that id; a voucher has a handful, so a walk beats an index.
    auto entry_of = [](Voucher& v, int64_t entry_id) -> Entry* {
        for (Entry& e : v.entries)
            if (e.id == entry_id) return &e;
        return nullptr;
    };

    {
        Stmt q(b.db, "SELECT e.voucher,e.id,e.ledger,e.amount FROM entries e WHERE e.voucher IN " + wanted +
                         " ORDER BY e.voucher,e.seq");
        bind(q);
        while (q.step()) {
            Voucher* v = voucher_of(q.column_int(0));
            if (!v) continue;
            Entry e;
            e.id = q.column_int(1);
            e.ledger = q.column_int(2);
            e.amount = q.column_int(3);
            v->entries.push_back(std::move(e));
        }
    }
    if (allocations == Allocations::Read) {
        Stmt q(b.db, std::string("SELECT b.voucher,b.entry,") + kBillColumns + " FROM bills b WHERE b.voucher IN " +
                         wanted + " ORDER BY b.voucher,b.id");
        bind(q);
        while (q.step())
            if (Voucher* v = voucher_of(q.column_int(0)))
                if (Entry* e = entry_of(*v, q.column_int(1))) e->bills.push_back(read_bill(q, 2));
    }
    if (allocations == Allocations::Read) {
        Stmt q(b.db, "SELECT e.voucher,a.entry,a.cc,a.amount FROM cc_allocs a JOIN entries e ON e.id=a.entry "
                     "WHERE e.voucher IN " + wanted + " ORDER BY e.voucher,a.id");
        bind(q);
        while (q.step())
            if (Voucher* v = voucher_of(q.column_int(0)))
                if (Entry* e = entry_of(*v, q.column_int(1))) e->cc_allocs.push_back(CcAlloc{q.column_int(2), q.column_int(3)});
    }
    {
        const char* columns = texts == Texts::Read ? kInvColumns : kInvFigureColumns;
        Stmt q(b.db, std::string("SELECT i.voucher,COALESCE(i.entry,0),") + columns + " FROM inv i WHERE i.voucher IN " +
                         wanted + " ORDER BY i.voucher,i.seq");
        bind(q);
        while (q.step()) {
            Voucher* v = voucher_of(q.column_int(0));
            if (!v) continue;
            // A line tied to no entry of its own voucher is one of the voucher's own lines.
            Entry* e = entry_of(*v, q.column_int(1));
            (e ? e->inv : v->inv).push_back(read_inv_line(q, 2));
        }
    }
    return out;
}

namespace {

// The rows of a child table joined to the vouchers of a range, in the vouchers' own order:
// the rows of each voucher come together, the voucher's id first in each row.
class ChildRows {
public:
    ChildRows(Db& db, const std::string& columns, const std::string& joins, const std::string& order,
              int32_t from, int32_t to)
        : m_q(db, "SELECT v.id," + columns + " FROM vouchers v " + joins +
                      " WHERE v.date BETWEEN ? AND ? ORDER BY v.date,v.id" + order)
    {
        m_q.bind_int(from).bind_int(to);
        m_live = m_q.step();
    }
    // The current row belongs to the voucher.
    bool of(int64_t voucher) const { return m_live && m_q.column_int(0) == voucher; }
    const Stmt& row() const { return m_q; }
    void next() { m_live = m_q.step(); }

private:
    Stmt m_q;
    bool m_live = false;
};

Entry* entry_in(Voucher& v, int64_t entry_id) {
    for (Entry& e : v.entries)
        if (e.id == entry_id) return &e;
    return nullptr;
}

} // namespace

void for_each_voucher(Books& b, int32_t from, int32_t to, const std::function<void(const Voucher&)>& each) {
    // Every query walks the vouchers down the date index and each child table down its
    // (voucher, position) index, the vouchers' loop kept outermost (CROSS JOIN), so none
    // sorts the range and all five run side by side on the same read of the file.
    Stmt vouchers(b.db, std::string("SELECT ") + kVoucherColumns +
                            " FROM vouchers v WHERE v.date BETWEEN ? AND ? ORDER BY v.date,v.id");
    vouchers.bind_int(from).bind_int(to);
    if (!vouchers.step()) return;
    ChildRows entries(b.db, "e.id,e.ledger,e.amount", "CROSS JOIN entries e ON e.voucher=v.id", ",e.seq", from, to);
    ChildRows bills(b.db, std::string("b.entry,") + kBillColumns, "CROSS JOIN bills b ON b.voucher=v.id", ",b.id",
                    from, to);
    ChildRows allocs(b.db, "a.entry,a.cc,a.amount",
                     "CROSS JOIN entries e ON e.voucher=v.id CROSS JOIN cc_allocs a ON a.entry=e.id", ",a.id", from,
                     to);
    ChildRows lines(b.db, std::string("COALESCE(i.entry,0),") + kInvColumns, "CROSS JOIN inv i ON i.voucher=v.id",
                    ",i.seq", from, to);
    do {
        Voucher v = read_voucher_row(vouchers);
        for (; entries.of(v.id); entries.next()) {
            Entry e;
            e.id = entries.row().column_int(1);
            e.ledger = entries.row().column_int(2);
            e.amount = entries.row().column_int(3);
            v.entries.push_back(std::move(e));
        }
        for (; bills.of(v.id); bills.next())
            if (Entry* e = entry_in(v, bills.row().column_int(1))) e->bills.push_back(read_bill(bills.row(), 2));
        for (; allocs.of(v.id); allocs.next())
            if (Entry* e = entry_in(v, allocs.row().column_int(1)))
                e->cc_allocs.push_back(CcAlloc{allocs.row().column_int(2), allocs.row().column_int(3)});
        for (; lines.of(v.id); lines.next()) {
            // A line tied to no entry of its own voucher is one of the voucher's own lines.
            Entry* e = entry_in(v, lines.row().column_int(1));
            (e ? e->inv : v.inv).push_back(read_inv_line(lines.row(), 2));
        }
        each(v);
    } while (vouchers.step());
}

bool for_each_voucher(Books& b, int32_t from, int32_t to, const std::vector<std::string>& bases, Unposted unposted,
                      Texts texts, const std::function<bool(const Voucher&)>& each) {
    // Three queries side by side, each down the date index with the vouchers' loop outermost
    // (CROSS JOIN) and the same filter, so the children of each voucher come next in their
    // own query. One voucher is held, its lists reused from voucher to voucher.
    const std::string filter = range_filter(bases, unposted);
    const std::string order = " ORDER BY v.date,v.id";
    Stmt vouchers(b.db, std::string("SELECT ") + (texts == Texts::Read ? kVoucherColumns : kVoucherFigureColumns) +
                            " FROM vouchers v" + filter + order);
    Stmt entries(b.db, "SELECT v.id,e.id,e.ledger,e.amount FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id" +
                           filter + order + ",e.seq");
    Stmt lines(b.db, std::string("SELECT v.id,COALESCE(i.entry,0),") +
                         (texts == Texts::Read ? kInvColumns : kInvFigureColumns) +
                         " FROM vouchers v CROSS JOIN inv i ON i.voucher=v.id" + filter + order + ",i.seq");
    for (Stmt* q : {&vouchers, &entries, &lines}) bind_range(*q, from, to, bases);
    bool entry_live = entries.step(), line_live = lines.step();

    Voucher v;
    while (vouchers.step()) {
        std::vector<Entry> kept = std::move(v.entries);
        std::vector<InvLine> own = std::move(v.inv);
        v = read_voucher_row(vouchers);
        v.entries = std::move(kept);
        v.inv = std::move(own);
        v.inv.clear();
        size_t n = 0;
        for (; entry_live && entries.column_int(0) == v.id; entry_live = entries.step()) {
            if (n == v.entries.size()) v.entries.emplace_back();
            Entry& e = v.entries[n++];
            e.id = entries.column_int(1);
            e.ledger = entries.column_int(2);
            e.amount = entries.column_int(3);
            e.inv.clear();
        }
        v.entries.resize(n);
        for (; line_live && lines.column_int(0) == v.id; line_live = lines.step()) {
            // A line tied to no entry of its own voucher is one of the voucher's own lines.
            Entry* e = entry_in(v, lines.column_int(1));
            (e ? e->inv : v.inv).push_back(read_inv_line(lines, 2));
        }
        if (!each(v)) return false;
    }
    return true;
}
