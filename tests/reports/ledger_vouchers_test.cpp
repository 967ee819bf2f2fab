// Ledger Vouchers: the opposite ledger as particulars, the opening, total and closing
// from the ledger's totals whatever the filter hides, the running balance, the detail
// lines, and the vouchers that never count (optional, cancelled, future post-dated).
#include "core/voucher_io.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "tests/reports/rtable_text.h"
#include "util/money.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// A detail line of level 1 with its style letters and its text in the second column.
std::string detail(const std::string& style, const std::string& text) { return "1" + style + " |" + text + "||||"; }

// Each test gets a fixture object of its own from gtest, so voucher ids, numbers and balances
// don't carry over from one test to the next. Amounts are in paise, a debit positive and a credit
// negative: a Cash line of -25000 shows as 250.00 in the Credit column of the Cash account.
class LedgerVouchers : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in the order they are declared, and the
    // books, the ledgers and the item below are all taken from this company.
    kit::Company co;
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t a = co.ledger("A", "Sundry Creditors");
    int64_t bee = co.ledger("B", "Sundry Creditors");
    int64_t c = co.ledger("C", "Sundry Creditors");
    int64_t bank = co.ledger("Bank", "Bank Accounts");
    int64_t pen = co.item("Pen", "Nos");

    // Takes the voucher by value, so the id is read back from this copy and the caller's voucher
    // isn't changed. Tests that expect a drill target keep the returned id.
    int64_t save(Voucher v) {
        save_voucher(b, v);
        return v.id;
    }
    // Debits A and credits Cash by the same amount, so in the Cash account a payment is a credit
    // with A as its particulars.
    int64_t payment(int32_t date, int64_t amount, const std::string& narration = "") {
        Voucher v = kit::voucher(b, "Payment", date, {kit::line_of(a, amount), kit::line_of(cash, -amount)});
        v.narration = narration;
        return save(v);
    }

    // Cash opens at 1,000.00 Dr; a receipt of 50.00 on 1-Apr comes before the period.
    void SetUp() override {
        // 1,000.00 Dr here and the receipt of 50.00 below give the 1,050.00 Dr that query() opens
        // with; the balances expected in the tests start from that figure.
        co.exec("UPDATE ledgers SET opening=100000 WHERE id=" + std::to_string(cash));
        save(kit::voucher(b, "Receipt", 20260401, {kit::line_of(cash, 5000), kit::line_of(c, -5000)}));
    }

    // The Cash account from 2-Apr, one day after the receipt of SetUp, so that receipt is part of
    // the opening and isn't listed as a row. Tests change single fields of the returned query.
    RQuery query() {
        RQuery q;
        q.kind = "ledger";
        q.id = cash;
        q.from = 20260402;
        q.to = 20260430;
        return q;
    }
};

// Checks which opposite ledger names a row. The name comes from the lines on the other side of the
// voucher, the largest first, and "(+n)" counts the further ones.
TEST_F(LedgerVouchers, Particulars) {
    // Cash is debited 600.00 against credits of 300.00, 200.00 and 100.00. A has the largest, and
    // the two others make it "A (+2)".
    const int64_t journal = save(kit::voucher(b, "Journal", 20260402,
                                              {kit::line_of(cash, 60000), kit::line_of(a, -30000),
                                               kit::line_of(bee, -20000), kit::line_of(c, -10000)}));
    const int64_t pay = payment(20260403, 25000);
    const int64_t contra = save(kit::voucher(b, "Contra", 20260404, {kit::line_of(bank, 10000), kit::line_of(cash, -10000)}));
    // Cash on both sides: the debit line finds nothing opposite, the credit line the larger debit.
    const int64_t both = save(kit::voucher(b, "Journal", 20260405,
                                           {kit::line_of(cash, 10000), kit::line_of(a, 5000), kit::line_of(bee, 5000),
                                            kit::line_of(cash, -20000)}));
    // Ties go to the first line.
    const int64_t tie = save(kit::voucher(b, "Journal", 20260406,
                                          {kit::line_of(bee, -5000), kit::line_of(a, -5000), kit::line_of(cash, 10000)}));

    // The 5-Apr journal has two Cash lines and so gives two rows with the same voucher number. For
    // its debit of 100.00 the one credit line is Cash itself, hence "(as per details)"; for its
    // credit of 200.00 the debits of A and B, 50.00 each, give "A (+1)".
    const RTable t = run_report(b, query());
    ASSERT_EQ(t.sections.size(), 1u);
    // The ids are known once the vouchers are saved, so they are put into the expected drill
    // targets as text.
    const std::string v = std::to_string(journal), p = std::to_string(pay), k = std::to_string(contra),
                      x = std::to_string(both), y = std::to_string(tie);
    // Debits are 600.00 + 100.00 + 100.00 = 800.00 and credits 250.00 + 100.00 + 200.00 = 550.00,
    // so the closing is 1,050.00 + 800.00 - 550.00 = 1,300.00 Dr. Voucher numbers run separately
    // for each type: the journals take 1, 2 and 3 while the payment and the contra each have 1.
    EXPECT_EQ(rtext::table(t), "Ledger Vouchers\n"
                               "Ledger: Cash   2-Apr-26 to 30-Apr-26\n"
                               "[Date 2l|Particulars 6l|Vch Type 2l|Vch No. 2r|Debit 2r|Credit 2r]\n"
                               "lead 0B |Opening Balance|||1,050.00|\n"
                               "row 0 2-Apr-26|A (+2)|Journal|1|600.00| -> voucher:" + v + "\n"
                               "row 0 3-Apr-26|A|Payment|1||250.00 -> voucher:" + p + "\n"
                               "row 0 4-Apr-26|Bank|Contra|1||100.00 -> voucher:" + k + "\n"
                               "row 0 5-Apr-26|(as per details)|Journal|2|100.00| -> voucher:" + x + "\n"
                               "row 0 5-Apr-26|A (+1)|Journal|2||200.00 -> voucher:" + x + "\n"
                               "row 0 6-Apr-26|B (+1)|Journal|3|100.00| -> voucher:" + y + "\n"
                               "total 0B |Current Total|||800.00|550.00\n"
                               "closing 0B |Closing Balance|||1,300.00|\n");
}

TEST_F(LedgerVouchers, VouchersThatNeverCount) {
    // The working date lies inside the period of the query, so one post-dated voucher can fall
    // before it and another after it while both are within the dates asked for.
    b.today = 20260415;
    payment(20260403, 1000, "kept");
    Voucher optional = kit::voucher(b, "Payment", 20260404, {kit::line_of(a, 2000), kit::line_of(cash, -2000)});
    optional.optional = true;
    save(optional);
    const int64_t cancelled = payment(20260405, 3000);
    // The statement sets the flag alone, after an ordinary save, so it is the flag that has to
    // keep these 30.00 out of the rows and the totals.
    co.exec("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(cancelled));
    Voucher due = kit::voucher(b, "Payment", 20260410, {kit::line_of(a, 4000), kit::line_of(cash, -4000)});
    due.postdated = true; // dated before the working date: it counts
    save(due);
    // 20-Apr is within the period but after the working date of 15-Apr, so the voucher is left out
    // of the rows, the total and the closing.
    Voucher future = kit::voucher(b, "Payment", 20260420, {kit::line_of(a, 5000), kit::line_of(cash, -5000)});
    future.postdated = true;
    save(future);

    const RTable t = run_report(b, query());
    Lines shown;
    // Cell 0 is the date and cell 5 the credit. Of the five payments the ones of 10.00 and 40.00
    // remain, which makes the total 50.00 and the closing 1,050.00 - 50.00 = 1,000.00 Dr.
    for (const RRow& r : t.sections[0].rows) shown.push_back(r.cells[0] + " " + r.cells[5]);
    EXPECT_EQ(shown, (Lines{"3-Apr-26 10.00", "10-Apr-26 40.00"}));
    EXPECT_EQ(rtext::row(t.sections[0].total), "0B |Current Total||||50.00");
    EXPECT_EQ(rtext::row(t.sections[0].closing[0]), "0B |Closing Balance|||1,000.00|");
}

// A filter picks the rows to show but doesn't touch the sums. From 1,050.00 the balance goes to
// 950.00, 750.00 and 450.00, and a row keeps its figure even when the rows before it are hidden.
TEST_F(LedgerVouchers, FilterAndRunningBalance) {
    payment(20260403, 10000);
    save(kit::voucher(b, "Contra", 20260404, {kit::line_of(bank, 20000), kit::line_of(cash, -20000)}));
    payment(20260405, 30000);

    // The expected rows are written without their drill targets, which the loop cuts off. With
    // running set, the rows, the total and the closing have one cell more.
    struct Case {
        const char* id;
        std::string filter;
        bool running;
        Lines rows;
        std::string total;
        std::string closing;
    } cases[] = {
        {"1 no filter, running",
         "",
         true,
         {"0 3-Apr-26|A|Payment|1||100.00|950.00 Dr", "0 4-Apr-26|Bank|Contra|1||200.00|750.00 Dr",
          "0 5-Apr-26|A|Payment|2||300.00|450.00 Dr"},
         "0B |Current Total||||600.00|",
         "0B |Closing Balance|||450.00||450.00 Dr"},
        {"2 hidden lines still move the balance", "bANk", true, {"0 4-Apr-26|Bank|Contra|1||200.00|750.00 Dr"},
         "0B |Current Total||||600.00|", "0B |Closing Balance|||450.00||450.00 Dr"},
        {"3 nothing matches: still closes at opening + debits - credits", "zzz", false, {},
         "0B |Current Total||||600.00", "0B |Closing Balance|||450.00|"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query();
        q.filter = k.filter;
        q.running = k.running;
        const RTable t = run_report(b, q);
        const RSection& s = t.sections[0];
        Lines rows;
        for (const RRow& r : s.rows) {
            std::string line = rtext::row(r);
            // Drops the drill target, whose voucher id the table of cases can't know. A row
            // without one would stay as it is, since find then gives npos and substr keeps the
            // whole text.
            rows.push_back(line.substr(0, line.find(" -> ")));
        }
        EXPECT_EQ(rows, k.rows);
        EXPECT_EQ(rtext::row(s.total), k.total);
        EXPECT_EQ(rtext::row(s.closing[0]), k.closing);
        // The running balance is a seventh column after Credit; without it the six usual headers
        // remain.
        EXPECT_EQ(s.headers.size(), k.running ? 7u : 6u);
    }
}

// A page lists the postings of the first vouchers as the whole account does, never half
// of a voucher, and keeps the whole account's opening, total and closing; a ledger with
// few postings for the page asked is listed whole.
TEST_F(LedgerVouchers, APageIsTheStartOfTheWholeWithItsTotals) {
    payment(20260403, 10000, "first");
    // Cash twice in one voucher: a page never splits it.
    save(kit::voucher(b, "Contra", 20260404,
                      {kit::line_of(bank, 20000), kit::line_of(cash, -15000), kit::line_of(cash, -5000)}));
    payment(20260405, 30000);
    save(kit::voucher(b, "Receipt", 20260405, {kit::line_of(cash, 7000), kit::line_of(c, -7000)}));
    payment(20260430, 400, "last");
    // Cash lines inside the period: one in the first payment, two in the contra and one in each of
    // the three later vouchers. The receipt of SetUp is dated before the period and isn't counted.
    const int64_t postings = 6;

    // The detailed form puts level 1 lines between the postings. Running both forms shows that a
    // page is measured in postings and not in printed rows.
    for (bool detailed : {false, true})
        for (int32_t page : {1, 2, 3, 4, 5, 6, 7}) {
            SCOPED_TRACE(std::string(detailed ? "detailed, page " : "page ") + std::to_string(page));
            RQuery q = query();
            q.running = true;
            q.narr = true;
            q.detailed = detailed;
            // Run before q.page is set, so this is the unpaged account that the page is compared
            // with; the two queries differ in nothing else.
            const RTable whole = run_report(b, q);
            q.page = page;
            const RTable part = run_report(b, q);
            const RSection& w = whole.sections[0];
            const RSection& p = part.sections[0];
            auto text = [](const std::vector<RRow>& rows) {
                Lines out;
                for (const RRow& r : rows) out.push_back(rtext::row(r));
                return out;
            };
            int64_t listed = 0;
            // Postings are the rows of level 0. Detail and narration lines are of level 1 and must
            // not be counted, or listed and unlisted would not add up to six.
            for (const RRow& r : p.rows) listed += r.level == 0 ? 1 : 0;
            EXPECT_GE(listed, 1);
            EXPECT_EQ(part.unlisted, postings - listed);
            const Lines all = text(w.rows);
            // Has to stop the test on failure: the next check builds an iterator p.rows.size()
            // places into the whole list, which must not pass its end.
            ASSERT_LE(p.rows.size(), all.size());
            EXPECT_EQ(text(p.rows), Lines(all.begin(), all.begin() + std::ptrdiff_t(p.rows.size())));
            if (page == 1) {
                // Page 1 holds the first payment and leaves out five postings. The voucher after
                // it has two Cash lines, so it can be listed with both of them or not at all.
                EXPECT_EQ(listed, 1) << "the second posting's voucher has a third";
            }
            // Six postings: a ledger with no more than four pages of them is read whole.
            EXPECT_EQ(part.unlisted > 0, page == 1);
            EXPECT_EQ(text(p.lead), text(w.lead));
            EXPECT_EQ(rtext::row(p.total), rtext::row(w.total));
            EXPECT_EQ(text(p.closing), text(w.closing));
        }
}

// Pages of an account over months, cut inside a day: each page is the start of the whole
// account, never half of a voucher, and every page carries the opening, the period's totals
// and the closing of a plain sum over the posted entries, and counts what it leaves out.
// Cash is on most vouchers and Bank on few, so both ways of finding a page are taken.
TEST_F(LedgerVouchers, PagesAcrossMonthsCarryTheTotalsOfAPlainSum) {
    // Working date inside the fifth of the six months, so the post-dated payments made below count
    // up to 4-Aug and those of 25-Aug and 16-Sep don't.
    b.today = 20260820;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    int n = 0;
    // Ten days a month, the 1st to the 28th in steps of three, which exist in every month; n runs
    // from 1 to 60 and dates are built as 20260000 + 4 x 100 + 1 = 20260401.
    for (int32_t month = 4; month <= 9; ++month)
        for (int day = 1; day <= 28; day += 3) {
            const int32_t date = 20260000 + month * 100 + day;
            ++n;
            // Adding n gives each of these payments an amount of its own, so a row that is
            // missing, doubled or out of place shows up in the text compared.
            payment(date, 1000 + n);
            // Three vouchers a day: pages end inside a day.
            save(kit::voucher(b, "Receipt", date, {kit::line_of(cash, 500 + n), kit::line_of(c, -(500 + n))}));
            // Touches neither Cash nor Bank. Its postings must not turn up in either account, nor
            // in the counts.
            save(kit::voucher(b, "Journal", date, {kit::line_of(bee, 70 + n), kit::line_of(sales, -(70 + n))}));
            if (n % 5 == 0) {
                // Bank twice in one voucher, once against Cash.
                save(kit::voucher(b, "Contra", date, {kit::line_of(bank, 300), kit::line_of(bank, 200),
                                                      kit::line_of(cash, -500)}));
            }
            if (n % 7 == 0) {
                Voucher v = kit::voucher(b, "Payment", date, {kit::line_of(bank, -900), kit::line_of(a, 900)});
                v.postdated = true; // counts until today only
                save(v);
            }
            // Optional vouchers stand among the counted ones of the same day and must change
            // neither the rows nor the sums of Cash.
            if (n % 11 == 0) {
                Voucher v = kit::voucher(b, "Payment", date, {kit::line_of(cash, -800), kit::line_of(a, 800)});
                v.optional = true;
                save(v);
            }
        }
    // The sum from scratch over the posted entries of the ledger.
    struct Sum {
        // Credit is kept as a positive figure, so the closing is opening + debit - credit. Lines
        // counts entries and not vouchers: a contra with Bank on two lines adds two.
        int64_t opening = 0, debit = 0, credit = 0, lines = 0;
    };
    // Works out the expected figures by SQL straight from the entries, apart from the report under
    // test. A change in which vouchers count has to be made in this condition too, or the two
    // sides will disagree.
    auto plain_sum = [&](int64_t ledger, int32_t from, int32_t to) {
        const std::string posted = " FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=" +
                                   std::to_string(ledger) +
                                   " AND v.posting=1 AND v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=" +
                                   std::to_string(b.today) + ")";
        const std::string in = " AND v.date BETWEEN " + std::to_string(from) + " AND " + std::to_string(to);
        Sum s;
        // The opening is the ledger's own opening plus what was posted before the first day. SUM
        // over no rows gives NULL, which COALESCE turns into 0.
        s.opening = b.ledger_by_id(ledger)->opening +
                    co.scalar("SELECT COALESCE(SUM(e.amount),0)" + posted + " AND v.date<" + std::to_string(from));
        s.debit = co.scalar("SELECT COALESCE(SUM(e.amount),0)" + posted + in + " AND e.amount>0");
        // Credit entries are negative, so their sum is negated to match the positive figure in the
        // Credit column.
        s.credit = -co.scalar("SELECT COALESCE(SUM(e.amount),0)" + posted + in + " AND e.amount<0");
        s.lines = co.scalar("SELECT COUNT(*)" + posted + in);
        return s;
    };
    auto text = [](const std::vector<RRow>& rows) {
        Lines out;
        for (const RRow& r : rows) out.push_back(rtext::row(r));
        return out;
    };
    // A total of zero is shown as an empty cell, not as 0.00.
    auto amount = [](int64_t paise) { return paise == 0 ? std::string() : fmt_amount(paise, true); };
    // The whole span, a span that starts and ends inside a month, and a single month. The later
    // starts leave postings before the period, which must go into the opening.
    const std::pair<int32_t, int32_t> periods[] = {{20260401, 20260930}, {20260415, 20260912}, {20260601, 20260630}};
    for (int64_t ledger : {cash, bank})
        for (const auto& [from, to] : periods) {
            const Sum want = plain_sum(ledger, from, to);
            RQuery q = query();
            q.id = ledger;
            q.from = from;
            q.to = to;
            q.running = true;
            const RTable whole = run_report(b, q);
            const RSection& w = whole.sections[0];
            // The query isn't detailed, so a row is a posting and the row count must equal the
            // count of entries. The page checks below rely on that.
            ASSERT_EQ(int64_t(w.rows.size()), want.lines);
            int paged = 0;
            // Goes one page beyond the number of postings, so asking for more than there is gets
            // tested too.
            for (int32_t page = 1; page <= int32_t(want.lines) + 1; ++page) {
                SCOPED_TRACE("ledger " + std::to_string(ledger) + " " + std::to_string(from) + " page " +
                             std::to_string(page));
                q.page = page;
                const RTable part = run_report(b, q);
                const RSection& p = part.sections[0];
                EXPECT_EQ(int64_t(p.rows.size()) + part.unlisted, want.lines);
                ASSERT_LE(p.rows.size(), w.rows.size());
                ASSERT_FALSE(p.rows.empty());
                const Lines all = text(w.rows);
                EXPECT_EQ(text(p.rows), Lines(all.begin(), all.begin() + std::ptrdiff_t(p.rows.size())));
                // These checks are for a page that was cut: no more rows than asked for, the next
                // row belonging to another voucher, and an account longer than four pages. With 30
                // postings page 7 may be cut, as 28 < 30, but page 8 may not.
                if (p.rows.size() < w.rows.size()) {
                    ++paged;
                    EXPECT_LE(int64_t(p.rows.size()), page);
                    EXPECT_NE(w.rows[p.rows.size()].drill, p.rows.back().drill) << "a voucher cut in two";
                    EXPECT_GT(int64_t(want.lines), 4 * int64_t(page)) << "a short account is read whole";
                }
                ASSERT_EQ(p.lead.size(), 1u);
                // The opening stands on one side only: a debit fills cell 4, a credit cell 5, and
                // zero leaves both blank.
                EXPECT_EQ(p.lead[0].cells[4], want.opening > 0 ? fmt_amount(want.opening, true) : "");
                EXPECT_EQ(p.lead[0].cells[5], want.opening < 0 ? fmt_amount(-want.opening, true) : "");
                EXPECT_EQ(p.total.cells[4], amount(want.debit));
                EXPECT_EQ(p.total.cells[5], amount(want.credit));
                const int64_t closing = want.opening + want.debit - want.credit;
                // Cell 6 is the running balance column, where the closing is written with its Dr
                // or Cr.
                EXPECT_EQ(p.closing[0].cells[6], fmt_dr_cr(closing));
                EXPECT_EQ(text(p.lead), text(w.lead));
                EXPECT_EQ(rtext::row(p.total), rtext::row(w.total));
                EXPECT_EQ(text(p.closing), text(w.closing));
            }
            // From nine postings on, both page 1 and page 2 are short, since 4 x 2 = 8 is less
            // than 9. Without this check the loop could pass with no page ever cut. Bank in June
            // has six postings and is exempt.
            if (want.lines > 8) {
                EXPECT_GE(paged, 2);
            }
        }
}

// Shows which options bring out the lines under a posting, and in what order: other ledgers, then
// inventory, then the narration.
TEST_F(LedgerVouchers, DetailLines) {
    co.exec("UPDATE items SET hsn='9608', gst_rate=12 WHERE id=" + std::to_string(pen));
    const int64_t sales = b.ledger_by_name("Sales")->id;
    Voucher sale = kit::voucher(b, "Sales", 20260403, {kit::line_of(cash, 11200), kit::line_of(sales, -10000),
                                                       kit::line_of(c, -1200)});
    // The two stock lines, 10 x 5.00 and 2.5 x 20.00, come to 50.00 each and together make up the
    // 100.00 credited to Sales.
    sale.entries[1].inv = {kit::stock(pen, 10, 5, 5000), kit::stock(pen, 2.5, 20, 5000)};
    sale.narration = "Counter sale";
    save(sale);

    // As the cases show, det 0 gives ledgers and inventory, 1 ledgers alone and 2 inventory alone
    // in the detailed form. The flag invdet brings the inventory lines into the condensed form.
    struct Case {
        const char* id;
        bool detailed;
        int det;
        bool invdet;
        bool narr;
        bool hsn;
        Lines details;
    } cases[] = {
        {"1 condensed", false, 0, false, false, false, {}},
        {"2 detailed: ledgers and inventory",
         true,
         0,
         false,
         false,
         false,
         {detail("", "    Sales  100.00 Cr"), detail("", "    C  12.00 Cr"), detail("I", "    Pen   10 Nos @ 5.00  = 50.00"),
          detail("I", "    Pen   2.5 Nos @ 20.00  = 50.00")}},
        {"3 ledgers only", true, 1, false, false, false, {detail("", "    Sales  100.00 Cr"), detail("", "    C  12.00 Cr")}},
        {"4 inventory only, with HSN and narration",
         true,
         2,
         false,
         true,
         true,
         {detail("I", "    Pen   10 Nos @ 5.00  = 50.00   HSN 9608 @ 12%"),
          detail("I", "    Pen   2.5 Nos @ 20.00  = 50.00   HSN 9608 @ 12%"), detail("I", "    Counter sale")}},
        {"5 inventory in the condensed form",
         false,
         0,
         true,
         false,
         false,
         {detail("I", "    Pen   10 Nos @ 5.00  = 50.00"), detail("I", "    Pen   2.5 Nos @ 20.00  = 50.00")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query();
        q.detailed = k.detailed;
        q.det = k.det;
        q.invdet = k.invdet;
        q.narr = k.narr;
        q.det_hsn = k.hsn;
        const RTable t = run_report(b, q);
        const Lines rows = rtext::rows(t.sections[0]);
        ASSERT_GE(rows.size(), 1u);
        // The posting itself is the same whatever the options: Sales has the larger credit, 100.00
        // against 12.00 for C, hence "Sales (+1)". What follows it must be exactly the expected
        // detail lines.
        EXPECT_EQ(rows[0].substr(0, rows[0].find(" -> ")), "0 3-Apr-26|Sales (+1)|Sales|1|112.00|");
        EXPECT_EQ(Lines(rows.begin() + 1, rows.end()), k.details);
    }
}

// An id without a ledger gives the full frame with an empty name and blank amounts, and run_report
// returns normally.
TEST_F(LedgerVouchers, NoSuchLedger) {
    RQuery q = query();
    q.id = 987654;
    EXPECT_EQ(rtext::table(run_report(b, q)), "Ledger Vouchers\n"
                                               "Ledger:    2-Apr-26 to 30-Apr-26\n"
                                               "[Date 2l|Particulars 6l|Vch Type 2l|Vch No. 2r|Debit 2r|Credit 2r]\n"
                                               "lead 0B |Opening Balance||||\n"
                                               "total 0B |Current Total||||\n"
                                               "closing 0B |Closing Balance||||\n");
}

}
