// Saving a voucher with every row in one savepoint, and reading it back whole.
// An altered voucher keeps its id; its entries, bills, allocations and lines are written
// afresh with new ids. A bill-wise ledger given no bills gets one automatic bill, so every
// amount on such a ledger is accounted for bill by bill.
#include "core/voucher_io.h"

#include "core/books.h"
#include "core/numbering.h"
#include "util/dates.h"
#include "util/text.h"

#include <stdexcept>
#include <unordered_map>

namespace {

bool automatic_numbering(const std::string& numbering) {
    return numbering == "Automatic" || numbering == "Automatic (Manual Override)" ||
           numbering == "Multi-user Auto";
}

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

    // A typed number is kept as the user typed it, less surrounding blanks: the duplicate
    // test and the stored row both see "5" for "5 ".
    v.number = trim(v.number);
    if (is_new && v.number.empty() && automatic_numbering(numbering))
        v.number = next_voucher_number(b, v.vtype);
    const int64_t changes_before = b.db.total_changes();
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

    try {
        Tx tx(b.db);
        const bool posting = is_accounting_base(base);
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
            Stmt q(b.db, "INSERT INTO vouchers(vtype,number,date,ref_no,ref_date,party,narration,"
                         "posting,optional,postdated,cancelled,addl_pct,ship_name,ship_addr,"
                         "ship_state,ship_gstin,rcm,eco) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            bind_voucher_row(q, v, posting);
            q.run();
            v.id = b.db.last_insert_id();
        }
        write_children(b, v, base);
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

Voucher load_voucher(Books& b, int64_t voucher_id) {
    Voucher v;
    {
        Stmt q(b.db, "SELECT id,vtype,COALESCE(number,''),date,COALESCE(ref_no,''),ref_date,party,"
                     "COALESCE(narration,''),optional,postdated,cancelled,addl_pct,"
                     "COALESCE(created,''),COALESCE(altered,''),COALESCE(ship_name,''),"
                     "COALESCE(ship_addr,''),COALESCE(ship_state,''),COALESCE(ship_gstin,''),"
                     "COALESCE(rcm,0),COALESCE(eco,'') FROM vouchers WHERE id=?");
        q.bind_int(voucher_id);
        if (!q.step()) throw std::runtime_error("Voucher not found");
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
        Stmt q(b.db, "SELECT entry,id,kind,COALESCE(name,''),due,amount FROM bills WHERE voucher=? "
                     "ORDER BY id");
        q.bind_int(voucher_id);
        while (q.step()) {
            auto at = position.find(q.column_int(0));
            if (at == position.end()) continue;
            BillAlloc bill;
            bill.id = q.column_int(1);
            bill.kind = q.column_text(2);
            bill.name = q.column_text(3);
            bill.due = static_cast<int32_t>(q.column_int(4));
            bill.amount = q.column_int(5);
            v.entries[at->second].bills.push_back(std::move(bill));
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
        Stmt q(b.db, "SELECT COALESCE(entry,0),id,item,godown,COALESCE(batch,''),qty,rate,disc,amount,"
                     "role,COALESCE(order_no,''),COALESCE(tracking_no,''),due,mfg,expiry,"
                     "COALESCE(descr,'') FROM inv WHERE voucher=? ORDER BY seq");
        q.bind_int(voucher_id);
        while (q.step()) {
            InvLine line;
            line.id = q.column_int(1);
            line.item = q.column_int(2);
            line.godown = q.column_int(3);
            line.batch = q.column_text(4);
            line.qty = q.column_double(5);
            line.rate = q.column_double(6);
            line.disc = q.column_double(7);
            line.amount = q.column_int(8);
            line.role = static_cast<int32_t>(q.column_int(9));
            line.order_no = q.column_text(10);
            line.tracking_no = q.column_text(11);
            line.due = static_cast<int32_t>(q.column_int(12));
            line.mfg = static_cast<int32_t>(q.column_int(13));
            line.expiry = static_cast<int32_t>(q.column_int(14));
            line.descr = q.column_text(15);
            auto at = position.find(q.column_int(0));
            if (at != position.end()) v.entries[at->second].inv.push_back(std::move(line));
            else v.inv.push_back(std::move(line));
        }
    }
    return v;
}
