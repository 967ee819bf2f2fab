// The real program, headless, on the Auto Entry tools with a logged-in user whose role
// lacks one right at a time: saving generated sales asks "enter_vouchers" and "sales",
// posting depreciation asks "enter_vouchers" and "payments" (a Journal), "delete_vouchers"
// when it replaces an earlier one and "manage_masters" when it makes its ledger. Each is
// refused with the Modern openers' words and the file (sqlite3 .dump) stays as it was;
// with every right the invoices and the journal are saved. Then a generated sale deleted
// and a voucher typed in its place: a new run offers the receipt again and the typed
// voucher carries no link.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "cloud/users.h"
#include "core/books.h"
#include "core/depreciation.h"
#include "core/voucher_io.h"
#include "gensales/planner.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/run_tool.h"

namespace fs = std::filesystem;

namespace {

std::string waits(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "{WAIT}";
    return s;
}

// Every right but the one left out (none: every right).
std::set<std::string> rights_without(const std::string& left_out)
{
    std::set<std::string> out;
    for (const auto& [key, description] : users::permission_catalogue())
        if (key != left_out) out.insert(key);
    return out;
}

// "Test Traders" with GST, stock bought on 1-Apr-26, a machine to depreciate (its journal
// posted once when asked) and the user Sita ("sita-pw") of a role without the right.
std::string make_company(const kit::ProgramFolder& program, const std::string& left_out, bool posted)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", true);
    Books b;
    b.open(path);
    kit::GstCompany g(b);
    for (auto [item, qty, rate] : {std::tuple{g.rice, 200.0, 5000}, {g.fan, 50.0, 100000}, {g.book, 300.0, 10000}})
        g.post({.type = "Purchase", .date = 20260401, .party = g.supplier,
                .items = {{item, static_cast<int64_t>(qty * rate), qty}}});
    Ledger machine{.name = "Machinery", .grp = b.group_by_name("Fixed Assets")->id, .opening = 10000000};
    machine.dep_on = true;
    machine.dep_rate = 15;
    b.save_ledger(machine);
    if (posted) post_depreciation(b, b.info.fy_from, 20270331, 20270331);
    users::save_role(b.db, "", users::Role{.name = "Clerk", .perms = rights_without(left_out)});
    users::save_user(b.db, "", users::User{"Ram", "admin", true, ""}, "secret");
    users::save_user(b.db, "", users::User{"Sita", "Clerk", true, ""}, "sita-pw");
    return path;
}

struct Program : kit::ClassicProgram {
    Program(const std::string& left_out, bool posted = false)
        : kit::ClassicProgram([&](const kit::ProgramFolder& p) { return make_company(p, left_out, posted); })
    {
        program.set_today("2026-04-15 10:00:00");
    }
    // The file as sqlite3 dumps it, without the users' last logins.
    std::string dump() const
    {
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 '" + db + "' .dump | grep -v '^INSERT INTO app_users'", &out), 0);
        return out;
    }
    std::string sql(const std::string& query) { return kit::BooksReader(db).text(query); }
    void no_crash() const { EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << crash_log(); }
};

const std::string kLogin = "test{ENTER}sita{ENTER}sita-pw^a{WAIT}";
// Alt+O, Auto Entry, Generate Sales: a total of 30,000.00 in 3 invoices, planned, then Ctrl+A
// on the preview.
const std::string kGenerate = "%oag{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}30000{ENTER}3{ENTER}^a" + waits(40) + "^a";

class ProgramAutoEntryRightsSales : public testing::TestWithParam<std::string> {};

TEST_P(ProgramAutoEntryRightsSales, GeneratedSalesNeedTheirRights)
{
    const std::string left_out = GetParam();
    SCOPED_TRACE("without " + left_out);
    Program r(left_out);
    const std::string before = r.dump();
    // The run is refused at the form (the preview would take Ctrl+F11), read at once as
    // the status line clears itself; a save is waited for.
    const kit::ProgramRun run =
        r.play(kLogin + kGenerate + (left_out.empty() ? waits(20) : "{WAIT}") + "^{F11}{WAIT}{WAIT}", 60000);
    EXPECT_TRUE(run.done);
    r.no_crash();
    if (left_out.empty()) {
        EXPECT_EQ(r.status(), "3 sales invoice(s) saved");
        EXPECT_EQ(r.sql("SELECT COUNT(*) FROM vouchers WHERE narration='Sale (generated)'"), "3");
    } else {
        EXPECT_EQ(r.status(), "Your role cannot make this entry");
        EXPECT_EQ(r.dump(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(EachRight, ProgramAutoEntryRightsSales, testing::Values("enter_vouchers", "sales", ""),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return kit::right_test_name(info.param);
                         });

struct DepreciationCase {
    std::string left_out;
    bool posted;
    const char* status;
};

const DepreciationCase kDepreciationCases[] = {
    {"enter_vouchers", false, "Your role cannot make this entry"},
    {"payments", false, "Your role cannot make this entry"},
    {"manage_masters", false, "Your role cannot alter masters"},
    {"delete_vouchers", true, "Your role cannot delete entries"},
    {"", false, "Depreciation journal saved"},
    {"", true, "Depreciation journal saved"},
};

void PrintTo(const DepreciationCase& c, std::ostream* os)
{
    *os << '"' << c.left_out << '"' << (c.posted ? ", posted before" : "");
}

class ProgramAutoEntryRightsDepreciation : public testing::TestWithParam<DepreciationCase> {};

TEST_P(ProgramAutoEntryRightsDepreciation, NeedsTheRightsOfWhatItMakes)
{
    const DepreciationCase& c = GetParam();
    SCOPED_TRACE("without " + c.left_out + (c.posted ? ", posted before" : ""));
    Program r(c.left_out, c.posted);
    const std::string before = r.dump();
    const kit::ProgramRun run = r.play(kLogin + "%oap{WAIT}^ay{WAIT}^{F11}{WAIT}{WAIT}", 60000);
    EXPECT_TRUE(run.done);
    r.no_crash();
    EXPECT_EQ(r.status(), c.status);
    if (!c.left_out.empty()) EXPECT_EQ(r.dump(), before);
    else
        EXPECT_EQ(r.sql("SELECT COUNT(*) FROM auto_journals a JOIN vouchers v ON v.id=a.voucher"), "1");
}

INSTANTIATE_TEST_SUITE_P(EachRight, ProgramAutoEntryRightsDepreciation, testing::ValuesIn(kDepreciationCases),
                         [](const testing::TestParamInfo<DepreciationCase>& info) {
                             return kit::right_test_name(info.param.left_out) +
                                    (info.param.posted ? "PostedBefore" : "");
                         });

// "Test Traders" with stock, a receipt of 3,000.00 into Cash from the walk-in buyer on
// 10-Apr-26 already sold by a generated sale (the last voucher), and a Rent ledger.
std::string sold_receipt_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", true);
    Books b;
    b.open(path);
    kit::GstCompany g(b);
    for (auto [item, qty, rate] : {std::tuple{g.rice, 200.0, 5000}, {g.fan, 50.0, 100000}, {g.book, 300.0, 10000}})
        g.post({.type = "Purchase", .date = 20260401, .party = g.supplier,
                .items = {{item, static_cast<int64_t>(qty * rate), qty}}});
    Ledger rent{.name = "Rent", .grp = b.group_by_name("Indirect Expenses")->id};
    b.save_ledger(rent);
    const int64_t cash = b.ledger_by_name("Cash")->id;
    Voucher r;
    r.vtype = b.vtype_by_name("Receipt")->id;
    r.date = 20260410;
    r.entries.push_back(Entry{.ledger = cash, .amount = 300000});
    r.entries.push_back(Entry{.ledger = g.walkin, .amount = -300000});
    save_voucher(b, r);
    gensales::GenSettings s;
    s.from = 20260401;
    s.to = 20260415;
    s.vtype = b.vtype_by_name("Sales")->id;
    s.sales = g.sales;
    s.cgst = g.cgst;
    s.sgst = g.sgst;
    s.igst = g.igst;
    s.roundl = b.ledger_by_name("Round Off")->id;
    s.basis = "receipts";
    s.rledger = cash;
    s.seed = 5;
    b.today = 20260415;
    std::string notes;
    if (gensales::run_generate_sales(b, s, notes) != 1) throw std::runtime_error("no generated sale: " + notes);
    return path;
}

TEST(ProgramGenerateSalesLinks, ADeletedSaleFreesItsReceiptAndLinksNoTypedVoucher)
{
    kit::ClassicProgram r(sold_receipt_company);
    r.program.set_today("2026-04-15 10:00:00");
    const std::string sale = kit::BooksReader(r.db).text("SELECT sale FROM gen_links");
    ASSERT_EQ(sale, kit::BooksReader(r.db).text("SELECT MAX(id) FROM vouchers"));

    // The Day Book, its last line (the generated sale), Alt+D and yes; then a Journal typed.
    kit::ProgramRun run = r.play("test{ENTER}%gday book{ENTER}{WAIT}{END}%dy{WAIT}{ESC}{WAIT}"
                                 "v{F7}12-4-26{ENTER}{ENTER}Rent{ENTER}1000{ENTER}{ENTER}Cash{ENTER}{ENTER}^a{WAIT}"
                                 "^{F11}{WAIT}{WAIT}");
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(r.status(), "Saved Journal No. 1");
    {
        kit::BooksReader s(r.db);
        EXPECT_EQ(s.text("SELECT COUNT(*) FROM vouchers WHERE narration='Sale (generated)'"), "0");
        // The Journal took the sale's id and is no generated sale.
        EXPECT_EQ(s.text("SELECT t.name FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=" + sale), "Journal");
        EXPECT_EQ(s.text("SELECT COUNT(*) FROM gen_links"), "0");
    }

    // Generate Sales on the receipts: the receipt is offered again and sold.
    run = r.play("test{ENTER}%oag{ENTER}{ENTER}{ENTER}{ENTER}Rec{ENTER}Cash{ENTER}^a" + waits(20) + "^a" +
                 waits(20) + "^{F11}{WAIT}{WAIT}",
                 60000);
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(r.status(), "1 sales invoice(s) saved");
    kit::BooksReader s(r.db);
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM gen_links WHERE sale=" + sale), "0");
    EXPECT_EQ(s.rows("SELECT e.amount FROM gen_links g JOIN vouchers v ON v.id=g.sale JOIN entries e ON "
                     "e.voucher=v.id AND e.ledger=v.party"),
              "300000");
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM gen_links g JOIN vouchers r ON r.id=g.receipt "
                     "JOIN vtypes t ON t.id=r.vtype WHERE t.name='Receipt'"),
              "1");
}

}
