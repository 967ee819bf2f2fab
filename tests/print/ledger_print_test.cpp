// The ledger account print.
#include <gtest/gtest.h>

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
    const auto& texts = p.pages.back().texts;
    std::vector<std::string> out;
    for (const auto& a : texts)
        if (a.text == t) {
            for (const auto& b : texts)
                if (b.y == a.y)
                    out.push_back(b.text);
            break;
        }
    return out;
}

TEST(LedgerPrint, OpeningDebitsClosingAndGrandTotals)
{
    kit::Company co;
    Books& b = co.books();
    int64_t ram = co.ledger("Ram Stores", "Sundry Debtors", 500000);
    int64_t sales = co.ledger("Counter Sales", "Sales Accounts");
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
    EXPECT_EQ(p.count("81"), 0u);
    EXPECT_NE(p.find(1, "Page 2"), nullptr);
    EXPECT_NE(p.find(1, "Sr"), nullptr);
    EXPECT_EQ(p.count("Ledger Account"), 1u) << "the heading only on the first page";
    for (const auto& page : p.pages)
        for (const auto& t : page.texts)
            EXPECT_LE(t.y, p.height - 50) << t.text;
    if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS")) {
        kit::TempDir dir;
        std::string path = printkit::save(dir, "ledger.pdf",
                                          make_pdf([&](Page& pg) { ledger_layout(pg, b, cash, 20260401, 20260415); }));
        printkit::run({"pdftoppm", "-r", "60", "-f", "1", "-l", "2", "-png", path, std::string(keep) + "/ledger"});
    }
}

}
