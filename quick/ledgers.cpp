/*
 * Finds the ledgers that quick entry posts to and creates missing ones. The makers that work from
 * a name share find_or_make, giving it the group and a callback for the extra fields, while
 * bank_ledger works from an id and can alter what it finds. trade_ledger, find_discount_ledger and
 * default_bank look ledgers up without making one by name themselves.
 */
#include "quick/ledgers.h"

#include "core/books.h"
#include "quick/extras.h"
#include "quick/foundations.h"
#include "util/text.h"

namespace quick {

namespace {

// The id of the ledger of that name, or a new one made under the group by `fill`.
template <class Fill>
int64_t find_or_make(Books& books, const std::string& name, const char* group, Fill fill)
{
    // An existing ledger goes back untouched, so fill affects new ledgers alone, and a missing
    // group raises only when a ledger has to be made.
    if (const Ledger* found = books.ledger_by_name(name)) return found->id;
    Ledger l;
    l.name = name;
    l.grp = group_id(books, group);
    fill(l);
    return books.save_ledger(l);
}

void as_party(Books& books, Ledger& l)
{
    l.billwise = true;
    l.state = books.info.state;
    l.reg_type = "Unregistered";
}

const char* discount_name(bool allowed) { return allowed ? "Discount Allowed" : "Discount Received"; }

}

TradeLedgers trade_ledger(Books& books)
{
    // Runs before invoice_ledgers is read, so that the slots can name tax ledgers made just now.
    books.ensure_tax_ledgers();
    // The exact name wins; failing that, the first ledger in the books' order under the group, so
    // books whose sales ledger bears another name still get one.
    auto first_under = [&](const char* name, const char* group) -> int64_t {
        if (int64_t id = ledger_id(books, name)) return id;
        for (const Ledger& l : books.ledgers)
            if (books.ledger_is_under(l.id, group)) return l.id;
        return 0;
    };
    TradeLedgers t;
    t.sales = first_under("Sales", "Sales Accounts");
    t.purchase = first_under("Purchase", "Purchase Accounts");
    for (const InvoiceLedger& slot : books.invoice_ledgers()) {
        if (slot.key == "cgst") t.cgst = slot.ledger;
        else if (slot.key == "sgst") t.sgst = slot.ledger;
        else if (slot.key == "igst") t.igst = slot.ledger;
        else if (slot.key == "cess") t.cess = slot.ledger;
        else if (slot.key == "roundoff") t.round_off = slot.ledger;
    }
    return t;
}

int64_t discount_ledger(Books& books, bool allowed)
{
    return find_or_make(books, discount_name(allowed), allowed ? "Indirect Expenses" : "Indirect Incomes",
                        [](Ledger& l) { l.gst_applicable = true; });
}

int64_t find_discount_ledger(Books& books, bool allowed) { return ledger_id(books, discount_name(allowed)); }

int64_t walkin_ledger(Books& books)
{
    return find_or_make(books, "Walk-in Customer", "Sundry Debtors", [&](Ledger& l) { as_party(books, l); });
}

int64_t exchange_ledger(Books& books)
{
    return find_or_make(books, "Old Goods Exchange", "Purchase Accounts", [](Ledger&) {});
}

int64_t expense_head(Books& books, const std::string& name)
{
    // Trimmed before the check, so a name of blanks alone is refused and never becomes a ledger.
    const std::string n = trim(name);
    require(!n.empty(), "Choose or type an expense category");
    return find_or_make(books, n, "Indirect Expenses", [](Ledger&) {});
}

int64_t asset_ledger(Books& books, const std::string& name, double dep_rate)
{
    const std::string n = trim(name);
    require(!n.empty(), "Type the asset (e.g. Computer, Furniture, Vehicle)");
    if (const Ledger* found = books.ledger_by_name(n)) {
        // A name already used in another group is refused, since returning that ledger would book
        // the asset outside Fixed Assets.
        require(books.ledger_is_under(found->id, "Fixed Assets"), n + " is not under Fixed Assets - type another name");
        // A rate of 0 leaves the stored one as it is. With 15 stored, passing 40 turns
        // depreciation on and saves 40, while passing 15 again saves nothing.
        if (dep_rate > 0 && dep_rate != found->dep_rate) {
            Ledger l = *found;
            l.dep_on = true;
            l.dep_rate = dep_rate;
            books.save_ledger(l);
            return l.id;
        }
        return found->id;
    }
    return find_or_make(books, n, "Fixed Assets", [&](Ledger& l) {
        l.gst_applicable = true;
        if (dep_rate > 0) {
            l.dep_on = true;
            l.dep_rate = dep_rate;
        }
    });
}

int64_t bank_ledger(Books& books, int64_t id, const std::string& name, const std::string& account_no,
                    const std::string& ifsc, int64_t opening)
{
    Ledger l;
    if (id != 0) {
        const Ledger* found = books.ledger_by_id(id);
        require(found != nullptr, "Bank account not found");
        // Altering starts from the stored ledger, so fields not passed in here, such as its group,
        // survive the save.
        l = *found;
    } else {
        l.grp = group_id(books, "Bank Accounts");
    }
    l.name = trim(name);
    l.bank_acno = trim(account_no);
    l.ifsc = trim(ifsc);
    l.opening = opening;
    require(!l.name.empty(), "Enter the bank account name");
    return books.save_ledger(l);
}

int64_t default_bank(Books& books)
{
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, "Bank Accounts")) return l.id;
    // This call always throws, so the return below is never reached.
    require(false, "No bank account yet - create one (Alt+C in the account list, or Cash & Bank > + Add Bank Account)");
    return 0;
}

int64_t finance_party(Books& books, const std::string& name)
{
    const std::string n = trim(name);
    require(!n.empty(), "Type the finance company (e.g. City Finance)");
    const int64_t id = find_or_make(books, n, "Sundry Debtors", [&](Ledger& l) { as_party(books, l); });
    // The mark is set on a found ledger as well as on a new one, so an existing party can be named
    // here.
    set_finance_party(books, id, true);
    return id;
}

std::vector<std::string> asset_ledger_names(Books& books)
{
    std::vector<std::string> out;
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, "Fixed Assets")) out.push_back(l.name);
    return out;
}

}
