// The ledger account print.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/voucher_io.h"
#include "print/ledger_print.h"
#include "print/pdf_file.h"
#include "tests/print/print_kit.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "tests/print/recording_page.h"

namespace {

using printkit::RecordingPage;

// The texts standing on the same baseline as the text `t` of the last page.
std::vector<std::string> line_of_text(const RecordingPage& p, const std::string& t)
{
    // Only the last page is looked at, so the recording must hold at least one page; the test
    // asserts the page count before it calls this.
    const auto& texts = p.pages.back().texts;
    std::vector<std::string> out;
    for (const auto& a : texts)
        if (a.text == t) {
            // Baselines are compared for exact equality, and the texts come back in the order they
            // were drawn, which the expected lists below rely on.
            for (const auto& b : texts)
                if (b.y == a.y)
                    out.push_back(b.text);
            // The first match decides; a second `t` lower down would otherwise add its own line to
            // the result.
            break;
        }
    return out;
}

TEST(LedgerPrint, OpeningDebitsClosingAndGrandTotals)
{
    kit::Company co;
    Books& b = co.books();
    // Amounts are in paise: 500000 is an opening balance of 5,000.00, a debit, as the "To" line
    // expected below shows.
    int64_t ram = co.ledger("Ram Stores", "Sundry Debtors", 500000);
    int64_t sales = co.ledger("Counter Sales", "Sales Accounts");
    // Three balanced vouchers of 1,000.00 on 5, 6 and 7 April, inside the printed range, take the
    // balance from 5,000.00 to 8,000.00.
    for (int i = 0; i < 3; ++i) {
        Voucher v = kit::voucher(b, "Journal", 20260405 + i, {kit::line_of(ram, 100000), kit::line_of(sales, -100000)});
        save_voucher(b, v);
    }
    RecordingPage p;
    ledger_layout(p, b, ram, 20260401, 20260415);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(line_of_text(p, "Opening Balance"), (std::vector<std::string>{"To", "Opening Balance", "5,000.00"}));
    EXPECT_EQ(p.count("Counter Sales"), 3u);
    EXPECT_EQ(line_of_text(p, "Closing Balance"), (std::vector<std::string>{"By", "Closing Balance", "8,000.00"}));
    EXPECT_EQ(p.count("8,000.00"), 4u) << "the debit total, the closing balance and two grand totals";
    EXPECT_NE(p.find(0, "Ledger Account"), nullptr);
    EXPECT_NE(p.find(0, "Page 1"), nullptr);

    // A selection without the ledger's vouchers keeps only the opening and totals.
    std::set<int64_t> none{999};
    RecordingPage q;
    ledger_layout(q, b, ram, 20260401, 20260415, &none);
    EXPECT_EQ(q.count("Counter Sales"), 0u);
    // Without vouchers the opening balance is also the debit total, the closing balance and both
    // grand totals, so 5,000.00 stands five times where 8,000.00 stood four.
    EXPECT_EQ(q.count("5,000.00"), 5u);
    // No such ledger: nothing at all.
    RecordingPage r;
    ledger_layout(r, b, 424242, 20260401, 20260415);
    EXPECT_EQ(r.begun, 0);
}

TEST(LedgerPrint, ManyRowsBreakPagesWithSerialsContinuing)
{
    kit::Company co;
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = co.ledger("Counter Sales", "Sales Accounts");
    int64_t tax = co.ledger("Output Tax", "Duties & Taxes");
    // Each voucher sets two ledgers against Cash (100.00 + 18.00 = 118.00), so its row cannot name
    // a single one and reads "(as per details)". All 80 share one date, so the pages must break
    // inside a day.
    for (int i = 0; i < 80; ++i) {
        Voucher v = kit::voucher(b, "Journal", 20260410,
                                 {kit::line_of(cash, 11800), kit::line_of(sales, -10000), kit::line_of(tax, -1800)});
        save_voucher(b, v);
    }
    RecordingPage p;
    ledger_layout(p, b, cash, 20260401, 20260415);
    ASSERT_GE(p.pages.size(), 3u);
    EXPECT_EQ(p.begun, int(p.pages.size()));
    EXPECT_EQ(p.count("(as per details)"), 80u);
    EXPECT_GE(p.count("80"), 1u) << "serial numbers run on over the pages";
    // Serials stop at the number of vouchers: the detail lines under a row take none of their own.
    EXPECT_EQ(p.count("81"), 0u);
    EXPECT_NE(p.find(1, "Page 2"), nullptr);
    // The column headings come again on page 2, unlike the account heading counted next.
    EXPECT_NE(p.find(1, "Sr"), nullptr);
    EXPECT_EQ(p.count("Ledger Account"), 1u) << "the heading only on the first page";
    // y grows down the sheet, so this keeps the lowest 50 points free of text.
    for (const auto& page : p.pages)
        for (const auto& t : page.texts)
            EXPECT_LE(t.y, p.height - 50) << t.text;
    // With the variable set, the first two pages are also left as pictures in that folder; nothing
    // is checked here.
    if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS")) {
        kit::TempDir dir;
        std::string path = printkit::save(dir, "ledger.pdf",
                                          make_pdf([&](Page& pg) { ledger_layout(pg, b, cash, 20260401, 20260415); }));
        printkit::run({"pdftoppm", "-r", "60", "-f", "1", "-l", "2", "-png", path, std::string(keep) + "/ledger"});
    }
}

}

namespace {

// Every word of every page of a PDF, as pdftotext -bbox reads them.
std::vector<std::string> all_words(const std::string& pdf)
{
    kit::TempDir dir;
    std::vector<std::string> out;
    // Page bounds are dropped, so the counts made from this list are for the whole document.
    for (const auto& page : printkit::pdf_words(dir, pdf))
        for (const auto& w : page)
            out.push_back(w.text);
    return out;
}

TEST(LedgerPrint, AmountColumnsHoldTheLargestAmountOnA4AndA5)
{
    kit::Company co;
    Books& b = co.books();
    int64_t ram = co.ledger("Ram Stores", "Sundry Debtors");
    int64_t sales = co.ledger("Counter Sales", "Sales Accounts");
    // In rupees 12,91,500.00 and 1,500.00 debit, then 99,99,99,999.99 credit. The debits add up to
    // 12,93,000.00, and 99,99,99,999.99 less that leaves the closing 99,87,06,999.99.
    const std::pair<int64_t, int32_t> entries[] = {{129150000, 20260405}, {150000, 20260406}, {-99999999999, 20260407}};
    for (const auto& [amount, date] : entries) {
        Voucher v = kit::voucher(b, "Journal", date, {kit::line_of(ram, amount), kit::line_of(sales, -amount)});
        save_voucher(b, v);
    }
    printkit::RecordingLp lp;
    for (const char* paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        // The layout reads its sheet from this setting, and the same name goes to the print job,
        // so the two must agree.
        b.meta_set("prt.paper", paper);
        std::string pdf = lp.print([&](Page& p) { ledger_layout(p, b, ram, 20260401, 20260415); }, paper);
        ASSERT_FALSE(pdf.empty());
        if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS"))
            kit::write_file(std::string(keep) + "/ledger-" + paper + ".pdf", pdf);
        std::vector<std::string> words = all_words(pdf);
        // Whole words are compared: a search inside the text would also find "1,500.00" at the end
        // of "12,91,500.00".
        auto count = [&words](const std::string& t) { return std::count(words.begin(), words.end(), t); };
        std::string all;
        for (const std::string& w : words)
            all += w + " ";
        SCOPED_TRACE(all);
        EXPECT_EQ(count("12,91,500.00"), 1);
        EXPECT_EQ(count("1,500.00"), 1);
        EXPECT_EQ(count("12,93,000.00"), 1) << "the debit total";
        EXPECT_EQ(count("99,99,99,999.99"), 4) << "the entry, the credit total and two grand totals";
        EXPECT_EQ(count("99,87,06,999.99"), 1) << "the closing balance";
        // No full amount or name here has two dots in a row, so a cell shortened with dots to fit
        // its column would show up.
        for (const std::string& w : words)
            EXPECT_EQ(w.find(".."), std::string::npos) << w;
    }
}

TEST(LedgerPrint, PageBreaksFollowTheHeightDrawn)
{
    struct Case {
        const char* id;
        int others;  // other ledgers of the one voucher
        // The least and the most pages accepted; the exact number is left open because the totals
        // may fall on a further page.
        size_t pages, most_pages;
        size_t on_first;  // at least so many of its detail lines on page 1
    };
    const Case cases[] = {
        {"a tall row stays whole on page 1", 38, 1, 2, 38},
        {"a row taller than a page starts on page 1 and carries over", 90, 2, 4, 30},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new company for each case keeps the Cash account down to the one voucher under test.
        kit::Company fresh;
        Books& fb = fresh.books();
        fb.meta_set("prt.paper", "A5");
        int64_t till = fb.ledger_by_name("Cash")->id;
        // Cash takes the sum of the other lines, 100 paise each: 38 ledgers give 3800 against 38
        // times -100, so the voucher balances.
        std::vector<Entry> lines = {kit::line_of(till, 100 * c.others)};
        for (int k = 0; k < c.others; ++k)
            lines.push_back(kit::line_of(fresh.ledger("Income " + std::to_string(made++), "Indirect Incomes"), -100));
        Voucher v = kit::voucher(fb, "Journal", 20260405, lines);
        save_voucher(fb, v);
        RecordingPage p;
        ledger_layout(p, fb, till, 20260401, 20260415);
        EXPECT_GE(p.pages.size(), c.pages);
        EXPECT_LE(p.pages.size(), c.most_pages);
        size_t details = 0, on_first = 0;
        for (size_t i = 0; i < p.pages.size(); ++i)
            for (const auto& t : p.pages[i].texts) {
                EXPECT_LE(t.y, p.height - 50) << t.text;
                // The detail lines are known by the prefix of the ledger names made above.
                if (t.text.rfind("Income ", 0) == 0) {
                    ++details;
                    on_first += i == 0;
                }
            }
        // Equality catches both a detail line lost at a page break and one drawn again on the next
        // page.
        EXPECT_EQ(details, size_t(c.others));
        // In the first case all 38 lines must be on page 1, so the row is not split. In the second
        // at least 30 of 90 must be, so a row too tall for one page is not pushed whole to page 2.
        EXPECT_GE(on_first, c.on_first);
    }
}

}
