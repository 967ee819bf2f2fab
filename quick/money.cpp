// Money entries: the savers' checks and side steps (the bill-wise switch, naming a bill an
// old voucher or an opening balance lacked), the voucher itself and reading it back.
#include "quick/money.h"

#include "core/bills.h"
#include "core/books.h"
#include "core/master_batch.h"
#include "core/numbering.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "core/voucher_rights.h"
#include "quick/extras.h"
#include "quick/foundations.h"
#include "quick/ledgers.h"
#include "quick/masters.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <cstdlib>

namespace quick {

namespace {

// -1 for money received, +1 for money paid (debit positive).
int64_t direction(const Money& m) { return m.kind == "in" ? -1 : 1; }

// Goes by the ledger's group, so a staff or finance account outside the cash and bank groups is
// not one.
bool is_cash_bank(Books& books, int64_t ledger)
{
    const std::vector<int64_t> all = cash_bank_ledgers(books);
    return std::find(all.begin(), all.end(), ledger) != all.end();
}

std::string base_of(Books& books, const Voucher& v)
{
    const VoucherType* vt = books.vtype_by_id(v.vtype);
    return vt ? vt->base : std::string();
}

// The last match wins when an entry settles several bills; empty when it settles none.
std::string last_agst_ref(const Entry& e)
{
    std::string name;
    for (const BillAlloc& a : e.bills)
        if (a.kind == "Agst Ref") name = a.name;
    return name;
}

// The tag of a voucher's bill when it has none of its own: Sale-15, Pur-3, Vch-7.
std::string own_bill_tag(const std::string& base)
{
    if (base == "Sales") return "Sale";
    if (base == "Purchase") return "Pur";
    if (base == "Credit Note") return "SRet";
    if (base == "Debit Note") return "PRet";
    return "Vch";
}

}

// The account decides the type: cash or bank gives a Receipt or Payment, anything else a Journal.
// Changing an entry's account can therefore change its voucher type, which save_money_within has
// to handle.
int64_t money_vtype(Books& books, const Money& m)
{
    const char* name = is_cash_bank(books, m.account) ? (m.kind == "in" ? "Receipt" : "Payment") : "Journal";
    const VoucherType* vt = books.vtype_by_name(name);
    require(vt != nullptr, "Voucher type missing");
    return vt->id;
}

// Builds the voucher without saving it. The party's line comes first and carries amount plus
// discount, followed by the account and the discount with the opposite sign, so the lines sum to
// zero: 900 received with 100 discount gives -1000, +900 and +100. load_money relies on the party
// being first.
Voucher money_voucher(Books& books, const Money& m, int64_t vtype)
{
    const int64_t g = direction(m);
    require(within_amount_limit(m.amount), amount_limit_message("The amount"));
    require(within_amount_limit(m.discount), amount_limit_message("The discount"));
    const int64_t whole = m.amount + m.discount;
    Voucher v;
    v.id = m.id;
    v.vtype = vtype;
    v.number = trim(m.number);
    v.date = m.date;
    v.narration = m.note;
    const VoucherType* vt = books.vtype_by_id(vtype);
    if (vt && vt->base == "Journal" && trim(v.narration).empty())
        v.narration = (m.kind == "in" ? "Payment-In from " : "Payment-Out to ") + books.ledger_name(m.party) +
                      " through " + books.ledger_name(m.account);

    Entry party;
    party.ledger = m.party;
    party.amount = g * whole;
    const Ledger* pl = books.ledger_by_id(m.party);
    if (m.kind != "expense" && pl && pl->billwise) {
        // A single named bill takes the whole sum, discount included, and the list in m.bills is
        // then not looked at.
        if (!m.bill.empty()) {
            party.bills.push_back({.kind = "Agst Ref", .name = m.bill, .amount = g * whole});
        } else {
            int64_t set = 0;
            for (const auto& [name, amount] : m.bills) {
                if (amount < 1) continue;
                // Compared with what is left, not with a running sum, so a huge bill amount cannot
                // overflow; set never passes whole.
                require(amount <= whole - set, "More is set against the bills than the amount");
                set += amount;
                party.bills.push_back({.kind = "Agst Ref", .name = name, .amount = g * amount});
            }
            // The remainder gets a line of its own so that the bill lines add up to the party's
            // amount: 1000 with 600 and 300 set leaves 100. An advance is named after the voucher
            // number, which must be settled before this is called.
            if (whole - set >= 1) {
                if (m.settlement == "advance" || m.settlement == "invoice")
                    party.bills.push_back({.kind = "Advance", .name = "Adv-" + v.number, .amount = g * (whole - set)});
                else
                    party.bills.push_back({.kind = "On Account", .name = "", .amount = g * (whole - set)});
            }
        }
    }
    v.entries.push_back(std::move(party));
    // An entry of discount alone gets no account line, which would be zero.
    if (m.amount != 0) v.entries.push_back({.ledger = m.account, .amount = -g * m.amount});
    if (m.discount != 0)
        v.entries.push_back({.ledger = find_discount_ledger(books, m.kind == "in"), .amount = -g * m.discount});
    return v;
}

int64_t save_money(Books& books, Money& m)
{
    const std::string right = m.kind == "expense" ? "expenses" : "payments";
    books.check_perm(right);
    // Its voucher, and a bill it settles when that bill is re-saved, ask the entry's right.
    EntryRight entry(books, right);
    return save_money_within(books, m);
}

// Checks and saves the entry without asking for a right; save_money does that before calling it.
// The account default reaches the caller's record at once, the id and number only after the save.
int64_t save_money_within(Books& books, Money& m)
{
    // Either figure may be zero but not both, so a discount alone is accepted. The next check
    // catches a negative one beside a positive one.
    require(m.amount > 0 || m.discount > 0, "Enter the amount");
    require(m.amount >= 0 && m.discount >= 0, "The amount cannot be negative");
    require(m.party != 0, m.kind == "expense" ? "Choose an expense category" : "Choose the party");
    if (m.account == 0) m.account = ledger_id(books, "Cash");
    require(m.date != 0, "Enter the date");
    require(m.account != m.party, "The party cannot pay itself - choose another account");

    save_masters_together(books, [&] {
        // Work goes on in a copy, so a step that raises leaves the caller's id and number as they
        // were.
        Money r = m;
        const int64_t vtype = money_vtype(books, r);
        if (r.id != 0) {
            const Voucher old = load_voucher(books, r.id);
            if (old.vtype != vtype) {
                // Moved between cash/bank and another account: a new voucher of the other type.
                delete_voucher(books, r.id);
                // Marks are kept by voucher id, so the deleted voucher's are cleared; id 0 makes
                // the save a new entry, and the emptied number is drawn from the other type's
                // series.
                clear_voucher_extras(books, r.id);
                r.id = 0;
                r.number.clear();
            } else if (trim(r.number).empty()) {
                // A number blanked in the form keeps the stored one; only a new or moved entry
                // without a number draws the next.
                r.number = old.number;
            }
        }
        if (trim(r.number).empty()) r.number = next_voucher_number(books, vtype);
        r.number = trim(r.number);

        if (r.kind != "expense") {
            const Ledger* pl = books.ledger_by_id(r.party);
            // Without the switch money_voucher would drop the chosen bills, as it writes none for
            // a ledger that is not bill-wise. It looks the ledger up again, so the saved switch is
            // seen.
            if (pl && !pl->billwise && !r.bills.empty()) {
                Ledger l = *pl;
                l.billwise = true;
                books.save_ledger(l);
            }
            // Must run before the voucher is built: the chosen keys may stand for vouchers that
            // have no bill yet, and the voucher needs real bill names.
            for (auto& bill : r.bills)
                if (bill.second >= 1) bill.first = party_bill_line(books, r.party, bill.first);
        }
        // money_voucher only looks this ledger up, so it has to exist by then.
        if (r.discount != 0) discount_ledger(books, r.kind == "in");

        Voucher v = money_voucher(books, r, vtype);
        save_voucher(books, v);
        // Needs the saved voucher's id. The mark keeps what the entries do not say outright, and
        // load_money reads it back.
        set_money_mark(books, v.id, {r.kind, r.settlement, r.discount, r.mode, r.ref});
        m.id = v.id;
        m.number = v.number;
    });
    return m.id;
}

// A marked voucher is read by the layout money_voucher gives it; one without a mark has its party,
// account and kind inferred from its entries and groups.
Money load_money(Books& books, int64_t id)
{
    const Voucher v = load_voucher(books, id);
    const std::string base = base_of(books, v);
    Money m;
    m.id = v.id;
    m.date = v.date;
    m.note = v.narration;
    m.number = v.number;
    const std::optional<MoneyMark> mark = money_mark(books, id);
    if (!mark) {
        m.kind = base == "Receipt" ? "in" : "out";
        auto take_party = [&](const Entry& e) {
            m.party = e.ledger;
            m.amount = std::llabs(e.amount);
            m.bill = last_agst_ref(e);
        };
        // With two lines the first is taken as the party unless it is cash or bank, even if the
        // second is neither. Otherwise cash or bank lines give the account and the rest the party,
        // the last of each winning.
        if (v.entries.size() == 2 && !is_cash_bank(books, v.entries[0].ledger)) {
            take_party(v.entries[0]);
            m.account = v.entries[1].ledger;
        } else {
            for (const Entry& e : v.entries) {
                if (is_cash_bank(books, e.ledger)) m.account = e.ledger;
                else take_party(e);
            }
        }
        if (base != "Receipt" && m.party != 0 && !books.is_party(m.party)) m.kind = "expense";
        return m;
    }
    m.kind = mark->kind;
    m.settlement = mark->settlement;
    m.discount = mark->discount;
    m.mode = mark->mode;
    m.ref = mark->ref;
    if (!v.entries.empty()) {
        const Entry& first = v.entries[0];
        m.party = first.ledger;
        // The party's line includes the discount: a line of 1000 with a discount of 100 gives back
        // 900.
        m.amount = std::llabs(first.amount) - m.discount;
        // Looked up only: reading an entry never makes the discount ledger.
        const int64_t disc = find_discount_ledger(books, m.kind == "in");
        // The account is the first later line not on the discount ledger; with no such ledger it
        // is simply the second line.
        for (size_t i = 1; i < v.entries.size(); ++i)
            if (v.entries[i].ledger != disc || disc == 0) {
                m.account = v.entries[i].ledger;
                break;
            }
        for (const BillAlloc& a : first.bills)
            if (a.kind == "Agst Ref") m.bills.emplace_back(a.name, std::llabs(a.amount));
        if (m.settlement.empty() && m.bills.size() == 1) {
            m.bill = m.bills[0].first;
            m.bills.clear();
        }
    }
    if (m.kind != "expense" && m.party != 0 && !books.is_party(m.party)) m.kind = "expense";
    return m;
}

// Turns a chosen bill key into a name that can be settled. "#v" and a voucher id names that
// voucher's open part and saves it again, "Opening Balance" may add a bill to the ledger, and any
// other name comes back unchanged.
std::string party_bill_line(Books& books, int64_t party, const std::string& bill)
{
    if (bill.size() > 2 && bill.compare(0, 2, "#v") == 0) {
        Voucher v = load_voucher(books, leading_integer(bill.substr(2)));
        const std::string number = trim(v.number);
        // Sales voucher 40 numbered 15 gives "Sale-15", or "Sale-15/40" when the party already has
        // a bill of that name; without a number it gives "Sale-40".
        std::string name = own_bill_tag(base_of(books, v)) + "-" + (number.empty() ? std::to_string(v.id) : number);
        Stmt st(books.db, "SELECT COUNT(*) FROM bills WHERE ledger=? AND name=?");
        st.bind_int(party).bind_text(name);
        if (st.step() && st.column_int(0) > 0) name += "/" + std::to_string(v.id);
        bool changed = false;
        for (Entry& e : v.entries) {
            if (e.ledger != party) continue;
            if (e.bills.empty()) {
                e.bills.push_back({.kind = "New Ref", .name = name, .amount = e.amount});
                changed = true;
                break;
            }
            // On-account parts are merged into one new bill while settled parts stay: 600 against
            // a bill and 400 on account becomes the same 600 and a new bill of 400. Only the first
            // fitting line of the party is changed.
            int64_t on_account = 0;
            for (const BillAlloc& a : e.bills)
                if (a.kind == "On Account") on_account += a.amount;
            if (on_account == 0) continue;
            std::erase_if(e.bills, [](const BillAlloc& a) { return a.kind == "On Account"; });
            e.bills.push_back({.kind = "New Ref", .name = name, .amount = on_account});
            changed = true;
            break;
        }
        // Raised before the save, so the stored voucher stays untouched.
        require(changed, "That entry cannot take a bill");
        save_voucher(books, v);
        return name;
    }
    if (bill == "Opening Balance") {
        if (opening_bills(books, party).empty()) {
            const Ledger* found = books.ledger_by_id(party);
            require(found != nullptr, "Party not found");
            Ledger l = *found;
            // One bill for the full opening keeps the bills equal to the ledger's figure; opening
            // bills already there are left alone.
            const std::vector<BillAlloc> bills = {{.kind = "New Ref", .name = "Opening Balance", .amount = l.opening}};
            books.save_ledger(l, &bills);
        }
        return bill;
    }
    return bill;
}

std::string money_mode_label(Books& books, int64_t id)
{
    const Money m = load_money(books, id);
    std::string mode = m.mode;
    // A pay-line mark outranks the entry's own mode, and the account's group is asked only when
    // both leave it empty.
    if (const std::optional<PayLineMark> pl = pay_line_mark(books, id)) mode = pl->mode;
    const std::string account = books.ledger_name(m.account);
    if (m.account != 0 && is_staff_account(books, m.account)) return "Through " + account;
    if (mode.empty() && m.account != 0) {
        if (books.ledger_is_under(m.account, "Cash-in-Hand")) mode = "Cash";
        else if (books.ledger_is_under(m.account, "Bank Accounts")) mode = "Bank";
        else if (is_finance_party(books, m.account)) mode = "Finance";
    }
    if (mode.empty()) return account;
    // Cash is shown alone, and an account named like its mode is not repeated; otherwise the
    // result reads like "Cheque - Main Bank".
    if (mode != "Cash" && !account.empty() && account != mode) return mode + " - " + account;
    return mode;
}

}
