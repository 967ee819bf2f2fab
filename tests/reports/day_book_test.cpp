// The Day Book and the voucher registers: which vouchers are listed and counted, the
// detail lines, the filter, the running total, the pruned amount column of a register,
// and the month rows whose keys open the Day Book of their month.
#include "core/voucher_io.h"
#include "reports/drill.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"
#include "tests/kit/vouchers.h"
#include "tests/reports/rtable_text.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Lines = std::vector<std::string>;

// Rows as text without their drill keys.
Lines plain_rows(const RSection& s)
{
    Lines out;
    for (const RRow& r : s.rows) {
        const std::string line = rtext::row(r);
        // A row without a key holds no " -> ", so find gives npos and substr keeps the line whole.
        // A row with one, such as "0 Apr-26|100.00|1 -> daybook:...", is cut just before the
        // arrow, so expected lines need no voucher ids.
        out.push_back(line.substr(0, line.find(" -> ")));
    }
    return out;
}

// Fixture shared by the Day Book and register tests. Google Test builds a new object for each
// test, so voucher numbers and balances start afresh every time. The members are initialised in
// the order they are declared: co has to come before b, and b before the ledger ids read through
// it.
class DayBook : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t pen = co.item("Pen", "Nos");

    // Takes its own copy, so the id given on saving is returned and the caller's voucher stays as
    // it was. Flags such as optional or postdated must therefore be set before the call.
    int64_t save(Voucher v) {
        save_voucher(b, v);
        return v.id;
    }
    // Amounts are whole hundredths, debits positive and credits negative, and dates are yyyymmdd
    // numbers. The pens hang on entries[1], the sales line, and are worth the same as it: an
    // amount of 10000 is 100.00, which gives 10000 / 500 = 20 pens at 5.00.
    int64_t sale(int32_t date, int64_t amount) {
        Voucher v = kit::voucher(b, "Sales", date, {kit::line_of(ram, amount), kit::line_of(sales, -amount)}, ram);
        v.entries[1].inv = {kit::stock(pen, double(amount) / 500, 5, amount)};
        return save(v);
    }
    // No party is passed here, so the Day Book shows the ledger of the first line, Rent, as the
    // particulars. Swapping the two lines would alter the rows the tests expect.
    int64_t rent_paid(int32_t date, int64_t amount) {
        return save(kit::voucher(b, "Payment", date, {kit::line_of(rent, amount), kit::line_of(cash, -amount)}));
    }

    // The period is April 2026 with both end days included: a voucher dated 20260430 is listed.
    // The options left unset keep the defaults of RQuery, and each test turns on what it needs.
    RQuery query(const std::string& kind = "daybook") {
        RQuery q;
        q.kind = kind;
        q.from = 20260401;
        q.to = 20260430;
        return q;
    }
    // Each page asked of the Day Book (or of the register of vtype) is the start of the
    // whole, line for line, with the whole's headers and total, and counts the vouchers it
    // leaves out; a page never ends inside a voucher's detail lines. The same page asked
    // from the end is the end of the whole.
    void expect_pages(const std::string& vtype, int64_t vouchers, const std::vector<int32_t>& pages) {
        // Both layouts are run, because with detail lines the number of rows no longer equals the
        // number of vouchers. Pages count vouchers, so the checks below tell the two apart by row
        // level.
        for (bool detailed : {false, true})
            for (int32_t page : pages) {
                SCOPED_TRACE(vtype + (detailed ? " detailed, page " : " page ") + std::to_string(page));
                // The query is built anew on each turn, since page is changed twice further down
                // and the whole report must be built without it. Running total and narration are
                // on, so that a page has to carry balances and narration lines too.
                RQuery q = query();
                q.vtype = vtype;
                q.running = true;
                q.narr = true;
                q.detailed = detailed;
                const RTable whole = run_report(b, q);
                q.page = page;
                const RTable part = run_report(b, q);
                const RSection& w = whole.sections[0];
                const RSection& p = part.sections[0];
                int64_t listed = 0, all = 0;
                // Level 0 is a voucher's own row and level 1 a detail line under it, so counting
                // level 0 counts vouchers.
                for (const RRow& r : p.rows) listed += r.level == 0 ? 1 : 0;
                for (const RRow& r : w.rows) all += r.level == 0 ? 1 : 0;
                // Checks the test's own books first: if the whole report does not list the
                // expected number, comparing pages with it would tell nothing, so the run stops
                // here.
                ASSERT_EQ(all, vouchers);
                EXPECT_EQ(listed, std::min<int64_t>(page, vouchers));
                // From the start the count left out is exact. With 10 vouchers, page 3 leaves 7
                // out, and pages 10 and 100 leave 0.
                EXPECT_EQ(part.unlisted, vouchers - listed);
                // This has to be an ASSERT: the next comparison steps an iterator by the page's
                // row count, and stepping past the end of rows is undefined behaviour.
                ASSERT_LE(p.rows.size(), w.rows.size());
                const Lines rows = plain_rows(w);
                EXPECT_EQ(plain_rows(p), Lines(rows.begin(), rows.begin() + std::ptrdiff_t(p.rows.size())));
                // The first row of the whole that the page does not show must open a new voucher.
                // A level 1 row there would mean the page had cut a voucher's detail lines in two.
                if (p.rows.size() < w.rows.size()) {
                    EXPECT_EQ(w.rows[p.rows.size()].level, 0);
                }
                EXPECT_EQ(rtext::row(p.total), rtext::row(w.total));
                EXPECT_EQ(p.headers, w.headers);
                EXPECT_EQ(part.title, whole.title);

                // Asked from the end, the same count of the last vouchers: the end of the
                // whole line for line, running balance included, with its total.
                q.page = -page;
                const RTable tail = run_report(b, q);
                const RSection& e = tail.sections[0];
                int64_t last = 0;
                for (const RRow& r : e.rows) last += r.level == 0 ? 1 : 0;
                EXPECT_EQ(last, std::min<int64_t>(page, vouchers));
                // From the end, the report says that something is left out but not how much: -1 if
                // earlier vouchers exist, 0 if the page holds them all. With 10 vouchers, page -3
                // gives -1 and page -11 gives 0.
                EXPECT_EQ(tail.unlisted, last < vouchers ? -1 : 0);
                ASSERT_LE(e.rows.size(), w.rows.size());
                EXPECT_EQ(plain_rows(e), Lines(rows.end() - std::ptrdiff_t(e.rows.size()), rows.end()));
                // The mirror of the boundary check above: a page from the end must open with a
                // voucher's own row, not with detail lines whose voucher was dropped.
                if (!e.rows.empty()) {
                    EXPECT_EQ(e.rows[0].level, 0);
                }
                EXPECT_EQ(rtext::row(e.total), rtext::row(w.total));
                EXPECT_EQ(e.headers, w.headers);
            }
    }
};

TEST_F(DayBook, FlagsAndTotals) {
    // Today is put before the post-dated payment of the 20th, so that voucher still lies in the
    // future when the report is built.
    b.today = 20260415;
    sale(20260402, 10000);
    Voucher optional = kit::voucher(b, "Payment", 20260403, {kit::line_of(rent, 2000), kit::line_of(cash, -2000)});
    optional.optional = true;
    save(optional);
    const int64_t cancelled = rent_paid(20260404, 3000);
    // The flag is set straight in the table, after saving, so the voucher keeps its number 2 and
    // its amount of 30.00 stays in the row.
    co.exec("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(cancelled));
    Voucher later = kit::voucher(b, "Payment", 20260420, {kit::line_of(rent, 4000), kit::line_of(cash, -4000)});
    later.postdated = true;
    const int64_t postdated = save(later);

    RQuery q = query();
    q.running = true;
    const RTable t = run_report(b, q);
    EXPECT_EQ(t.title, "Day Book");
    EXPECT_EQ(t.company, "Test Traders  1-Apr-26 to 30-Apr-26");
    const RSection& s = t.sections[0];
    EXPECT_EQ(rtext::section(s).substr(0, rtext::section(s).find('\n')),
              "[Date 2l|Particulars 6l|Vch Type 2l|Vch No. 2r|Debit Amount 2r|Credit Amount 2r|Running Total 2r]");
    EXPECT_EQ(plain_rows(s), (Lines{"0 2-Apr-26|Ram Stores|Sales|1|100.00||100.00 Dr",
                                    "0I 3-Apr-26|Rent  [Optional]|Payment|1|20.00||100.00 Dr",
                                    "0I 4-Apr-26|Rent (cancelled)|Payment|2|30.00||100.00 Dr",
                                    "0I 20-Apr-26|Rent  [Post-dated]|Payment|3|40.00||140.00 Dr"}));
    EXPECT_EQ(s.rows[3].drill, "voucher:" + std::to_string(postdated));
    // 100.00 + 40.00, the same two vouchers that moved the running total. The total row leaves its
    // own running cell empty.
    EXPECT_EQ(rtext::row(s.total), "0B |Total|||140.00||");
}

TEST_F(DayBook, Selection) {
    // A voucher type of its own whose base is Sales and whose numbers start with "C-", so its
    // first voucher is C-1, the text that case 5 looks for.
    const int64_t counter = kit::numbered_type(co, "Counter Sales", "Sales", "C-", 0);
    sale(20260402, 10000);
    Voucher c = kit::voucher(b, "Counter Sales", 20260403, {kit::line_of(cash, 5000), kit::line_of(sales, -5000)});
    c.entries[1].inv = {kit::stock(pen, 10, 5, 5000)};
    save(c);
    rent_paid(20260405, 3000);
    (void)counter;

    // Each case narrows the same three vouchers by ledger, type or filter text. Case 3 gives the
    // type in lower case, so type names match in any case. Case 4 finds the rent payment through
    // its cash line although its particulars say Rent. Case 5 matches the voucher number and case
    // 6 the type name, neither of which is in the particulars.
    struct Case {
        const char* id;
        int64_t ledger;
        std::string vtype;
        std::string filter;
        Lines particulars;
    } cases[] = {
        {"1 everything", 0, "", "", {"Ram Stores", "Cash", "Rent"}},
        {"2 a base register takes every type of the base", 0, "Sales", "", {"Ram Stores", "Cash"}},
        {"3 a type of its own lists only itself", 0, "counter sales", "", {"Cash"}},
        {"4 one ledger, as party or in a line", cash, "", "", {"Cash", "Rent"}},
        {"5 filter over particulars, type and number", 0, "", "C-1", {"Cash"}},
        {"6 filter in another case", 0, "", "PAYMENT", {"Rent"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query();
        q.id = k.ledger;
        q.vtype = k.vtype;
        q.filter = k.filter;
        const RTable t = run_report(b, q);
        Lines shown;
        // Cell 1 is the Particulars column, which is enough to tell the three vouchers apart.
        for (const RRow& r : t.sections[0].rows) shown.push_back(r.cells[1]);
        EXPECT_EQ(shown, k.particulars);
    }
}

TEST_F(DayBook, DetailLines) {
    // The item gets its HSN code and tax rate for the whole test, so the cases without the hsn
    // option also show that the note stays away unless asked for.
    co.exec("UPDATE items SET hsn='9608', gst_rate=12 WHERE id=" + std::to_string(pen));
    Voucher v = kit::voucher(b, "Sales", 20260402, {kit::line_of(ram, 7000), kit::line_of(sales, -7000)}, ram);
    // The two item lines, 50.00 and 20.00, add up to the 70.00 of the sales line they belong to.
    v.entries[1].inv = {kit::stock(pen, 10, 5, 5000), kit::stock(pen, 2, 10, 2000)};
    v.narration = "First order";
    save(v);
    // A stock journal: lines of its own, tied to no ledger line; the second without a rate.
    kit::stock_voucher(b, "Stock Journal", 20260403,
                       {{.item = pen, .qty = 4, .amount = 2000, .role = 1}, {.item = pen, .qty = 4, .amount = 2000, .role = 2}});
    // Clears the rate of the second journal line but leaves its amount, so the long form has to
    // print an empty rate, "@   = 20.00". The first line still shows 5.00, its 20.00 over 4 pens.
    co.exec("UPDATE inv SET rate=0 WHERE role=2");

    const std::string sale_line = "0 2-Apr-26|Ram Stores|Sales|1|70.00|";
    // A stock journal has no ledger lines to take an amount from, so its row shows the sum of its
    // own two stock lines, 20.00 + 20.00, in the credit column, with no particulars and no number.
    const std::string journal_line = "0 3-Apr-26||Stock Journal|||40.00";
    // In a detailed book det picks the lines: 0 gives ledger and stock lines, 1 ledger lines, 2
    // stock lines. invdet adds the item lines that the choice left out, and case 7 shows that it
    // and narr also work in a condensed book. With det 0 the journal's own lines are short with
    // the amount in its column; otherwise they take the long form with quantity, rate and value in
    // the text. Narration comes after the items, and a voucher without one gets no empty line.
    struct Case {
        const char* id;
        bool detailed;
        int det;
        bool invdet;
        bool narr;
        bool hsn;
        Lines rows;
    } cases[] = {
        {"1 condensed", false, 0, false, false, false, {sale_line, journal_line}},
        {"2 detailed: ledger lines, own lines short, ledger-line items long",
         true,
         0,
         false,
         true,
         false,
         {sale_line, "1 |    Ram Stores|||70.00|", "1 |    Sales||||70.00", "1I |    Pen   10 Nos @ 5.00  = 50.00||||",
          "1I |    Pen   2 Nos @ 10.00  = 20.00||||", "1I |    First order||||", journal_line,
          "1 |    Pen  4 Nos||||20.00", "1 |    Pen  4 Nos||||20.00"}},
        {"3 ledgers only", true, 1, false, false, false,
         {sale_line, "1 |    Ram Stores|||70.00|", "1 |    Sales||||70.00", journal_line}},
        {"4 ledgers only with inventory", true, 1, true, false, false,
         {sale_line, "1 |    Ram Stores|||70.00|", "1 |    Sales||||70.00", "1I |    Pen   10 Nos @ 5.00  = 50.00||||",
          "1I |    Pen   2 Nos @ 10.00  = 20.00||||", journal_line, "1I |    Pen   4 Nos @ 5.00  = 20.00||||",
          "1I |    Pen   4 Nos @   = 20.00||||"}},
        {"5 inventory only, with HSN",
         true,
         2,
         false,
         false,
         true,
         {sale_line, "1I |    Pen   10 Nos @ 5.00  = 50.00   HSN 9608 @ 12%||||",
          "1I |    Pen   2 Nos @ 10.00  = 20.00   HSN 9608 @ 12%||||", journal_line,
          "1I |    Pen   4 Nos @ 5.00  = 20.00   HSN 9608 @ 12%||||", "1I |    Pen   4 Nos @   = 20.00   HSN 9608 @ 12%||||"}},
        {"6 short lines carry the HSN note too", true, 0, false, false, true,
         {sale_line, "1 |    Ram Stores|||70.00|", "1 |    Sales||||70.00",
          "1I |    Pen   10 Nos @ 5.00  = 50.00   HSN 9608 @ 12%||||",
          "1I |    Pen   2 Nos @ 10.00  = 20.00   HSN 9608 @ 12%||||", journal_line,
          "1 |    Pen  4 Nos   HSN 9608 @ 12%||||20.00", "1 |    Pen  4 Nos   HSN 9608 @ 12%||||20.00"}},
        {"7 condensed with inventory and narration", false, 0, true, true, false,
         {sale_line, "1I |    Pen   10 Nos @ 5.00  = 50.00||||", "1I |    Pen   2 Nos @ 10.00  = 20.00||||",
          "1I |    First order||||", journal_line, "1I |    Pen   4 Nos @ 5.00  = 20.00||||",
          "1I |    Pen   4 Nos @   = 20.00||||"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query();
        q.detailed = k.detailed;
        q.det = k.det;
        q.invdet = k.invdet;
        q.narr = k.narr;
        q.det_hsn = k.hsn;
        EXPECT_EQ(plain_rows(run_report(b, q).sections[0]), k.rows);
    }
}

// A page of the Day Book lists the first vouchers as the whole book does, line for line,
// and carries the whole book's total and the count of the vouchers it leaves out.
TEST_F(DayBook, APageIsTheStartOfTheWholeWithItsTotal) {
    b.today = 20260415;
    sale(20260402, 10000);
    // The same day as the sale, so a page of 1 ends in the middle of 2 April. The receipt and the
    // journal of 5 April do the same for a page of 5.
    rent_paid(20260402, 1500);
    Voucher optional = kit::voucher(b, "Payment", 20260403, {kit::line_of(rent, 2000), kit::line_of(cash, -2000)});
    optional.optional = true;
    save(optional);
    const int64_t cancelled = rent_paid(20260404, 3000);
    co.exec("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(cancelled));
    save(kit::voucher(b, "Receipt", 20260405, {kit::line_of(cash, 2500), kit::line_of(ram, -2500)}, ram));
    save(kit::voucher(b, "Journal", 20260405, {kit::line_of(sales, 700), kit::line_of(rent, -700)}));
    kit::stock_voucher(b, "Stock Journal", 20260406,
                       {{.item = pen, .qty = 4, .amount = 2000, .role = 1}, {.item = pen, .qty = 4, .amount = 2000, .role = 2}});
    Voucher later = kit::voucher(b, "Payment", 20260420, {kit::line_of(rent, 4000), kit::line_of(cash, -4000)});
    later.postdated = true;
    save(later);
    sale(20260421, 6000);
    rent_paid(20260430, 900);
    // Ten vouchers are saved above, the flagged ones included, since they are listed too. Pages 9,
    // 10 and 11 sit just under, on and over that number, and 100 goes far past it.
    expect_pages("", 10, {1, 2, 3, 5, 9, 10, 11, 100});
}

// A register pages as the Day Book does: each page is the start of the whole register line
// for line, its amount column pruned alike, with the whole register's total and the count
// of the vouchers it leaves out; pages end inside a day. A base of one type, a base of two
// types and a type of its own are paged alike, and so is a register whose type is rare.
TEST_F(DayBook, ARegisterPagesAsTheDayBookDoes) {
    b.today = 20260420;
    // Tries every page size from 1 to one more than the register holds, so each possible cut
    // between two vouchers is made once from either end.
    auto pages_match = [&](const std::string& vtype, int64_t vouchers) {
        std::vector<int32_t> pages;
        for (int32_t page = 1; page <= vouchers + 1; ++page) pages.push_back(page);
        expect_pages(vtype, vouchers, pages);
    };
    int n = 0;
    // The odd days 1 to 29 make 15 days, each with a sale and a payment, and days 3, 9, 15, 21 and
    // 27 get a second sale. The growing n makes the amounts differ, 1010, 1020 and so on, so a row
    // taken from the wrong day would show in the comparison.
    for (int day = 1; day <= 30; day += 2) {
        const int32_t date = 20260400 + day;
        sale(date, 1000 + 10 * ++n);
        rent_paid(date, 300 + n);
        if (day % 3 == 0) sale(date, 2000 + n);
    }
    Voucher optional = kit::voucher(b, "Sales", 20260409, {kit::line_of(ram, 900), kit::line_of(sales, -900)}, ram);
    optional.entries[1].inv = {kit::stock(pen, 1, 900, 900)};
    optional.optional = true;
    save(optional);
    const int64_t cancelled = sale(20260411, 4000);
    co.exec("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(cancelled));
    Voucher later = kit::voucher(b, "Sales", 20260425, {kit::line_of(ram, 700), kit::line_of(sales, -700)}, ram);
    later.entries[1].inv = {kit::stock(pen, 1, 700, 700)};
    later.postdated = true;
    save(later);
    save(kit::voucher(b, "Receipt", 20260407, {kit::line_of(cash, 2500), kit::line_of(ram, -2500)}, ram));
    // Counts by the base of the type and without looking at flags, as the register lists them: 15
    // + 5 sales from the loop and the optional, cancelled and post-dated ones make 23.
    const int64_t sales_count = co.scalar("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                                          "WHERE t.base='Sales'");
    pages_match("Sales", sales_count);
    pages_match("Payment", 15);
    pages_match("Receipt", 1);

    // A second type of the base: the base's register lists both, the type's its own.
    kit::numbered_type(co, "Counter Sale", "Sales", "CS/", 3);
    // Days 2, 6, up to 30 give 8 vouchers. They fall on even days, between the sales on odd days,
    // so the base register has to merge two types by date rather than list one after the other.
    for (int day = 2; day <= 30; day += 4) {
        Voucher v = kit::voucher(b, "Counter Sale", 20260400 + day, {kit::line_of(cash, 600 + day), kit::line_of(sales, -(600 + day))});
        v.entries[1].inv = {kit::stock(pen, 1, 600 + day, 600 + day)};
        save(v);
    }
    // sales_count was read before the second type had vouchers, so its 8 are added here: 23 + 8 =
    // 31.
    pages_match("Sales", sales_count + 8);
    pages_match("Counter Sale", 8);
}

// The total a page carries is kept between pages, and follows every change to the books:
// a save, a change on the same connection, a commit by another connection.
TEST_F(DayBook, APageTotalFollowsEveryChange) {
    b.today = 20260430;
    for (int day = 1; day <= 5; ++day) rent_paid(20260400 + day, 1000 * day);
    // Gives the total of a two-voucher page and that of the whole book, both built at the moment
    // of the call. A kept total that had missed a change would make the two differ.
    auto totals = [&] {
        RQuery q = query();
        const std::string whole = rtext::row(run_report(b, q).sections[0].total);
        q.page = 2;
        return std::pair{rtext::row(run_report(b, q).sections[0].total), whole};
    };
    const auto before = totals();
    EXPECT_EQ(before.first, before.second);
    // The steps build on each other, starting from 150.00. The new payment makes 157.00. Doubling
    // both lines of the first voucher keeps it balanced and adds 10.00, making 167.00. The last
    // step cancels the newest voucher, the 7.00 from step one, leaving 160.00.
    const std::function<void()> changes[] = {
        [&] { rent_paid(20260410, 700); },
        [&] { co.exec("UPDATE entries SET amount=amount*2 WHERE voucher=(SELECT MIN(id) FROM vouchers)"); },
        [&] {
            // A second connection to the same database file: the change does not pass through the
            // connection that the reports read from, so it has to be noticed in some other way.
            Db other;
            other.open(co.db_path());
            sql_exec(other, "UPDATE vouchers SET cancelled=1 WHERE id=(SELECT MAX(id) FROM vouchers)");
        },
    };
    std::string last = before.first;
    for (size_t k = 0; k < std::size(changes); ++k) {
        SCOPED_TRACE(k);
        changes[k]();
        const auto now = totals();
        EXPECT_EQ(now.first, now.second);
        // Equality alone would also hold if both totals were stale, so each change must move the
        // total as well.
        EXPECT_NE(now.first, last);
        last = now.first;
    }
}

TEST_F(DayBook, RegisterDropsTheUnusedColumn) {
    sale(20260402, 10000);
    const int64_t refund = save(kit::voucher(b, "Receipt", 20260403, {kit::line_of(cash, 2500), kit::line_of(ram, -2500)}, ram));
    (void)refund;
    // When a register's amounts all fall on one side, the other column is dropped, the remaining
    // one is headed Amount and the balances lose their Dr or Cr, as the side is the same
    // throughout. Rows then have six cells instead of seven. With no vouchers neither side is in
    // use, and both columns stay.
    struct Case {
        const char* id;
        std::string vtype;
        bool running;
        std::string headers;
        Lines rows;
        std::string total;
    } cases[] = {
        {"1 debits only: the credit column goes", "Sales", true,
         "[Date 2l|Particulars 6l|Vch Type 2l|Vch No. 2r|Amount 2r|Running Total 2r]",
         {"0 2-Apr-26|Ram Stores|Sales|1|100.00|100.00"}, "0B |Total|||100.00|"},
        {"2 credits only: the debit column goes, balances bare", "Receipt", true,
         "[Date 2l|Particulars 6l|Vch Type 2l|Vch No. 2r|Amount 2r|Running Total 2r]",
         {"0 3-Apr-26|Ram Stores|Receipt|1|25.00|25.00"}, "0B |Total|||25.00|"},
        {"3 nothing at all: both stay", "Journal", false,
         "[Date 2l|Particulars 6l|Vch Type 2l|Vch No. 2r|Debit Amount 2r|Credit Amount 2r]", {}, "0B |Total||||"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query();
        q.vtype = k.vtype;
        q.running = k.running;
        const RTable t = run_report(b, q);
        EXPECT_EQ(t.title, k.vtype + " Register");
        const std::string text = rtext::section(t.sections[0]);
        EXPECT_EQ(text.substr(0, text.find('\n')), k.headers);
        EXPECT_EQ(plain_rows(t.sections[0]), k.rows);
        EXPECT_EQ(rtext::row(t.sections[0].total), k.total);
    }
}

TEST_F(DayBook, ZeroRunningBalanceIsShownInARegisterOnly) {
    // The optional receipt comes first and is not counted, so the balance on the first row is
    // still zero, which is the case under test.
    Voucher optional = kit::voucher(b, "Receipt", 20260402, {kit::line_of(cash, 3000), kit::line_of(ram, -3000)}, ram);
    optional.optional = true;
    save(optional);
    save(kit::voucher(b, "Receipt", 20260403, {kit::line_of(cash, 10000), kit::line_of(ram, -10000)}, ram));
    RQuery q = query();
    q.running = true;
    const RSection day = run_report(b, q).sections[0];
    // The running total is cell 6 here, after both amount columns. The Day Book leaves a zero
    // balance blank.
    EXPECT_EQ(day.rows[0].cells[6], "");
    EXPECT_EQ(day.rows[1].cells[6], "100.00 Cr");
    q.vtype = "Receipt";
    const RSection reg = run_report(b, q).sections[0];
    EXPECT_EQ(reg.headers[4], "Amount");
    // The register has lost its debit column, so the running total has moved from cell 6 to cell
    // 5. Here zero is written out, and the next balance has no Cr.
    EXPECT_EQ(reg.rows[0].cells[5], "0.00");
    EXPECT_EQ(reg.rows[1].cells[5], "100.00");
}

// With no vouchers the report still has its title, period, headers and a total row with blank
// amounts, not zeros. Running total was not asked for, so its column is missing.
TEST_F(DayBook, EmptyPeriod) {
    EXPECT_EQ(rtext::table(run_report(b, query())),
              "Day Book\n"
              "Test Traders  1-Apr-26 to 30-Apr-26\n"
              "[Date 2l|Particulars 6l|Vch Type 2l|Vch No. 2r|Debit Amount 2r|Credit Amount 2r]\n"
              "total 0B |Total||||\n");
}

// Uses the same books and helpers as DayBook under a suite name of its own, for the reports of
// kind "register" that have one row per month.
class Registers : public DayBook {};

TEST_F(Registers, MonthRows) {
    sale(20260420, 10000);
    sale(20260610, 5000);
    Voucher optional = kit::voucher(b, "Sales", 20260611, {kit::line_of(ram, 700), kit::line_of(sales, -700)}, ram);
    optional.entries[1].inv = {kit::stock(pen, 1, 7, 700)};
    optional.optional = true;
    save(optional);
    sale(20260615, 9900); // after the period

    RQuery q = query("register");
    q.vtype = "Sales";
    // The period starts and ends inside a month, so the first and last keys must be cut to it:
    // April opens from the 15th and June up to the 14th, while May is opened whole.
    q.from = 20260415;
    q.to = 20260614;
    q.running = true;
    const RTable t = run_report(b, q);
    // May has no vouchers but keeps its row, with the balance of 100.00 carried through. June
    // counts one voucher of 50.00: the optional one of the 11th adds neither to the amount nor to
    // the count, although the Day Book it opens would list it.
    EXPECT_EQ(rtext::table(t), "Sales Register\n"
                               "Test Traders  15-Apr-26 to 14-Jun-26\n"
                               "[Month 4l|Amount 2r|Vouchers 1r|Running Total 2r]\n"
                               "row 0 Apr-26|100.00|1|100.00 -> daybook:0:20260415:20260430:Sales\n"
                               "row 0 May-26|||100.00 -> daybook:0:20260501:20260531:Sales\n"
                               "row 0 Jun-26|50.00|1|150.00 -> daybook:0:20260601:20260614:Sales\n"
                               "total 0B Grand Total|150.00|2|\n");

    // Without the running total its column goes from headers, rows and total alike, rather than
    // staying empty.
    q.running = false;
    const RTable plain = run_report(b, q);
    EXPECT_EQ(plain.sections[0].headers, (Lines{"Month", "Amount", "Vouchers"}));
    EXPECT_EQ(rtext::row(plain.sections[0].rows[2]), "0 Jun-26|50.00|1 -> daybook:0:20260601:20260614:Sales");
    EXPECT_EQ(rtext::row(plain.sections[0].total), "0B Grand Total|150.00|2");
}

TEST_F(Registers, BothSidesAndNone) {
    save(kit::voucher(b, "Journal", 20260402, {kit::line_of(rent, 3000), kit::line_of(cash, -3000)}));
    // The same two ledgers on the same sides as the voucher before, but with the credit line
    // first. Neither has a party, and the first line decides the side: 30.00 goes to debit and
    // 10.00 to credit, leaving 20.00 Dr.
    save(kit::voucher(b, "Journal", 20260403, {kit::line_of(cash, -1000), kit::line_of(rent, 1000)}));
    RQuery q = query("register");
    q.running = true;
    q.vtype = "Journal";
    EXPECT_EQ(rtext::section(run_report(b, q).sections[0]),
              "[Month 4l|Debit 2r|Credit 2r|Vouchers 1r|Running Total 2r]\n"
              "row 0 Apr-26|30.00|10.00|2|20.00 Dr -> daybook:0:20260401:20260430:Journal\n"
              "total 0B Grand Total|30.00|10.00|2|\n");
    // A type without vouchers still gets its month row, with a blank count and a key that opens
    // it. Both amount columns stay, and the total row writes its count as 0.
    q.vtype = "Contra";
    q.running = false;
    EXPECT_EQ(rtext::section(run_report(b, q).sections[0]),
              "[Month 4l|Debit 2r|Credit 2r|Vouchers 1r]\n"
              "row 0 Apr-26||| -> daybook:0:20260401:20260430:Contra\n"
              "total 0B Grand Total|||0\n");
}

TEST_F(Registers, ALongTypeNameOpensItsMonth) {
    const std::string name = "Sales through the northern distributors of the western zones"; // 60 characters
    // Guards the test itself: a shortened name would no longer try the long case.
    ASSERT_EQ(name.size(), 60u);
    kit::numbered_type(co, name, "Sales", "", 0);
    Voucher v = kit::voucher(b, name, 20260410, {kit::line_of(ram, 4200), kit::line_of(sales, -4200)}, ram);
    v.entries[1].inv = {kit::stock(pen, 6, 7, 4200)};
    const int64_t id = save(v);
    sale(20260411, 10000); // of the base type: not in this register

    RQuery q = query("register");
    q.vtype = name;
    const RTable t = run_report(b, q);
    ASSERT_EQ(t.sections[0].rows.size(), 1u);
    const std::string key = t.sections[0].rows[0].drill;
    EXPECT_EQ(key, "daybook:0:20260401:20260430:" + name);

    // Follows the key as opening the row would: the current request and the key give the next
    // request, which is then run. A name cut short on the way would find no such type or the wrong
    // vouchers.
    const RQuery month = parse_drill_key(q, key);
    const RTable opened = run_report(b, month);
    // A Day Book limited to one type is titled as that type's register.
    EXPECT_EQ(opened.title, name + " Register");
    ASSERT_EQ(opened.sections[0].rows.size(), 1u);
    EXPECT_EQ(opened.sections[0].rows[0].drill, "voucher:" + std::to_string(id));
}

}

// A search asked for a page keeps that many of the vouchers it finds, first or last, line
// for line as the whole search lists them, with the whole search's total and the count of
// those left out; the text a search box looks for keeps the lines of the whole book that
// hold it in any cell, running total included; a build its progress stops throws and
// reports how far it read.
TEST_F(DayBook, ASearchKeepsOnlyTheLinesItShows) {
    b.today = 20260430;
    int n = 0;
    // 15 sales and 15 payments, with the optional sale and the receipt below, make 32 vouchers. Of
    // these 17 name Ram Stores: the 15 sales, the optional one and the receipt.
    for (int day = 1; day <= 30; day += 2) {
        const int32_t date = 20260400 + day;
        sale(date, 1000 + 10 * ++n);
        rent_paid(date, 300 + n);
    }
    Voucher optional = kit::voucher(b, "Sales", 20260409, {kit::line_of(ram, 900), kit::line_of(sales, -900)}, ram);
    optional.optional = true;
    save(optional);
    save(kit::voucher(b, "Receipt", 20260407, {kit::line_of(cash, 2500), kit::line_of(ram, -2500)}, ram));
    // The filters cover a search with many finds, one that finds payments in the Day Book but
    // nothing in the Sales register, and one with no finds in either, where pages must be empty
    // with nothing left out.
    for (const char* vtype : {"", "Sales"})
        for (bool detailed : {false, true})
            for (const char* filter : {"ram", "PAYMENT", "nothing like it"}) {
                SCOPED_TRACE(std::string(vtype) + (detailed ? " detailed, " : " ") + filter);
                RQuery q = query();
                q.vtype = vtype;
                q.detailed = detailed;
                q.running = true;
                q.narr = true;
                q.filter = filter;
                const RTable whole = run_report(b, q);
                const RSection& w = whole.sections[0];
                const Lines rows = plain_rows(w);
                int64_t found = 0;
                for (const RRow& r : w.rows) found += r.level == 0 ? 1 : 0;
                // Page 17 is exactly the number of vouchers "ram" finds in the Day Book, so
                // nothing is left out there from either end. The Sales register finds 16, one
                // fewer than the page.
                for (int32_t page : {1, 3, 17}) {
                    SCOPED_TRACE(page);
                    q.page = page;
                    const RTable first = run_report(b, q);
                    const RSection& f = first.sections[0];
                    int64_t listed = 0;
                    for (const RRow& r : f.rows) listed += r.level == 0 ? 1 : 0;
                    EXPECT_EQ(listed, std::min<int64_t>(page, found));
                    EXPECT_EQ(first.unlisted, found - listed);
                    EXPECT_EQ(plain_rows(f), Lines(rows.begin(), rows.begin() + std::ptrdiff_t(f.rows.size())));
                    EXPECT_EQ(rtext::row(f.total), rtext::row(w.total));
                    EXPECT_EQ(f.headers, w.headers);
                    q.page = -page;
                    const RTable last = run_report(b, q);
                    const RSection& e = last.sections[0];
                    EXPECT_EQ(last.unlisted, found > page ? -1 : 0);
                    EXPECT_EQ(plain_rows(e), Lines(rows.end() - std::ptrdiff_t(e.rows.size()), rows.end()));
                    EXPECT_EQ(rtext::row(e.total), rtext::row(w.total));
                }
            }

    // Unlike filter, holds picks single lines and not vouchers: a detail line can be kept while
    // its voucher's row is dropped. The texts are in lower case because the expected lines are
    // found by lowering each cell. "pen" comes from item lines, and "dr" can match in the running
    // total.
    for (const char* vtype : {"", "Sales"})
        for (bool detailed : {false, true})
            for (const char* text : {"ram", "pen", "dr", "apr-26", "1,0"}) {
                SCOPED_TRACE(std::string(vtype) + (detailed ? " detailed, " : " ") + text);
                RQuery q = query();
                q.vtype = vtype;
                q.detailed = detailed;
                q.running = true;
                const RTable whole = run_report(b, q);
                q.holds = text;
                const RTable kept = run_report(b, q);
                Lines expected;
                for (const RRow& r : whole.sections[0].rows)
                    if (std::any_of(r.cells.begin(), r.cells.end(),
                                    [&](const std::string& c) { return lower(c).find(text) != std::string::npos; }))
                        expected.push_back(rtext::row(r).substr(0, rtext::row(r).find(" -> ")));
                EXPECT_EQ(plain_rows(kept.sections[0]), expected);
                // Total and headers stay those of the whole book, and the running balances in the
                // kept lines are the whole book's too, as the row comparison shows.
                EXPECT_EQ(rtext::row(kept.sections[0].total), rtext::row(whole.sections[0].total));
                EXPECT_EQ(kept.sections[0].headers, whole.sections[0].headers);
            }

    RQuery q = query();
    q.filter = "ram";
    // Starts at -1, a count that cannot occur, so a build that never called its progress would
    // fail the last check.
    int64_t read = -1;
    // Returning false asks the build to stop. The second argument is not needed here and is left
    // unnamed.
    const BuildProgress stop{[&](int64_t done, int64_t) {
        read = done;
        return false;
    }};
    EXPECT_THROW(run_report(b, q, stop), BuildStopped);
    // All 32 vouchers are counted as read, not just the 17 that the filter lets through.
    EXPECT_EQ(read, co.scalar("SELECT COUNT(*) FROM vouchers"));
}
