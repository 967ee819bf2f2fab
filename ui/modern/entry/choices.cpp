// The ledger choice lists of the Modern entry forms (see choices.h).
#include "ui/modern/entry/choices.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "app/app.h"
#include "cloud/users.h"
#include "core/balances.h"
#include "quick/expenses.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/lists.h"
#include "quick/masters.h"
#include "quick/modes.h"
#include "ui/modern/framework/kit.h"
#include "util/text.h"

namespace mui {

namespace {

// The upper date for balances that should have no end, so entries dated ahead are not cut off by
// today's date.
constexpr int32_t kOpenEnd = 99991231;

using Totals = std::map<int64_t, LedgerTotals>;

// Fetched once for a whole list and then looked up for each row, in place of a totals query for
// every ledger.
Totals totals_now(Books& books) { return all_ledger_totals(books, books.info.books_from, kOpenEnd); }

// Signed, debit positive: an opening of 500 with debits of 300 and credits of 1000 gives -200. A
// ledger absent from the totals falls back to its opening, and an unknown id gives 0.
int64_t balance_of(const Books& books, const Totals& totals, int64_t ledger)
{
    auto at = totals.find(ledger);
    if (at != totals.end()) return at->second.opening + at->second.debit - at->second.credit;
    const Ledger* l = books.ledger_by_id(ledger);
    return l ? l->opening : 0;
}

// "₹ 1,200.00 Dr", "₹ 300.00 Cr", or nothing for a zero balance.
std::string dr_cr(int64_t balance)
{
    if (balance == 0) return {};
    // The sign is dropped from the figure because the suffix carries it.
    return money(std::llabs(balance), false) + (balance > 0 ? " Dr" : " Cr");
}

std::string name_of(const Books& books, int64_t ledger)
{
    const Ledger* l = books.ledger_by_id(ledger);
    return l ? l->name : std::string();
}

bool is_cash(Books& books, int64_t ledger) { return books.ledger_is_under(ledger, "Cash-in-Hand"); }

// The payment accounts with their signed balances.
ChoiceList payment_account_rows(Books& books)
{
    const Totals totals = totals_now(books);
    ChoiceList rows;
    for (int64_t id : quick::payment_accounts(books))
        rows.push_back({name_of(books, id), money(balance_of(books, totals, id), true), id, {}});
    return rows;
}

// Every ledger but the reserved ones (the reserved "Cash" stays), with its group.
ChoiceList every_ledger_rows(Books& books, bool with_phone)
{
    ChoiceList rows;
    for (const Ledger& l : books.ledgers) {
        if (l.reserved && l.name != "Cash") continue;
        const Group* g = books.group_by_id(l.grp);
        // The last field is not the visible side text but extra text for the search, here the
        // phone.
        rows.push_back({l.name, g ? g->name : std::string(), l.id, with_phone ? l.phone : std::string()});
    }
    return rows;
}

}

ChoiceList party_choices(App& app)
{
    ChoiceList rows;
    for (const quick::PartyRow& p : quick::party_list(app.books, kOpenEnd)) {
        const std::string balance = dr_cr(p.balance);
        // The gap is added only when both parts exist, so a party with just a phone or just a
        // balance shows no stray spaces.
        std::string side = p.phone.empty() ? balance : balance.empty() ? p.phone : p.phone + "   " + balance;
        rows.push_back({p.name, std::move(side), p.id, p.phone + " " + p.gstin});
    }
    return rows;
}

ChoiceList expense_head_choices(App& app)
{
    ChoiceList rows;
    for (const std::string& name : quick::expense_heads(app.books)) {
        const Ledger* l = app.books.ledger_by_name(name);
        // The id 0 tells the form that the head is known by name only and has no ledger yet.
        rows.push_back({name, {}, l ? l->id : 0, {}});
    }
    return rows;
}

ChoiceList employee_choices(App& app)
{
    ChoiceList rows;
    for (int64_t id : quick::employee_ledgers(app.books)) rows.push_back({name_of(app.books, id), {}, id, {}});
    return rows;
}

ChoiceList staff_choices(App& app)
{
    // The employees go in first, so when an employee and a user share a name, the row that keeps
    // its ledger id is the one offered.
    ChoiceList rows = employee_choices(app);
    std::set<std::string> named; // lower-cased: a person who is both is offered once
    for (Choice& c : rows) {
        c.side = "employee";
        named.insert(lower(c.text));
    }
    std::vector<users::User> people;
    try {
        people = users::list_users(app.books.db);
    } catch (const std::exception&) {
        // Books that cannot list their users still offer the employees.
    }
    // The insert both tests and records the name. After an employee "Manager", a user "manager" is
    // skipped, and so is a second user whose name differs only in case. Users have no ledger, so
    // their id is 0.
    for (const users::User& u : people)
        if (named.insert(lower(u.name)).second) rows.push_back({u.name, "user", 0, {}});
    return rows;
}

ChoiceList money_mode_choices(App& app)
{
    ChoiceList rows;
    for (const std::string& m : quick::pay_modes(false)) rows.push_back({m, {}, 0, {}});
    // One staff account is enough to offer the mode, so the search stops at the first.
    for (int64_t id : quick::payment_accounts(app.books))
        if (quick::is_staff_account(app.books, id)) {
            rows.push_back({"Through staff", {}, 0, {}});
            break;
        }
    return rows;
}

ChoiceList money_account_choices(App& app, const std::string& mode)
{
    Books& books = app.books;
    const Totals totals = totals_now(books);
    ChoiceList rows;
    for (int64_t id : quick::payment_accounts(books)) {
        // Cash is decided before staff, so an account under "Cash-in-Hand" is never treated as a
        // staff account, even if it would pass that test too.
        const bool cash = is_cash(books, id);
        const bool staff = !cash && quick::is_staff_account(books, id);
        // Any mode other than the two named ones, an empty one included, gets the accounts that
        // are neither cash nor staff.
        const bool fits = mode == "Cash" ? cash : mode == "Through staff" ? staff : !cash && !staff;
        if (!fits) continue;
        std::string kind;
        if (cash) {
            kind = "Cash";
        } else if (staff) {
            kind = "staff account";
        } else {
            const quick::Bank bank = quick::load_bank(books, id);
            kind = bank.takes_upi ? "UPI " + bank.upi : bank.account_no;
        }
        rows.push_back({name_of(books, id), kind + "   " + money(balance_of(books, totals, id), true), id, {}});
    }
    return rows;
}

ChoiceList expense_paid_choices(App& app, bool with_supplier)
{
    Books& books = app.books;
    ChoiceList rows;
    // Buying on credit uses no payment account, so its row carries id 0.
    if (with_supplier) rows.push_back({"On credit (pay later)", {}, 0, {}});
    for (int64_t id : quick::payment_accounts(books)) {
        const char* side = is_cash(books, id) ? "Cash" : quick::is_staff_account(books, id) ? "staff account" : "Bank";
        rows.push_back({name_of(books, id), side, id, {}});
    }
    return rows;
}

ChoiceList expense_form_head_choices(App& app, bool asset)
{
    ChoiceList rows;
    const std::vector<std::string> names =
        asset ? quick::asset_ledger_names(app.books) : quick::expense_heads(app.books);
    // The id stays 0 even for a ledger that exists, unlike in expense_head_choices, so only the
    // text identifies the head picked here.
    for (const std::string& name : names) rows.push_back({name, {}, 0, {}});
    return rows;
}

ChoiceList transfer_ledger_choices(App& app, bool contra)
{
    // The two lists differ in their side text: balances for the payment accounts, group names for
    // the ledgers.
    return contra ? payment_account_rows(app.books) : every_ledger_rows(app.books, true);
}

ChoiceList journal_ledger_choices(App& app, bool contra)
{
    Books& books = app.books;
    if (!contra) return every_ledger_rows(books, false);
    ChoiceList rows = payment_account_rows(books);
    // payment_account_rows keeps its totals to itself, so they are fetched again for the employee
    // rows added below.
    const Totals totals = totals_now(books);
    for (int64_t id : quick::employee_ledgers(books)) {
        // Compared by id, so an employee ledger that is also a payment account appears once, in
        // its earlier place.
        const bool listed = std::any_of(rows.begin(), rows.end(), [id](const Choice& c) { return c.id == id; });
        if (!listed) rows.push_back({name_of(books, id), money(balance_of(books, totals, id), true), id, {}});
    }
    return rows;
}

}
