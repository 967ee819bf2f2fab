// The real program, headless, on a ghee shop's April: opening 20 at 500, a purchase of 10 at
// 510, a sale of 3 at 600 and a customer's return of 1 at 600. The Stock Summary, exported
// as CSV from the Classic and from the Modern report screen, carries the returned unit at
// cost: 28 at 503.33 = 14,093.33 (not 506.45 = 14,180.65, the note's price in the average).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/books.h"
#include "core/company.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

namespace fs = std::filesystem;

namespace {

std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program, "", true);
    Books b;
    b.open(path);
    Item ghee;
    ghee.name = "Ghee";
    ghee.valuation = "Avg. Cost";
    ghee.unit = b.unit_by_symbol("Nos") ? b.unit_by_symbol("Nos")->id : 0;
    const std::vector<ItemOpening> opening{{.qty = 20, .rate = 500, .amount = 1000000}};
    const int64_t item = save_item(b, ghee, &opening);
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t purchase = b.ledger_by_name("Purchase")->id;
    struct Line {
        const char* type;
        int32_t date;
        int64_t ledger;
        double qty, rate;
    };
    for (const Line& l : {Line{"Purchase", 20260410, purchase, 10, 510}, Line{"Sales", 20260412, sales, 3, 600},
                          Line{"Credit Note", 20260415, sales, 1, 600}}) {
        const auto amount = static_cast<int64_t>(l.qty * l.rate * 100);
        // Purchases and returns debit their ledger, sales credit it.
        const int64_t side = std::string(l.type) == "Sales" ? -1 : 1;
        Entry goods = kit::line_of(l.ledger, side * amount);
        goods.inv.push_back(kit::stock(item, l.qty, l.rate, amount));
        Voucher v = kit::voucher(b, l.type, l.date, {goods, kit::line_of(cash, -side * amount)});
        save_voucher(b, v);
    }
    return path;
}

struct Case {
    const char* mode;
    const char* open; // keys that open the Stock Summary
};

TEST(ProgramStockReturns, StockSummaryCarriesTheReturnAtCost)
{
    for (const Case& c : {Case{"Classic", "%gstock summary{ENTER}"},
                          Case{"Modern", "{WAIT}^8{WAIT}{CLICK Stock Summary}{WAIT}"}}) {
        SCOPED_TRACE(c.mode);
        kit::ClassicProgram p(make_company);
        p.program.write_settings(std::string("Mode=") + c.mode + "\r\n");
        // Alt+E: CSV, the folder kept, the name blanked (the title's), not opened; accepted.
        const kit::ProgramRun run =
            p.play(std::string("test{ENTER}") + c.open + "%ecsv{ENTER}{ENTER}{DEL}{ENTER}n^a{WAIT}^{F11}", 60000);
        EXPECT_TRUE(run.done);
        EXPECT_FALSE(fs::exists(p.dir.file("crash.log"))) << p.crash_log();
        const std::string file = p.dir.file("Exports") + "/Stock_Summary.csv";
        EXPECT_EQ(p.status(), "Exported: " + file);
        const std::string csv = kit::read_file(file);
        EXPECT_NE(csv.find("\"Ghee\""), std::string::npos) << csv;
        EXPECT_NE(csv.find("\"28 Nos\",\"503.33\",\"14,093.33\""), std::string::npos) << csv;
        EXPECT_EQ(csv.find("14,180.65"), std::string::npos) << csv;
    }
}

}
