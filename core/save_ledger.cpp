// Saving a ledger: permission, tidying and every check first (so a refused save
// writes nothing), then the row, a renamed ledger carried into the voucher types' tax
// ledger fields, the history row and the opening bills, all in one savepoint.
// A LedgerBatch runs the same checks and writing for many ledgers, with clash lookups of
// its own and no reload between them.
// Ends by reloading the ledger (and, after a rename, the voucher types) into the masters;
// the caller's record receives the trimmed name and alias, the cleaned GSTIN and, for a
// new ledger, its id.
#include "core/bills.h"
#include "core/books.h"
#include "core/gstin.h"
#include "core/ledger_batch.h"
#include "core/name_clash.h"
#include "util/money.h"
#include "util/text.h"

#include <array>
#include <stdexcept>

namespace {

std::string upper_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The columns in binding order; the INSERT and the UPDATE share it.
void bind_ledger(Stmt& st, const Ledger& l)
{
    st.bind_text(l.name).bind_text(l.alias).bind_int(l.grp).bind_int(l.opening);
    st.bind_int(l.billwise).bind_int(l.credit_days).bind_int(l.cost_centres).bind_int(l.interest);
    st.bind_double(l.int_rate).bind_int(l.inventory).bind_int(l.roundoff);
    st.bind_text(l.address).bind_text(l.state).bind_text(l.gstin).bind_text(l.pan).bind_text(l.reg_type);
    st.bind_text(l.hsn).bind_text(l.tax_type).bind_text(l.duty_head).bind_text(l.payhead_type);
    st.bind_text(l.payhead_calc).bind_text(l.bank_acno).bind_text(l.ifsc).bind_text(l.phone).bind_text(l.email);
    st.bind_int(l.gst_applicable).bind_double(l.gst_rate).bind_double(l.duty_rate);
    st.bind_int(l.dep_on).bind_double(l.dep_rate).bind_text(l.dep_method).bind_int(l.dep_half);
    st.bind_text(l.gst_hist).bind_text(l.eco_gstin).bind_text(l.cess_type).bind_double(l.cess_unit);
    st.bind_text(l.upi);
}

constexpr const char* kInsertLedger =
    "INSERT INTO ledgers(name,alias,grp,opening,billwise,credit_days,cost_centres,interest,int_rate,inventory,"
    "roundoff,address,state,gstin,pan,reg_type,hsn,tax_type,duty_head,payhead_type,payhead_calc,bank_acno,ifsc,"
    "phone,email,gst_applicable,gst_rate,duty_rate,dep_on,dep_rate,dep_method,dep_half,gst_hist,eco_gstin,"
    "cess_type,cess_unit,upi) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

constexpr const char* kUpdateLedger =
    "UPDATE ledgers SET name=?,alias=?,grp=?,opening=?,billwise=?,credit_days=?,cost_centres=?,interest=?,"
    "int_rate=?,inventory=?,roundoff=?,address=?,state=?,gstin=?,pan=?,reg_type=?,hsn=?,tax_type=?,duty_head=?,"
    "payhead_type=?,payhead_calc=?,bank_acno=?,ifsc=?,phone=?,email=?,gst_applicable=?,gst_rate=?,duty_rate=?,"
    "dep_on=?,dep_rate=?,dep_method=?,dep_half=?,gst_hist=?,eco_gstin=?,cess_type=?,cess_unit=?,upi=? WHERE id=?";

// Voucher types name their tax ledgers; a renamed ledger is carried into each field.
constexpr std::array<const char*, 4> kRenameTaxFields{
    "UPDATE vtypes SET tax_igst=? WHERE tax_igst=? COLLATE NOCASE",
    "UPDATE vtypes SET tax_cgst=? WHERE tax_cgst=? COLLATE NOCASE",
    "UPDATE vtypes SET tax_sgst=? WHERE tax_sgst=? COLLATE NOCASE",
    "UPDATE vtypes SET tax_round=? WHERE tax_round=? COLLATE NOCASE",
};

void tidy_name(Ledger& l)
{
    l.name = trim(l.name);
    if (l.name.empty()) throw std::runtime_error("Name cannot be blank");
}

// Every check that needs no other ledger's name, then the row, a renamed ledger carried
// into the voucher types, the history row and the opening bills in one savepoint; `stored`
// is the ledger as the masters in memory hold it (null for a new one). True when renamed.
bool check_and_write(Books& b, Ledger& l, const Ledger* stored, const std::vector<BillAlloc>* opening_bills)
{
    const bool group_ok = l.grp != 0 ? b.group_by_id(l.grp) != nullptr : (stored && stored->reserved);
    if (!group_ok) throw std::runtime_error("Select a group (Under)");

    if (l.reg_type == "Consumer" || l.reg_type == "Unregistered") l.gstin.clear();
    l.gstin = upper_ascii(trim(l.gstin));
    if (!l.gstin.empty() && !gstin_check_ok(l.gstin))
        throw std::runtime_error("GSTIN '" + l.gstin + "' is invalid (check digit mismatch)");

    if (!within_amount_limit(l.opening)) throw std::runtime_error(amount_limit_message("Opening balance of " + l.name));
    if (opening_bills) check_opening_bill_amounts(*opening_bills);
    if (opening_bills && l.billwise) {
        int64_t sum = 0;
        for (const BillAlloc& bill : *opening_bills) sum += bill.amount;
        if (sum != l.opening)
            throw std::runtime_error("Opening bill-wise allocations (" + fmt_amount(sum, false) +
                                     ") must equal opening balance (" + fmt_amount(l.opening, false) + ")");
    }

    const bool existed = l.id != 0;
    const std::string old_name = stored ? stored->name : std::string();

    Tx tx(b.db);
    if (existed) {
        Stmt st(b.db, kUpdateLedger);
        bind_ledger(st, l);
        st.bind_int(l.id);
        st.run();
    } else {
        Stmt st(b.db, kInsertLedger);
        bind_ledger(st, l);
        st.run();
        l.id = b.db.last_insert_id();
    }

    std::string detail;
    const bool renamed = !old_name.empty() && old_name != l.name;
    if (renamed) {
        for (const char* sql : kRenameTaxFields) {
            Stmt st(b.db, sql);
            st.bind_text(l.name).bind_text(old_name);
            st.run();
        }
        detail = "renamed from " + old_name;
    }
    b.log_history("Ledger", existed ? "Altered" : "Created", l.name, detail);

    if (opening_bills) {
        Stmt del(b.db, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL");
        del.bind_int(l.id);
        del.run();
        Stmt ins(b.db, "INSERT INTO bills(ledger,kind,name,date,due,amount) VALUES(?,?,?,?,?,?)");
        for (const BillAlloc& bill : *opening_bills) {
            ins.bind_int(l.id).bind_text("New Ref").bind_text(bill.name).bind_int(b.info.books_from);
            ins.bind_int(bill.due).bind_int(bill.amount);
            ins.run();
        }
    }
    tx.commit();
    return renamed;
}

}

int64_t Books::save_ledger(Ledger& l, const std::vector<BillAlloc>* opening_bills)
{
    check_perm("manage_masters");
    tidy_name(l);
    if (name_taken(l.name, l.id, -1)) throw std::runtime_error("Name '" + l.name + "' already exists");
    l.alias = trim(l.alias);
    check_name_alias_clash(ledgers, l, "ledger");

    const bool renamed = check_and_write(*this, l, l.id ? ledger_by_id(l.id) : nullptr, opening_bills);
    reload_ledger(l.id);
    if (renamed) reload_vtypes(); // their tax ledger fields followed the new name
    return l.id;
}

LedgerBatch::LedgerBatch(Books& books) : m_books(books), m_keys(books.ledgers) {}

int64_t LedgerBatch::save(Ledger& l, const std::vector<BillAlloc>* opening_bills)
{
    m_books.check_perm("manage_masters");
    tidy_name(l);
    if (m_keys.named(lower(l.name), l.id)) throw std::runtime_error("Name '" + l.name + "' already exists");
    l.alias = trim(l.alias);
    m_keys.check_clash(l.name, l.alias, l.id, "ledger");
    const Ledger* stored = l.id ? m_books.ledger_by_id(l.id) : nullptr;
    check_and_write(m_books, l, stored, opening_bills);
    m_keys.remember(l.id, l.name, l.alias);
    return l.id;
}
