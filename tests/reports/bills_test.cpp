// Bills Receivable and Payable, plain and ageing, with parties filed by the sign of their
// balance for the run; and the pending orders and notes with their overdue marks.
#include "core/bills.h"
#include "core/voucher_io.h"
#include "reports/builders.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "tests/reports/rtable_text.h"
#include "util/dates.h"
#include "util/money.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Posts sales, receipts, payments and orders into a new company and runs the reports over them,
// comparing rows, totals and drill targets. Small cases have their expected text written out; the
// two large ones fill the books from a fixed pseudo-random sequence and compare the report with a
// second way of getting the same answer. Queries run from 1-Apr-26 to 30-Jun-26 unless a test
// moves the end. The company must stay declared before the reference and the ids, because members
// are initialised in that order. How parties are filed depends on a setting kept in the books, so
// tests that rely on it set it first.
class Bills : public ::testing::Test {
protected:
    static constexpr int32_t kTo = 20260630;
    kit::Company co;
    Books& b = co.books();
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t pen = co.item("Pen", "Nos");

    // Takes its own copy of the voucher and reads the id from it after saving, so it relies on the
    // saver writing the new id back into that copy.
    int64_t save(Voucher v) {
        save_voucher(b, v);
        return v.id;
    }
    // A sale of one Pen. The amount is in paise and the rate in rupees, so 10000 becomes 1 at
    // 100.00. No bill reference is given on the party line.
    int64_t sale(int64_t party, int32_t date, int64_t amount) {
        Voucher v = kit::voucher(b, "Sales", date, {kit::line_of(party, amount), kit::line_of(sales, -amount)}, party);
        v.entries[1].inv = {kit::stock(pen, 1, double(amount) / 100, amount)};
        return save(v);
    }
    // The detailed switch picks the ageing form with its buckets; without it the plain form with
    // due dates is made.
    RQuery query(const std::string& kind, bool detailed = false) {
        RQuery q;
        q.kind = kind;
        q.from = 20260401;
        q.to = kTo;
        q.detailed = detailed;
        return q;
    }
};

TEST_F(Bills, AgeingBuckets) {
    const int64_t ram = co.ledger("Ram Stores", "Sundry Debtors");
    // Ages on both edges of each bucket: 30 is still in the first and 31 in the second, and so on
    // up to 91, the first day of the last bucket.
    struct Case {
        const char* id;
        int age;
        int bucket;
    } cases[] = {{"1 today", 0, 0},     {"2 30", 30, 0},   {"3 31", 31, 1},   {"4 60", 60, 1},
                 {"5 61", 61, 2},        {"6 90", 90, 2},   {"7 91", 91, 3}};
    const int32_t to = 20260731;
    int n = 0;
    // Each sale gets its own amount, 1.00 for age 0 up to 7.00 for age 91, so a row can be told by
    // its amount.
    for (const Case& k : cases) sale(ram, add_days(to, -k.age), 100 * ++n);

    RQuery q = query("receivable", true);
    q.to = to;
    const RTable t = run_report(b, q);
    EXPECT_EQ(t.company, "Test Traders  as at 31-Jul-26   (Ageing)");
    const RSection& s = t.sections[0];
    EXPECT_EQ(s.headers, (Lines{"Party", "Ref No.", "Pending", "0-30", "31-60", "61-90", ">90"}));
    // Stops the test on a wrong count, since the loop below indexes seven rows.
    ASSERT_EQ(s.rows.size(), 7u);
    // Oldest first: the case of age 91 leads.
    for (size_t i = 0; i < 7; ++i) {
        // The cases run from newest to oldest and the rows the other way, so row 0 is case 6 with
        // 100 * 7 = 700 paise.
        const Case& k = cases[6 - i];
        SCOPED_TRACE(k.id);
        const RRow& r = s.rows[i];
        const std::string amount = fmt_amount(int64_t(100 * (7 - i)), true);
        EXPECT_EQ(r.cells[2], amount);
        // The amount must stand in exactly one bucket and the other three must be blank, which
        // also rules out a bill being counted twice.
        for (int bucket = 0; bucket < 4; ++bucket)
            EXPECT_EQ(r.cells[size_t(3 + bucket)], bucket == k.bucket ? amount : "");
        EXPECT_EQ(r.drill, "ledger:" + std::to_string(ram));
    }
    // Bucket sums: 1 + 2 = 3, 3 + 4 = 7, 5 + 6 = 11, and 7 alone, together 28.00.
    EXPECT_EQ(rtext::row(s.total), "0B Total||28.00|3.00|7.00|11.00|7.00");
}

TEST_F(Bills, PlainForm) {
    // The 5 is the credit period in days: a sale on 20-Jun-26 falls due on 25-Jun-26 and is 5 days
    // overdue at the end of June.
    const int64_t ram = kit::party(co, "Ram Stores", 5);
    const int64_t gopal = kit::party(co, "Gopal");
    // An opening balance has no voucher behind it, so its row is dated at the start of the books
    // and drills to the ledger. From 1-Apr to 30-Jun is 90 days.
    const int64_t shah = co.ledger("Shah & Sons", "Sundry Debtors", 20000);
    co.group("Local Debtors", "Sundry Debtors");
    // The party sits in a subgroup of Sundry Debtors, so the report must look below the group
    // itself to find it.
    const int64_t nested = co.ledger("Nested Party", "Local Debtors");
    const int64_t sold = sale(ram, add_days(kTo, -10), 100000); // due 5 days ago
    const int64_t old = sale(nested, 20260501, 30000);           // due on its date
    // An amount on account has no due date, yet its overdue days are still counted, from the
    // voucher's own date: 28-Jun to 30-Jun is 2.
    const int64_t lent = save(kit::voucher(
        b, "Journal", 20260628, {kit::line_of(gopal, 1000, {kit::bill("On Account", "", 1000)}), kit::line_of(cash, -1000)}));

    const RTable t = run_report(b, query("receivable"));
    // The whole table is compared as text, so order, column widths and drill targets are held too.
    // Rows follow the date and not the order of saving, and the pending amounts add up to 200 +
    // 300 + 1,000 + 10 = 1,510.00.
    EXPECT_EQ(rtext::table(t),
              "Bills Receivable\n"
              "Test Traders  as at 30-Jun-26\n"
              "[Date 2l|Ref. No. 2l|Party's Name 5l|Pending Amount 2r|Due on 2l|Overdue by days 2r]\n"
              "row 0 1-Apr-26|Opening Balance|Shah & Sons|200.00 Dr|1-Apr-26|90 -> ledger:" + std::to_string(shah) + "\n"
              "row 0 1-May-26|Sales 2|Nested Party|300.00 Dr|1-May-26|60 -> voucher:" + std::to_string(old) + "\n"
              "row 0 20-Jun-26|1|Ram Stores|1,000.00 Dr|25-Jun-26|5 -> voucher:" + std::to_string(sold) + "\n"
              "row 0 28-Jun-26|On Account|Gopal|10.00 Dr||2 -> voucher:" + std::to_string(lent) + "\n"
              "total 0B ||Total|1,510.00||\n");
}

TEST_F(Bills, PartiesAndFilter) {
    const int64_t ram = co.ledger("Ram Stores", "Sundry Debtors");
    const int64_t shyam = co.ledger("Shyam Traders", "Sundry Debtors");
    // A debtor with a credit opening, so its group and the sign of its balance disagree; the
    // setting in the cases decides where it is filed.
    const int64_t advance = co.ledger("Advance Customer", "Sundry Debtors", -50000);
    const int64_t mill = co.ledger("Mill Supplies", "Sundry Creditors", -70000);
    sale(ram, 20260610, 10000);
    sale(shyam, 20260611, 20000);

    struct Case {
        const char* id;
        std::string kind;
        int64_t party;
        std::string filter;
        // With "1" a party is filed by the sign of its balance, with "0" by its group. Under "0"
        // the advance is in neither list: its group keeps it out of the payables and its credit
        // sign out of the receivables.
        std::string party_bal;
        Lines parties;
        std::string total;
    } cases[] = {
        {"1 receivables", "receivable", 0, "", "1", {"Ram Stores|100.00 Dr", "Shyam Traders|200.00 Dr"}, "300.00"},
        {"2 an advance is payable while parties follow their balance", "payable", 0, "", "1",
         {"Advance Customer|500.00 Cr", "Mill Supplies|700.00 Cr"}, "1,200.00"},
        {"3 without that, it is nowhere", "payable", 0, "", "0", {"Mill Supplies|700.00 Cr"}, "700.00"},
        {"4 nor among receivables", "receivable", 0, "", "0", {"Ram Stores|100.00 Dr", "Shyam Traders|200.00 Dr"},
         "300.00"},
        {"5 filter in capitals, anywhere in the name", "receivable", 0, "TRADE", "1", {"Shyam Traders|200.00 Dr"}, "200.00"},
        {"6 one party", "receivable", ram, "", "1", {"Ram Stores|100.00 Dr"}, "100.00"},
        {"7 a party of the other side", "receivable", mill, "", "1", {}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        // Written for each case, as the setting stays in the books and would otherwise carry over
        // from the case before.
        b.meta_set("f_party_bal", k.party_bal);
        RQuery q = query(k.kind);
        // Party 0 asks for all parties. A party that belongs to the other report gives no rows,
        // and then the total cell is blank.
        q.id = k.party;
        q.filter = k.filter;
        const RTable t = run_report(b, q);
        Lines parties;
        for (const RRow& r : t.sections[0].rows) parties.push_back(r.cells[2] + "|" + r.cells[3]);
        EXPECT_EQ(parties, k.parties);
        EXPECT_EQ(t.sections[0].total.cells[3], k.total);
    }
    // Filing by balance holds for the run only: after all these reports the advance customer's
    // ledger is still in its own group.
    EXPECT_EQ(b.ledger_by_id(advance)->grp, b.group_by_name("Sundry Debtors")->id);
}

// Parties with many vouchers over the year, settled in part, with advances, openings,
// receipts of several days together and a journal on another voucher's party: the open items
// of the report are those of reading each party's every voucher, first in, first out, as at
// every month end, also after a post-dated voucher joins the books.
TEST_F(Bills, OpenItemsFromTheKeptNetsAreThoseOfEveryVoucher) {
    std::vector<int64_t> parties;
    for (int p = 0; p < 6; ++p) {
        const std::string group = p < 4 ? "Sundry Debtors" : "Sundry Creditors";
        // Parties 0 and 3 open at zero, 1 and 2 with a debit (1,500.00 and 3,000.00), 4 and 5 with
        // a credit (6,000.00 and 7,500.00), each on the natural side of its group.
        parties.push_back(co.ledger("Party " + std::to_string(p), group, p % 3 == 0 ? 0 : (p < 4 ? 1 : -1) * 150000 * p));
    }
    const int64_t bank = co.ledger("Bank", "Bank Accounts");
    // A fixed seed gives the same books on every run, so a failure can be repeated.
    uint64_t seed = 7;
    auto below = [&seed](int n) {
        // A linear congruential step; unsigned arithmetic wraps by definition. The result is drawn
        // from the upper bits because the low bits of such a sequence repeat after short cycles.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((seed >> 33) % uint64_t(n));
    };
    for (int i = 0; i < 240; ++i) {
        // Dates spread from 1-Apr-26 to 26-Mar-27 in no order, so vouchers are also saved behind
        // later ones.
        const int32_t date = add_days(20260401, int(below(360)));
        const int64_t party = parties[below(6)];
        const int64_t amount = 1000 + int64_t(below(90000));
        // About half are sales, a quarter receipts and a quarter payments, to debtors and
        // creditors alike. Receipts are for twice the drawn amount, so that one can settle more
        // than one sale or run into an advance.
        switch (below(4)) {
        case 0:
        case 1: sale(party, date, amount); break;
        case 2:
            save(kit::voucher(b, "Receipt", date, {kit::line_of(bank, amount * 2), kit::line_of(party, -amount * 2)}, party));
            break;
        default:
            save(kit::voucher(b, "Payment", date, {kit::line_of(party, amount), kit::line_of(bank, -amount)}, party));
        }
    }
    // A journal between two parties, whose voucher party is the first: the second one's items
    // are read voucher by voucher on and after its date.
    save(kit::voucher(b, "Journal", 20261010, {kit::line_of(parties[1], 5000), kit::line_of(parties[2], -5000)}, parties[1]));

    // The yardstick: reads each ledger of the group by itself with open_items, merges the items by
    // date and formats them like the report's first four cells.
    auto expected = [&](bool receivable, int32_t as_at) {
        std::vector<OpenItem> all;
        for (const Ledger& l : b.ledgers) {
            if (!b.ledger_is_under(l.id, receivable ? "Sundry Debtors" : "Sundry Creditors")) continue;
            for (const OpenItem& item : open_items(b, l.id, as_at)) all.push_back(item);
        }
        // The stable sort keeps items of one date in ledger order, and the report must give the
        // same order for the lines to match.
        std::stable_sort(all.begin(), all.end(), [](const OpenItem& x, const OpenItem& y) { return x.date < y.date; });
        Lines out;
        for (const OpenItem& item : all) {
            // Items of the opposite sign are dropped, so an advance from a debtor does not appear
            // among the receivables.
            if (receivable ? item.amount < 0 : item.amount > 0) continue;
            out.push_back(fmt_date(item.date) + "|" + (item.name.empty() ? "On Account" : item.name) + "|" +
                          b.ledger_name(item.ledger) + "|" + fmt_dr_cr(item.amount));
        }
        return out;
    };
    // The yardstick chooses parties by group, so filing by balance has to be off or the two lists
    // would differ.
    b.meta_set("f_party_bal", "0");
    // The second round saves one more voucher after the reports have already run, so figures kept
    // from the first round must take it in. Dated 20-Mar-27, it falls within the last of the five
    // dates only.
    for (bool postdated : {false, true}) {
        if (postdated) {
            Voucher v = kit::voucher(b, "Receipt", 20270320, {kit::line_of(bank, 700), kit::line_of(parties[0], -700)}, parties[0]);
            v.postdated = true;
            save(v);
        }
        // 10-Oct-26 is the day of the journal itself, which tests that a voucher dated on the
        // as-at day is counted.
        for (int32_t as_at : {20260430, 20260831, 20261010, 20261231, 20270331})
            for (bool receivable : {true, false}) {
                SCOPED_TRACE(std::to_string(as_at) + (receivable ? " receivable" : " payable") + (postdated ? " post-dated" : ""));
                RQuery q = query(receivable ? "receivable" : "payable");
                q.to = as_at;
                Lines rows;
                const RTable t = run_report(b, q);
                for (const RRow& r : t.sections[0].rows)
                    rows.push_back(r.cells[0] + "|" + r.cells[1] + "|" + r.cells[2] + "|" + r.cells[3]);
                EXPECT_EQ(rows, expected(receivable, as_at));
            }
    }
}

// A page of the bills outstanding is the whole list's first lines (asked from the end, its
// last lines) with the whole list's totals, read from the parties' kept nets: parties with openings on either side, advances,
// a party kept bill by bill, receipts settling part of several sales, a journal between two
// parties, a name filter, both forms, at several dates, and after a post-dated voucher.
TEST_F(Bills, APageOfBillsOutstandingIsTheWholeListsFirstLines) {
    std::vector<int64_t> parties;
    for (int p = 0; p < 8; ++p) {
        const std::string group = p < 5 ? "Sundry Debtors" : "Sundry Creditors";
        // Multiples of three open at zero. Parties 1 and 5 open against their group: party 1, a
        // debtor, with 900.00 Cr and party 5, a creditor, with 4,500.00 Dr; the others follow
        // their group.
        const int64_t opening = p % 3 == 0 ? 0 : (p % 4 == 1 ? -1 : 1) * (p < 5 ? 1 : -1) * 90000 * p;
        parties.push_back(co.ledger("Party " + std::to_string(p), group, opening));
    }
    // This party gets sales with a named bill each, so its open items come from bill references
    // and not from settling in date order.
    const int64_t kept_by_bills = kit::party(co, "Billed Party", 15);
    const int64_t bank = co.ledger("Bank", "Bank Accounts");
    uint64_t seed = 11;
    auto below = [&seed](int n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((seed >> 33) % uint64_t(n));
    };
    for (int i = 0; i < 300; ++i) {
        const int32_t date = add_days(20260401, int(below(330)));
        const int64_t party = parties[size_t(below(8))];
        const int64_t amount = 1000 + int64_t(below(60000));
        switch (below(5)) {
        case 0:
        case 1: sale(party, date, amount); break;
        case 2:
            save(kit::voucher(b, "Receipt", date, {kit::line_of(bank, amount * 2), kit::line_of(party, -amount * 2)}, party));
            break;
        case 3:
            save(kit::voucher(b, "Payment", date, {kit::line_of(party, amount), kit::line_of(bank, -amount)}, party));
            break;
        default:
            save(kit::voucher(b, "Sales", date,
                              {kit::line_of(kept_by_bills, amount, {kit::bill("New Ref", "B" + std::to_string(i), amount)}),
                               kit::line_of(sales, -amount)},
                              kept_by_bills));
        }
    }
    // One voucher that touches a debtor and a creditor while naming only the debtor as its party,
    // so the creditor's items must pick it up from the line alone.
    save(kit::voucher(b, "Journal", 20261010, {kit::line_of(parties[1], 5000), kit::line_of(parties[6], -5000)}, parties[1]));

    for (bool postdated : {false, true}) {
        if (postdated) {
            Voucher v = kit::voucher(b, "Receipt", 20270320, {kit::line_of(bank, 700), kit::line_of(parties[0], -700)}, parties[0]);
            v.postdated = true;
            save(v);
        }
        // Both ways of filing are run, since parties 1 and 5, which open against their group, can
        // change lists between them.
        for (const char* party_bal : {"1", "0"}) {
            b.meta_set("f_party_bal", party_bal);
            for (int32_t as_at : {20260531, 20261010, 20270331})
                for (const char* kind : {"receivable", "payable"})
                    for (bool detailed : {false, true})
                        for (const char* filter : {"", "party 1", "BILLED"}) {
                            // A new query for each filter, so the page set in the loop below does
                            // not reach the next whole list.
                            RQuery q = query(kind, detailed);
                            q.to = as_at;
                            q.filter = filter;
                            // Run before any page is set, so this is the full list that each page
                            // is compared with. It can be empty: the billed party has debit items
                            // only, so among the payables the filter BILLED finds nothing.
                            const RTable whole = run_report(b, q);
                            const std::vector<RRow>& all = whole.sections.at(0).rows;
                            // A positive page asks for that many lines from the start and a
                            // negative one from the end. 100000 is more than the list can hold and
                            // must give the whole list.
                            for (int32_t page : {1, 3, 10, 40, 100000, -1, -3, -10, -40, -100000}) {
                                SCOPED_TRACE(std::string(kind) + " as at " + std::to_string(as_at) +
                                             (detailed ? " ageing" : "") + " filter '" + filter + "' page " +
                                             std::to_string(page) + " party_bal " + party_bal +
                                             (postdated ? " post-dated" : ""));
                                q.page = page;
                                const RTable t = run_report(b, q);
                                const std::vector<RRow>& rows = t.sections.at(0).rows;
                                const size_t lines = size_t(std::abs(page));
                                ASSERT_EQ(rows.size(), std::min(all.size(), lines));
                                // For a page from the end the comparison starts where the tail
                                // begins: with 50 lines and page -3 the first one compared is
                                // index 47, and the order stays oldest first.
                                const size_t first = page < 0 ? all.size() - rows.size() : 0;
                                for (size_t i = 0; i < rows.size(); ++i) {
                                    EXPECT_EQ(rows[i].cells, all[first + i].cells) << i;
                                    EXPECT_EQ(rows[i].drill, all[first + i].drill) << i;
                                }
                                // The total covers the whole list even when a single line is
                                // shown.
                                EXPECT_EQ(t.sections[0].total.cells, whole.sections[0].total.cells);
                                // -1 says that lines were left out without telling how many; 0
                                // says that the page holds the full list.
                                EXPECT_EQ(t.unlisted, all.size() > lines ? -1 : 0);
                                EXPECT_EQ(whole.unlisted, 0);
                            }
                        }
        }
    }
}

// Extends the bills fixture with a customer, a supplier and makers of orders and notes, whose
// items sit on the voucher itself and not under ledger entries.
class PendingOrders : public Bills {
protected:
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t mill = kit::party(co, "Mill Supplies", 0, "Sundry Creditors");

    // A due date of 0 means none. The order number ties a note's line to the order it fulfils;
    // left empty, the line stands alone.
    InvLine line(double qty, double rate, int32_t due, const std::string& order_no = "") {
        InvLine l = kit::stock(pen, qty, rate, to_paise(qty * rate));
        l.due = due;
        l.order_no = order_no;
        return l;
    }
    // Saves a voucher with no ledger entries at all and returns it after saving, so the caller can
    // read the id and number it was given.
    Voucher own_lines(const std::string& type, int64_t party, std::vector<InvLine> lines, int32_t date) {
        Voucher v = kit::voucher(b, type, date, {}, party);
        v.inv = std::move(lines);
        save_voucher(b, v);
        return v;
    }
};

TEST_F(PendingOrders, OrdersAndNotes) {
    // Three due dates for the overdue mark: the report's own date, which is not yet overdue, the
    // day before, which is, and none. The third line has no rate either, so its rate and value
    // cells stay blank.
    const Voucher order = own_lines("Sales Order", ram, {line(10, 12.5, kTo), line(4, 2, add_days(kTo, -1)), line(1, 0, 0)},
                                    20260601);
    // Delivers 6 of the 10 ordered, leaving 4 pending at 12.50, worth 50.00. With the untouched
    // line of 4 at 2.00 the total is 58.00.
    own_lines("Delivery Note", ram, {line(6, 12.5, 0, order.number)}, 20260605);
    const Voucher po = own_lines("Purchase Order", mill, {line(3, 7, 0)}, 20260602);

    RQuery q = query("so_os");
    const RTable t = run_report(b, q);
    const std::string key = " -> voucher:" + std::to_string(order.id);
    EXPECT_EQ(rtext::table(t), "Sales Order Outstanding\n"
                               "Test Traders  as at 30-Jun-26\n"
                               "[Date 2l|Order No. 2l|Party 4l|Item 3l|Ordered 2l|Pending 2r|Rate 2r|Value 2r|Due on 2l]\n"
                               "row 0 1-Jun-26|1|Ram Stores|Pen|10 Nos|4 Nos|12.50|50.00|30-Jun-26" + key + "\n"
                               "row 0 1-Jun-26|1|Ram Stores|Pen|4 Nos|4 Nos|2.00|8.00|29-Jun-26 (overdue)" + key + "\n"
                               "row 0 1-Jun-26|1|Ram Stores|Pen|1 Nos|1 Nos|||" + key + "\n"
                               "total 0B |||Total||||58.00|\n");

    q.kind = "po_os";
    EXPECT_EQ(run_report(b, q).title, "Purchase Order Outstanding");
    EXPECT_EQ(rtext::rows(run_report(b, q).sections[0]),
              (Lines{"0 2-Jun-26|1|Mill Supplies|Pen|3 Nos|3 Nos|7.00|21.00| -> voucher:" + std::to_string(po.id)}));
    // A customer's id in the purchase order report gives an empty list and not the supplier's
    // order.
    q.id = ram;
    EXPECT_TRUE(run_report(b, q).sections[0].rows.empty());

    // The delivery note has not been billed, so its 6 units are still pending here although they
    // already reduced the order above.
    q = query("dn_os");
    const RTable notes = run_report(b, q);
    EXPECT_EQ(notes.title, "Sales Bills Pending");
    EXPECT_EQ(notes.sections[0].headers[1], "Tracking No.");
    ASSERT_EQ(notes.sections[0].rows.size(), 1u);
    EXPECT_EQ(notes.sections[0].rows[0].cells[5], "6 Nos");
    q.kind = "rn_os";
    EXPECT_EQ(run_report(b, q).title, "Purchase Bills Pending");
    // No receipt note was saved, so the total line is still there but its value is blank.
    EXPECT_EQ(rtext::row(run_report(b, q).sections[0].total), "0B |||Total|||||");
}

}

namespace {

// Bills are aged as at today when today lies in the period, else as at its end:
// a bill of today is 0 days old, one of 4-Apr-26 as old as the days since.
TEST_F(Bills, AgedAsAtTodayWithinThePeriodElseAtItsEnd) {
    const int64_t ram = co.ledger("Ram Stores", "Sundry Debtors");
    sale(ram, 20260404, 10000);
    sale(ram, 20260520, 20000);
    // In both cases the period ends on 30-Jun-26. With today at 20-May the older bill is 46 days
    // old and the newer 0, shown as a blank. With today in December the ages stop at 30-Jun: 87
    // and 41 days.
    struct Case {
        const char* id;
        int32_t today;
        Lines overdue; // the plain form's date and overdue days
        std::string ageing;
    } cases[] = {
        {"1 today inside the period", 20260520, {"4-Apr-26|46", "20-May-26|"}, "0B Total||300.00|200.00|100.00||"},
        {"2 today past the period", 20261217, {"4-Apr-26|87", "20-May-26|41"}, "0B Total||300.00||200.00|100.00|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RQuery q = query("receivable");
        q.today = c.today;
        // The ageing date is the earlier of today and the period's end for these cases.
        EXPECT_EQ(bills_ageing_date(q), c.today <= kTo ? c.today : kTo);
        const RTable plain = run_report(b, q);
        Lines got;
        for (const RRow& r : plain.sections[0].rows) got.push_back(r.cells[0] + "|" + r.cells[5]);
        EXPECT_EQ(got, c.overdue);
        // The same query in the ageing form must use the same date: 46 days puts 100.00 in the
        // second bucket, while 87 days moves it to the third.
        q.detailed = true;
        const RTable ageing = run_report(b, q);
        EXPECT_EQ(rtext::row(ageing.sections[0].total), c.ageing);
    }
}

}
