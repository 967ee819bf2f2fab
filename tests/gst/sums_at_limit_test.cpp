// Sums over the largest amounts the books take: Journals and GST invoices at the amount
// limit, added up by SQL, the kept month totals, the Trial Balance and GSTR-1, stay
// exact integers (these tests run under UBSan, which stops at a signed overflow).
#include "core/voucher_io.h"
#include "gst/gstr1.h"
#include "reports/run.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/vouchers.h"
#include "util/money.h"

#include <gtest/gtest.h>

namespace {

TEST(SumsAtTheLimit, EveryTotalStaysExact)
{
    kit::GstCompany g;
    Books& b = g.books();
    const int64_t rent = g.ledger("Rent", "Indirect Expenses");
    const int64_t cash = b.ledger_by_name("Cash")->id;
    constexpr int journals = 8, invoices = 4;
    for (int i = 0; i < journals; ++i) {
        Voucher v = kit::voucher(b, "Journal", 20260405, {kit::line_of(rent, amount_limit), kit::line_of(cash, -amount_limit)});
        save_voucher(b, v);
    }
    // 18% tax on top keeps each invoice's total within the limit.
    constexpr int64_t taxable = 847457627118000;
    for (int i = 0; i < invoices; ++i) g.post({.party = g.jaipur, .items = {{g.fan, taxable}}});

    const int64_t party_total = g.scalar("SELECT SUM(amount) FROM entries WHERE ledger=" + std::to_string(g.jaipur));
    ASSERT_GT(party_total, invoices * taxable);
    ASSERT_LE(party_total, invoices * amount_limit);
    const int64_t debits = journals * amount_limit + party_total;

    const RTable tb = [&] {
        RQuery q;
        q.kind = "tb";
        q.from = 20260401;
        q.to = 20260430;
        return run_report(b, q);
    }();
    ASSERT_FALSE(tb.sections.empty());
    const RSection& sums = tb.sections.front();
    ASSERT_TRUE(sums.has_total);
    ASSERT_GE(sums.total.cells.size(), 3u);
    const Gstr1Data d = gstr1_compute(b, 20260401, 20260430);
    double b2b_taxable = 0;
    for (const Gstr1Invoice& inv : d.b2b)
        for (const Gstr1Item& it : inv.items) b2b_taxable += it.taxable;

    struct Row {
        const char* id;
        std::string actual;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"1 entries add up to nothing", std::to_string(g.scalar("SELECT SUM(amount) FROM entries")), "0"},
        {"2 the debits", std::to_string(g.scalar("SELECT SUM(max(amount,0)) FROM entries")), std::to_string(debits)},
        {"3 month totals stay integers",
         std::to_string(g.scalar("SELECT COUNT(*) FROM month_totals WHERE typeof(debit)<>'integer' OR "
                                 "typeof(credit)<>'integer'")),
         "0"},
        {"4 month debits", std::to_string(g.scalar("SELECT SUM(debit) FROM month_totals WHERE month=202604")),
         std::to_string(debits)},
        // By groups: Current Assets net the party's debit against the cash paid for rent.
        {"5 trial balance debit", sums.total.cells[1], fmt_amount(journals * amount_limit)},
        {"6 trial balance credit", sums.total.cells[2], fmt_amount(journals * amount_limit)},
        {"7 GSTR-1 B2B taxable", fmt_amount(to_paise(b2b_taxable)), fmt_amount(invoices * taxable)},
        {"8 GSTR-1 HSN taxable", fmt_amount(to_paise(gstr1_hsn_total(d.hsn_b2b).taxable)),
         fmt_amount(invoices * taxable)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(r.actual, r.expected);
    }
}

}
