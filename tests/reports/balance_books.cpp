// The balance reports' test company (see balance_books.h).
#include "tests/reports/balance_books.h"

#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"

#include <cmath>
#include <stdexcept>

namespace kit {

// Builds the company by creating ledgers with their openings and then posting seven April
// vouchers, each through the same savers the program uses. The two-line post turns its arguments
// into a debit and a credit entry and hands them to the general one, which saves the voucher.
// Amounts are whole paise with debit positive, so each voucher and the openings together must sum
// to zero. The stock helpers come on top of this and lean on the ledger ids the constructor fills,
// which stay 0 in a bare company apart from Cash.
BalanceBooks::BalanceBooks(bool bare)
{
    cash = b.ledger_by_name("Cash")->id;
    if (bare) return;
    owner = co.ledger("Owner", "Capital Account", -6000000);
    bank = co.ledger("State Bank", "Bank Accounts", 4000000);
    ram = co.ledger("Ram Stores", "Sundry Debtors", 1000000);
    {
        Ledger l = *b.ledger_by_id(ram);
        l.alias = "RK";
        b.save_ledger(l);
    }
    shyam = co.ledger("Shyam Traders", "Sundry Creditors");
    // A new company may already have its default trading ledgers.
    auto trading = [&](const char* name, const char* group) {
        // A second ledger of the same name is avoided by taking the id of an existing one first.
        const Ledger* l = b.ledger_by_name(name);
        return l ? l->id : co.ledger(name, group);
    };
    sales = trading("Sales", "Sales Accounts");
    purchase = trading("Purchase", "Purchase Accounts");
    rent = co.ledger("Rent", "Indirect Expenses");
    commission = co.ledger("Commission", "Indirect Incomes");
    // Cash already exists, so its opening is set afterwards; it closes the gap: 4000000 + 1000000
    // + 1000000 - 6000000 = 0.
    set_opening(cash, 1000000);

    post("Sales", 20260410, ram, sales, 2500000, ram);
    post("Purchase", 20260412, purchase, shyam, 1500000, shyam);
    post("Receipt", 20260415, bank, ram, 2000000);
    post("Payment", 20260418, rent, cash, 300000);
    post("Contra", 20260420, bank, cash, 500000);
    post("Receipt", 20260422, cash, commission, 100000);
    post("Payment", 20260425, shyam, bank, 1000000);
}

int64_t BalanceBooks::post(const std::string& type, int32_t date, int64_t dr, int64_t cr, int64_t amount,
                           int64_t party)
{
    // The same amount with opposite signs keeps the voucher balanced, whichever ledgers are given.
    return post(type, date, {line_of(dr, amount), line_of(cr, -amount)}, party);
}

int64_t BalanceBooks::post(const std::string& type, int32_t date, std::vector<Entry> entries, int64_t party)
{
    Voucher v = voucher(b, type, date, std::move(entries), party);
    return save_voucher(b, v);
}

void BalanceBooks::set_opening(int64_t ledger, int64_t opening)
{
    Ledger l = *b.ledger_by_id(ledger);
    l.opening = opening;
    b.save_ledger(l);
}

int64_t BalanceBooks::stock_item(const std::string& name, double qty, double rate)
{
    Item it;
    it.name = name;
    it.unit = b.unit_by_symbol("Nos")->id;
    ItemOpening o;
    // Openings, purchases and sales use the first godown, so a sale draws on the stock that the
    // others put in; the list must not be empty.
    o.godown = b.godowns.front().id;
    o.qty = qty;
    o.rate = rate;
    // Rupees to paise by rounding, as a cast would cut a paisa off: 0.29 * 100 is slightly under
    // 29 in a double.
    o.amount = std::llround(qty * rate * 100);
    const std::vector<ItemOpening> openings{o};
    return save_item(b, it, &openings);
}

int64_t BalanceBooks::buy(int64_t item, int32_t date, double qty, double rate)
{
    const int64_t amount = std::llround(qty * rate * 100);
    Voucher v = voucher(b, "Purchase", date, {line_of(purchase, amount), line_of(shyam, -amount)}, shyam);
    // The stock line hangs on the Purchase entry, index 0 here because it is the debit. Its amount
    // must equal the entry's.
    v.entries[0].inv = {kit::stock(item, qty, rate, amount)};
    v.entries[0].inv[0].godown = b.godowns.front().id;
    return save_voucher(b, v);
}

int64_t BalanceBooks::sell(int64_t item, int32_t date, double qty, double rate)
{
    const int64_t amount = std::llround(qty * rate * 100);
    Voucher v = voucher(b, "Sales", date, {line_of(ram, amount), line_of(sales, -amount)}, ram);
    // In a sale the goods belong to the credit side, so the stock line goes on entry 1, with a
    // positive quantity and amount although the entry is negative.
    v.entries[1].inv = {kit::stock(item, qty, rate, amount)};
    v.entries[1].inv[0].godown = b.godowns.front().id;
    return save_voucher(b, v);
}

RQuery period_query(const std::string& kind, int32_t from, int32_t to)
{
    RQuery q;
    q.kind = kind;
    q.from = from;
    q.to = to;
    return q;
}

}
