// The quick-entry lists at scale: 100,000 vouchers (sales and purchases with their items
// and bills, receipts on account, expenses, journals) over 5,000 bill-wise parties and
// 1,000 items, written in bulk; then the Modern lists and dashboard, each printed beside
// its target. Before timing, each list is checked against the plain computation: every
// party's balance from ledger_totals, every item's stock from stock_valuation, every
// listed document's pending amount from that party's own open_bills, and the kept
// dashboard against a fresh one.
// Usage: quick_bench [vouchers] [parties] [items]
#include "bench/bench_kit.h"
#include "core/balances.h"
#include "core/bills.h"
#include "core/capture.h"
#include "core/stock.h"
#include "quick/foundations.h"
#include "quick/lists.h"
#include "quick/open_bills.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using benchkit::best_of;

// Dates are whole numbers in the form yyyymmdd. This is 1 April 2026, the first day of the year
// that generate fills and that the Sales lists cover up to 20270331.
constexpr int32_t year_from = 20260401;

// Ids of the rows that vouchers refer to, filled by masters and read by generate. Position i in a
// vector is the row named with that number, so parties[3] is "Party 3"; the t_ fields are voucher
// type ids.
struct Masters {
    std::vector<int64_t> parties, items, expenses;
    int64_t cash = 0, bank = 0, sales = 0, purchase = 0, main = 0;
    int64_t t_sales = 0, t_purchase = 0, t_receipt = 0, t_payment = 0, t_journal = 0;
};

// Inserts the ledgers and items straight into the tables, then reloads the books and looks each
// one up by name for its id. Cash, Sales, Purchase, Main Location and the voucher types are not
// inserted here: they must already be in the company, as the lookups are dereferenced without a
// test.
Masters masters(kit::Company& co, int parties, int items)
{
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const int64_t creditors = b.group_by_name("Sundry Creditors")->id;
    const int64_t expenses = b.group_by_name("Indirect Expenses")->id;
    const int64_t banks = b.group_by_name("Bank Accounts")->id;
    {
        Tx tx(b.db);
        Stmt led(b.db, "INSERT INTO ledgers(name,grp,billwise,opening) VALUES(?,?,?,?)");
        // Every fourth party is a creditor and the rest are debtors. Every seventh gets an opening
        // of 10000 * (i % 13): party 7 gets 70000, while parties 0 and 91 come out at 0.
        for (int i = 0; i < parties; ++i)
            led.bind_text("Party " + std::to_string(i)).bind_int(i % 4 == 3 ? creditors : debtors).bind_int(1)
                .bind_int(i % 7 == 0 ? 10000 * (i % 13) : 0).run();
        for (int i = 0; i < 20; ++i) led.bind_text("Expense " + std::to_string(i)).bind_int(expenses).bind_int(0).bind_int(0).run();
        led.bind_text(std::string("HDFC Bank")).bind_int(banks).bind_int(0).bind_int(0).run();
        Stmt it(b.db, "INSERT INTO items(name,unit,valuation,reorder,kind,gst_rate) VALUES(?,0,?,?,?,18)");
        // Avg. Cost stands twice, so half the items use it and a quarter each use FIFO and Last
        // Purchase Cost. One item in 50 (49, 99 and so on) is a service, which check leaves out of
        // the stock comparison.
        const char* methods[] = {"Avg. Cost", "FIFO", "Last Purchase Cost", "Avg. Cost"};
        for (int i = 0; i < items; ++i)
            it.bind_text("Item " + std::to_string(i)).bind_text(std::string(methods[i % 4])).bind_int(i % 10)
                .bind_text(std::string(i % 50 == 49 ? "Services" : "Goods")).run();
        tx.commit();
    }
    // The inserts went past the books' own lists, so these are read again before the lookups by
    // name below can find the new rows.
    b.load_masters();
    Masters m;
    for (int i = 0; i < parties; ++i) m.parties.push_back(b.ledger_by_name("Party " + std::to_string(i))->id);
    for (int i = 0; i < items; ++i) m.items.push_back(b.item_by_name("Item " + std::to_string(i))->id);
    for (int i = 0; i < 20; ++i) m.expenses.push_back(b.ledger_by_name("Expense " + std::to_string(i))->id);
    m.cash = b.ledger_by_name("Cash")->id;
    m.bank = b.ledger_by_name("HDFC Bank")->id;
    m.sales = b.ledger_by_name("Sales")->id;
    m.purchase = b.ledger_by_name("Purchase")->id;
    m.main = b.godown_by_name("Main Location")->id;
    m.t_sales = kit::vtype_id(b, "Sales");
    m.t_purchase = kit::vtype_id(b, "Purchase");
    m.t_receipt = kit::vtype_id(b, "Receipt");
    m.t_payment = kit::vtype_id(b, "Payment");
    m.t_journal = kit::vtype_id(b, "Journal");
    return m;
}

// Every row in one plain transaction, nothing queued for sync.
void generate(kit::Company& co, const Masters& m, int64_t count)
{
    Books& b = co.books();
    sql_exec(b.db, "BEGIN");
    // Switched on after BEGIN and off again before COMMIT, so that it covers the bulk rows and no
    // later write.
    docsync::set_applying(b.db, true);
    // The uid is "qb" and the voucher's index padded with zeros to 30 digits: 32 characters,
    // different for each voucher.
    Stmt v(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting,uid) VALUES(?,?,?,?,1,printf('qb%030d',?))");
    Stmt e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    Stmt bl(b.db, "INSERT INTO bills(ledger,voucher,entry,kind,name,date,due,amount) VALUES(?,?,?,?,?,?,0,?)");
    Stmt in(b.db, "INSERT INTO inv(voucher,entry,seq,item,godown,qty,rate,disc,amount) VALUES(?,?,0,?,?,?,?,0,?)");
    std::map<int64_t, int64_t> numbers;
    const size_t np = m.parties.size(), ni = m.items.size();
    // Writes one ledger line and returns its row id, which the bill and stock rows point to. The
    // id has to be taken before the next insert on this connection replaces it.
    auto entry = [&](int64_t voucher, int seq, int64_t ledger, int64_t amount) {
        e.bind_int(voucher).bind_int(seq).bind_int(ledger).bind_int(amount).run();
        return b.db.last_insert_id();
    };
    for (int64_t i = 0; i < count; ++i) {
        // Spreads the vouchers evenly in date order. The offset stays below 365 because i is below
        // count, so the last possible date is 31 March 2027.
        const int32_t date = add_days(year_from, static_cast<int>(i * 365 / count));
        // The multiplier scatters neighbouring vouchers over the parties: with 5,000 of them,
        // vouchers 1 and 2 go to parties 761 and 1522. The item is picked likewise: with 1,000
        // items, 503 and then 6.
        const int64_t party = m.parties[static_cast<size_t>((i * 2654435761LL) % static_cast<int64_t>(np))];
        const int64_t item = m.items[static_cast<size_t>((i * 40503) % static_cast<int64_t>(ni))];
        const int64_t qty = 1 + i % 5;
        const int64_t rate = 100 + (i * 37) % 900; // rupees
        // Amounts are in hundredths of a rupee. Voucher 3 has quantity 4 at 211 rupees, which
        // gives 84400.
        const int64_t amount = qty * rate * 100;
        // Of each ten vouchers four are sales, two purchases, two receipts, one a payment and one
        // a journal. Every fortieth voucher is a sale to Cash, one sale in sixteen. Payments and
        // journals keep party 0.
        const int kind = static_cast<int>(i % 10);
        int64_t vtype = 0, vparty = 0;
        if (kind <= 3) vtype = m.t_sales, vparty = i % 40 == 0 ? m.cash : party;
        else if (kind <= 5) vtype = m.t_purchase, vparty = party;
        else if (kind <= 7) vtype = m.t_receipt, vparty = party;
        else if (kind == 8) vtype = m.t_payment;
        else vtype = m.t_journal;
        // Each voucher type counts from 1 on its own, so a sale and a purchase can share a number;
        // the "Sale-" and "Pur-" prefixes keep their bill names apart.
        const std::string number = std::to_string(++numbers[vtype]);
        v.bind_int(vtype).bind_text(number).bind_int(date).bind_int(vparty).bind_int(i).run();
        const int64_t id = b.db.last_insert_id();
        if (kind <= 5) {
            const bool sale = kind <= 3;
            // Debits are positive and credits negative. A sale debits the party and credits Sales,
            // a purchase does the reverse, and the two entries add up to zero.
            const int64_t sign = sale ? 1 : -1;
            const int64_t pe = entry(id, 0, vparty, sign * amount);
            // A cash sale leaves nothing to collect, so it gets no bill; check skips such rows by
            // their "Cash" status.
            if (vparty != m.cash)
                bl.bind_int(vparty).bind_int(id).bind_int(pe).bind_text(std::string("New Ref"))
                    .bind_text((sale ? "Sale-" : "Pur-") + number).bind_int(date).bind_int(sign * amount).run();
            const int64_t te = entry(id, 1, sale ? m.sales : m.purchase, -sign * amount);
            // The stock line hangs on the Sales or Purchase entry, not the party's. Quantity and
            // amount are positive both ways, so the row alone does not tell goods in from goods
            // out.
            in.bind_int(id).bind_int(te).bind_int(item).bind_int(m.main).bind_double(static_cast<double>(qty))
                .bind_double(static_cast<double>(rate)).bind_int(amount).run();
        } else if (kind <= 7) {
            // Half of an amount that is a multiple of 100, so nothing is lost in the division. The
            // bill row is "On Account" with an empty name: it lowers what the party owes without
            // naming the document it pays.
            const int64_t paid = amount / 2;
            entry(id, 0, m.bank, paid);
            const int64_t pe = entry(id, 1, party, -paid);
            bl.bind_int(party).bind_int(id).bind_int(pe).bind_text(std::string("On Account")).bind_text(std::string(""))
                .bind_int(date).bind_int(-paid).run();
        } else {
            entry(id, 0, m.expenses[static_cast<size_t>(i % 20)], amount);
            entry(id, 1, kind == 8 ? m.cash : m.bank, -amount);
        }
    }
    docsync::set_applying(b.db, false);
    sql_exec(b.db, "COMMIT");
    // Comes after COMMIT, since only committed rows can be moved from the write-ahead log into the
    // database file.
    b.db.checkpoint();
}

// The verdict compares wall time with limit; processor time is only shown. The target text repeats
// limit in words, so the two must be changed together. A missed target does not alter the exit
// status.
void report(const char* what, const benchkit::Timing& t, const char* target, double limit)
{
    std::printf("  %-48s %9.3f ms (cpu %8.3f)  target %-8s %s\n", what, t.wall, t.cpu, target,
                t.wall < limit ? "met" : "MISSED");
}

// Ends the bench with status 1 at the first difference, so no timings are printed for lists that
// give wrong figures.
void fail(const std::string& what)
{
    std::printf("  !! %s\n", what.c_str());
    std::exit(1);
}

// The lists against the plain per-party and per-item computation.
void check(Books& b, int32_t today)
{
    // The far end date takes in every voucher, including those dated after today.
    for (const quick::PartyRow& r : quick::party_list(b, 99991231)) {
        const LedgerTotals t = ledger_totals(b, r.id, b.info.books_from, 99991231);
        if (r.balance != t.opening + t.debit - t.credit) fail("party_list differs for " + r.name);
    }
    for (const quick::ItemRow& r : quick::item_list(b, 99991231)) {
        if (r.services) continue;
        const StockValue sv = stock_valuation(b, r.id, b.info.books_from, 99991231);
        // Compared without a tolerance: the list and the single-item valuation must agree exactly.
        if (r.closing_qty != sv.close_qty || r.closing_value != sv.close_value) fail("item_list differs for " + r.name);
    }
    const std::vector<quick::Txn> list = quick::txn_list(b, year_from, 20270331, "Sales", 0);
    std::map<int64_t, std::vector<quick::OpenBill>> per_party;
    size_t checked = 0;
    // Takes every 97th sale, as the plain computation for all would be slow. 97 shares no factor
    // with generate's cycle of 40, so the sample does not keep meeting the same kind of sale.
    for (size_t k = 0; k < list.size(); k += 97) {
        const quick::Txn& t = list[k];
        if (t.status == "Cash") continue;
        const int64_t party = b.db.scalar_int("SELECT party FROM vouchers WHERE id=?", t.voucher);
        // Computed once per party and then reused. The count test comes first because operator[]
        // would itself add an empty entry.
        if (!per_party.count(party)) per_party[party] = quick::open_bills(b, party, 99991231);
        // Stays 0 when the party's open bills hold no row for this voucher, so the list must then
        // show nothing pending. Open amounts carry a sign and pending does not, hence the absolute
        // value.
        int64_t pending = 0;
        for (const quick::OpenBill& ob : per_party[party])
            if (ob.voucher == t.voucher && ob.name.rfind("Adv-", 0) != 0) pending = std::llabs(ob.amount);
        if (pending != t.pending) fail("txn_list pending differs for voucher " + std::to_string(t.voucher));
        ++checked;
    }
    quick::home_summary(b, today);
    b.meta_set("bench.touch", std::to_string(checked)); // a write: the next summary is fresh
    const quick::Summary fresh = quick::home_summary(b, today);
    // No write may come between the fresh summary and this call, or it would compare two fresh
    // ones and not test the kept one.
    if (!(quick::home_summary(b, today) == fresh)) fail("the kept summary differs from a fresh one");
    std::printf("  checked: %zu parties, %zu items, %zu documents' pending amounts, the kept summary\n",
                quick::party_list(b, 99991231).size(), b.items.size(), checked);
}

}

int main(int argc, char** argv)
{
    const int vouchers = benchkit::arg_or(argc, argv, 1, 100000);
    const int parties = benchkit::arg_or(argc, argv, 2, 5000);
    const int items = benchkit::arg_or(argc, argv, 3, 1000);
    const int32_t today = 20270315;
    kit::Company co;
    // Set before the reopen, so that the company opens on the bench's date.
    co.set_local_date(today);
    co.reopen();
    Books& b = co.books();
    const Masters m = masters(co, parties, items);
    const auto start = benchkit::Clock::now();
    generate(co, m, vouchers);
    b.today = today;
    std::printf("quick-entry lists: %d vouchers, %d parties, %d items (written in %.0f ms)\n", vouchers, parties, items,
                benchkit::ms_since(start));
    // Runs before the timings and reads the same lists, so the figures below are for data already
    // read once.
    check(b, today);

    report("party_list", best_of(5, [&] { quick::party_list(b, 99991231); }), "30 ms", 30);
    report("item_list", best_of(5, [&] { quick::item_list(b, 99991231); }), "300 ms", 300);
    // The write is inside the timed call because one run leaves a kept summary for the next; its
    // own cost is part of the figure.
    report("home_summary after a write", best_of(3, [&] {
               b.meta_set("bench.touch", "x");
               quick::home_summary(b, today);
           }),
           "400 ms", 400);
    // Relies on the runs just above having left a kept summary, with no write since.
    report("home_summary unchanged", best_of(5, [&] { quick::home_summary(b, today); }), "20 ms", 20);
    size_t rows = 0;
    report("txn_list: a year of Sales with statuses", best_of(3, [&] {
               rows = quick::txn_list(b, year_from, 20270331, "Sales", 0).size();
           }),
           "300 ms", 300);
    // Asks for eight documents from the start of the books, the short list to set against the
    // whole year above.
    quick::TxnQuery newest;
    newest.from = b.info.books_from;
    newest.newest = 8;
    report("txn_list: the newest 8", best_of(5, [&] { quick::txn_list(b, newest); }), "20 ms", 20);
    std::printf("  (%zu sales listed)\n", rows);
    // What the figures are made of, for comparison.
    auto part = [](const char* what, const benchkit::Timing& t) {
        // These have no target or verdict; they show which underlying computation to look at when
        // a list above is slow.
        std::printf("    %-46s %9.3f ms (cpu %8.3f)\n", what, t.wall, t.cpu);
    };
    part("all_stock_valuations", best_of(3, [&] { all_stock_valuations(b, b.info.books_from, 99991231); }));
    part("all_ledger_totals", best_of(3, [&] { all_ledger_totals(b, b.info.books_from, 99991231); }));
    part("list_vouchers: a year of Sales", best_of(3, [&] { list_vouchers(b, year_from, 20270331, "Sales", 0, 0); }));
    part("pending_bills of every ledger", best_of(3, [&] { pending_bills(b, 0, 99991231); }));
    part("open_bills_of every party", best_of(3, [&] { quick::open_bills_of(b, m.parties, 99991231); }));
    return 0;
}
