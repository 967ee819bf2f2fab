// Saving a document with its payments, numbering series, deleting, and the payments and
// settlement texts shown with a document.
#include "quick/doc_save.h"

#include "core/books.h"
#include "core/master_batch.h"
#include "core/numbering.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "core/voucher_rights.h"
#include "quick/doc_voucher.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/modes.h"
#include "quick/money.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <cstdlib>

namespace quick {

namespace {

// An empty text is refused, so a series with nothing after it never counts as numbered.
bool is_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Whether the decimal digits a stand for a larger number than b.
bool digits_greater(std::string_view a, std::string_view b)
{
    // Leading zeros go first so that length alone can decide, and digit runs too long for an
    // integer still compare. An all-zero text finds no other digit, and the min turns that into
    // its whole length, leaving it empty. "007" against "12" becomes "7" against "12": shorter, so
    // smaller.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) return a.size() > b.size();
    return a > b;
}

// Adds one on the text itself, so a long number cannot overflow. Leading zeros are not kept: "009"
// gives "10". An empty or all-zero text gives "1".
std::string plus_one(std::string_view digits)
{
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    std::string s(digits);
    if (s.empty()) return "1";
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return s;
        }
        // A 9 turns to 0 and the carry moves one digit left. When every digit was a 9 the loop
        // runs out and a 1 is put in front: "99" gives "00", then "100".
        s[i] = '0';
    }
    return "1" + s;
}

// The money entry that pays one line of a saved document.
Money payment_of(Books& books, const Doc& c, const PayLine& line)
{
    Money m;
    // A sale and a purchase return bring money in; the other kinds pay it out.
    m.kind = c.kind == Kind::Sale || c.kind == Kind::PurchaseReturn ? "in" : "out";
    m.party = c.party;
    m.date = c.date;
    m.amount = line.amount;
    m.account = line.account;
    // Only Cash and the bank modes have an account to fall back on. Any other mode left without
    // one stays at 0 and is refused below.
    if (m.account == 0) {
        if (line.mode == "Cash") m.account = ledger_id(books, "Cash");
        else if (is_bank_mode(line.mode)) m.account = default_bank(books);
    }
    require(m.account != 0, line.mode + ": choose " + (line.mode == "Finance" ? "the finance company" : "the account"));
    require(m.account != m.party, "A bill cannot be paid by its own party");
    const std::string ref = trim(line.ref);
    m.note = "Against " + kind_title(c.kind) + " No. " + c.number + " - " + line.mode + (ref.empty() ? "" : " " + ref);
    // The bill's name ties this entry to the document, so the document must have its number and
    // party before this is called.
    m.bill = doc_bill_name(c);
    m.mode = line.mode;
    m.ref = ref;
    return m;
}

// The name of the last "New Ref" on the voucher's party lines; empty when none.
std::string own_bill(const Voucher& v)
{
    std::string name;
    for (const Entry& e : v.entries)
        if (e.ledger == v.party)
            for (const BillAlloc& a : e.bills)
                if (a.kind == "New Ref") name = a.name;
    return name;
}

// The left join keeps a voucher whose type is gone; its name is then empty, as it is for a voucher
// that is not found.
std::string type_name(Books& books, int64_t voucher)
{
    Stmt st(books.db, "SELECT COALESCE(t.name,'') FROM vouchers v LEFT JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
    st.bind_int(voucher);
    return st.step() ? st.column_text(0) : std::string();
}

}

std::string next_series_number(Books& books, Kind kind, const std::string& typed)
{
    const std::string series = trim(typed);
    // No series, or "default" in any letter case, means the kind's own numbering.
    if (series.empty() || lower(series) == "default") return next_kind_number(books, kind);
    // Compared as bytes, so "_" and "%" in a series are plain characters.
    Stmt st(books.db, "SELECT number FROM vouchers WHERE vtype=? AND substr(CAST(number AS BLOB),1,?)=CAST(? AS BLOB)");
    // The length is in bytes, matching the comparison of blobs in the query.
    st.bind_int(kind_vtype(books, kind)).bind_int(static_cast<int64_t>(series.size())).bind_text(series);
    // Starting from "0" gives a series without numbers yet its number 1.
    std::string best = "0";
    while (st.step()) {
        const std::string_view n = st.column_view(0);
        if (n.size() <= series.size() || n.compare(0, series.size(), series) != 0) continue;
        const std::string_view tail = n.substr(series.size());
        // The largest tail wins by value, not by text. With series "A-" and the numbers "A-9",
        // "A-10" and "A-12B", the last is passed over for its letter, 10 beats 9, and the result
        // is "A-11".
        if (is_digits(tail) && digits_greater(tail, best)) best = std::string(tail);
    }
    return series + plus_one(best);
}

// Works on a copy of the document. The caller's own gets its id and number only once everything is
// saved, and until then its id still tells an alteration from a new document.
int64_t save_doc(Books& books, Doc& doc)
{
    const std::string right = doc.kind == Kind::Sale || doc.kind == Kind::SaleReturn ? "sales" : "purchase";
    books.check_perm(right);
    // The bill's own payment vouchers are part of it: they ask the bill's right (and
    // "payments", below, for the money taken).
    EntryRight entry(books, right);
    require(doc.date != 0, "Enter the date");
    doc.number = trim(doc.number);

    Doc c = doc;
    c.rows.clear();
    for (const Line& r : doc.rows)
        if (r.item != 0) c.rows.push_back(r);
    c.payments.clear();
    for (const PayLine& p : doc.payments) {
        require(p.amount >= 0, "A payment cannot be negative");
        // On a financed sale the incoming Finance line is dropped because it is worked out anew
        // below; keeping it would count the financed amount twice when a saved sale is altered.
        if (p.amount == 0 || (doc.finance && p.mode == "Finance")) continue;
        c.payments.push_back(p);
    }
    // Each payment line is a receipt or payment of its own: it takes the
    // right the money form asks for, before anything is written.
    if (!c.payments.empty()) books.check_perm("payments");
    if (c.finance) {
        require(c.kind == Kind::Sale, "A finance sale is a sale");
        require(c.finance_company != 0, "Choose the finance company");
        const int64_t financed = finance_amount(books, c);
        require(financed > 0, "The down payment is the whole bill - no finance left");
        // The finance line goes first, so on an alteration it takes the first of the old payment
        // vouchers.
        c.payments.insert(c.payments.begin(), {"Finance", c.finance_company, trim(c.finance_ref), financed});
    }

    // Noted before the walk-in ledger is filled in as the party; after that the two cases look
    // alike.
    const bool walkin = c.party == 0;
    int64_t saved = 0;
    save_masters_together(books, [&] {
        // Numbered inside the save's transaction, which waits for another copy's save.
        if (c.number.empty()) c.number = next_series_number(books, c.kind, c.series);
        if (walkin) c.party = walkin_ledger(books);
        DocTotals totals;
        // Fills the totals that both checks below rely on, so it comes before them and before
        // anything of the document is saved.
        Voucher v = build_doc_voucher(books, c, totals, true);
        if (walkin)
            require(totals.balance == 0, "A walk-in bill is paid in full: the payments come to " + fmt_amount(totals.paid) +
                                             " of " + fmt_amount(totals.bill) +
                                             " (or choose the party and leave the rest pending)");
        require(totals.balance >= 0, "The payments (" + fmt_amount(totals.paid) + ") are more than the bill (" +
                                         fmt_amount(totals.bill) + ")");
        // Read from the caller's document, since the copy's id is overwritten just below. Zero
        // means a new document, which has no old payments to reuse.
        const int64_t was = doc.id;
        save_voucher(books, v);
        c.id = saved = v.id;

        // An altered document's payment vouchers take its lines again, in order.
        const std::vector<int64_t> old = was != 0 ? doc_pay_ids(books, was) : std::vector<int64_t>{};
        std::vector<int64_t> paid;
        for (size_t i = 0; i < c.payments.size(); ++i) {
            Money m = payment_of(books, c, c.payments[i]);
            // Lines and old vouchers are matched by position. With three old vouchers and two
            // lines, the first two are saved over and the third is deleted below; with two old and
            // three lines, the third line gets a voucher of its own.
            if (i < old.size()) m.id = old[i];
            save_money_within(books, m);
            set_pay_line_mark(books, m.id, {c.payments[i].mode, c.payments[i].ref});
            paid.push_back(m.id);
        }
        for (size_t i = c.payments.size(); i < old.size(); ++i) {
            delete_voucher(books, old[i]);
            clear_voucher_extras(books, old[i]);
        }

        // Kept in line order, which the next alteration's matching by position depends on.
        set_doc_pay_list(books, v.id, paid);
        set_doc_mark(books, v.id, {walkin, c.bill_discount});
        set_doc_referrer(books, v.id, c.referred_by);
        set_doc_salesman(books, v.id, c.salesman);
        set_doc_series_name(books, v.id, c.series);
        // Stays empty for a sale without finance, and is passed on all the same, so a sale altered
        // away from finance hands over no terms.
        std::optional<FinanceTerms> terms;
        if (c.finance) terms = FinanceTerms{c.finance_company, c.down_payment, c.months, c.emi, c.charges, c.finance_ref};
        set_finance_terms(books, v.id, terms);
        add_doc_series(books, c.kind, c.series);
    });
    doc.id = saved;
    doc.number = c.number;
    return saved;
}

// Finds payments through the bill's name: other vouchers' "Agst Ref" lines on the same party and
// name. A document that opened no bill has none.
std::vector<DocPayment> doc_payments(Books& books, int64_t id)
{
    const Voucher v = load_voucher(books, id);
    const std::string bill = own_bill(v);
    std::vector<DocPayment> out;
    if (bill.empty()) return out;
    const std::vector<int64_t> own = doc_pay_ids(books, id);
    // Grouped by voucher, so a payment that settles the bill in two parts is listed once with
    // their sum.
    Stmt st(books.db, "SELECT voucher, SUM(amount) FROM bills WHERE ledger=? AND name=? AND kind='Agst Ref' "
                      "AND voucher<>? GROUP BY voucher ORDER BY voucher");
    st.bind_int(v.party).bind_text(bill).bind_int(id);
    std::vector<std::pair<int64_t, int64_t>> rows;
    while (st.step()) rows.emplace_back(st.column_int(0), st.column_int(1));
    for (const auto& [pid, sum] : rows) {
        // Payments saved with the document are left out here; callers that want them read them by
        // doc_pay_ids.
        if (std::find(own.begin(), own.end(), pid) != own.end() || !voucher_exists(books, pid)) continue;
        const Voucher p = load_voucher(books, pid);
        out.push_back({pid, p.date, p.number, money_mode_label(books, pid), std::llabs(sum)});
    }
    return out;
}

std::string delete_doc_question(Books& books, int64_t id)
{
    const Doc d = load_doc(books, id);
    std::string q = "Delete this " + kind_title(d.kind) + " No. " + d.number + "?";
    // Only later payments are named in the question, as they outlive the bill; those saved with it
    // are deleted along with it.
    const std::vector<DocPayment> later = doc_payments(books, id);
    if (later.empty()) return q;
    std::string names, last_type;
    for (size_t i = 0; i < later.size(); ++i) {
        if (i) names += i + 1 == later.size() ? " and " : ", ";
        const std::string type = type_name(books, later[i].voucher);
        // The type is said only when it changes from the one before: "Receipt No. 4, No. 5 and
        // Payment No. 2".
        if (type != last_type) names += type + " ";
        names += "No. " + later[i].number;
        last_type = type;
    }
    q += " " + names +
         (later.size() == 1 ? " settles this bill: it stays as an advance of the party"
                            : " settle this bill: they stay as advances of the party");
    return q;
}

// Frees the later payments first, then deletes the document's own payments, then the document. The
// order matters: doc_payments loads the voucher and takes the bill's name from it, so it must
// still be there. All steps share one transaction.
void delete_doc(Books& books, int64_t id)
{
    Tx tx(books.db);
    const Voucher v = load_voucher(books, id);
    const std::string bill = own_bill(v);
    // Later payments re-saved on account are part of deleting the bill.
    const VoucherType* vt = books.vtype_by_id(v.vtype);
    EntryRight entry(books, vt ? base_right(vt->base) : std::string());
    // Later payments keep their money with the party, on account.
    for (const DocPayment& p : doc_payments(books, id)) {
        Voucher pv = load_voucher(books, p.voucher);
        for (Entry& e : pv.entries)
            if (e.ledger == v.party)
                for (BillAlloc& a : e.bills)
                    if (a.kind == "Agst Ref" && a.name == bill) {
                        // Only the part set against this bill changes, and its amount stays as it
                        // was. A payment that also settles another bill keeps that settlement.
                        a.kind = "On Account";
                        a.name.clear();
                    }
        save_voucher(books, pv);
    }
    for (int64_t pid : doc_pay_ids(books, id)) {
        delete_voucher(books, pid);
        clear_voucher_extras(books, pid);
    }
    delete_voucher(books, id);
    clear_voucher_extras(books, id);
    tx.commit();
}

// Describes settlement from either side: for a bill, the payments made with it and then those made
// later; for other vouchers, what their own bill lines settle.
std::vector<std::string> settlement_notes(Books& books, int64_t id)
{
    const Voucher v = load_voucher(books, id);
    const VoucherType* vt = books.vtype_by_id(v.vtype);
    const std::string base = vt ? vt->base : std::string();
    std::vector<std::string> out;
    if (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note") {
        for (int64_t pid : doc_pay_ids(books, id)) {
            const Voucher p = load_voucher(books, pid);
            int64_t amount = 0;
            // The first entry on the party's ledger gives the amount.
            for (const Entry& e : p.entries)
                if (e.ledger == v.party) {
                    amount = std::llabs(e.amount);
                    break;
                }
            out.push_back("Paid with it: " + money_mode_label(books, pid) + " " + fmt_amount(amount) + " (No. " +
                          p.number + ")");
        }
        for (const DocPayment& p : doc_payments(books, id))
            out.push_back("Paid later: " + fmt_date(p.date) + "  " + p.how + " " + fmt_amount(p.amount) + " (No. " +
                          p.number + ")");
        return out;
    }
    // A "New Ref" line gets no note, since it opens a bill and settles none.
    for (const Entry& e : v.entries)
        for (const BillAlloc& a : e.bills) {
            const std::string amount = fmt_amount(std::llabs(a.amount));
            if (a.kind == "Agst Ref") {
                // MIN gives a row even when nothing matches, so a bill that no voucher opened
                // comes out as 0 and is shown by its plain name.
                Stmt st(books.db, "SELECT MIN(voucher) FROM bills WHERE ledger=? AND name=? AND kind='New Ref'");
                st.bind_int(e.ledger).bind_text(a.name);
                const int64_t opened = st.step() ? st.column_int(0) : 0;
                const std::string label = opened != 0 ? bill_label(books, {a.name, opened, 0, 0}) : a.name;
                out.push_back("Against " + label + ": " + amount);
            } else if (a.kind == "Advance") {
                out.push_back("Advance: " + amount);
            } else if (a.kind == "On Account") {
                out.push_back("On account: " + amount);
            }
        }
    return out;
}

}
