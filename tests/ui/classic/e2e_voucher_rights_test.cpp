// The real program, headless, with a logged-in user whose role holds one kind's right
// only ("sales", beside entering, altering, masters, reports and imports): every road by
// which a voucher is made or changed asks that right where the voucher is saved. The
// Classic keys of each voucher kind (a Journal typed, and each kind's last voucher
// duplicated with Alt+2), an alteration, the Tally and bank imports and Generate Sales are
// refused in the same words with the books as they were, or allowed. Alt+D and Alt+X in a
// voucher, refused for want of the right to delete, are a message and leave no crash.log.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "cloud/users.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "tally/export.h"
#include "tests/import/wrapped_statements.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/company.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/bank_statements.h"

namespace fs = std::filesystem;

namespace {

const char* const kRefused = "Your role cannot make this entry";
const char* const kNoDelete = "Your role (Counter) cannot delete or cancel vouchers in this company";

// "Test Traders" with GST and stock, one voucher of each kind in April 2026, the bank's
// ledgers, and Sita ("sita-pw") of the role "Counter": sales, and no other kind's right.
std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", true);
    Books b;
    b.open(path);
    kit::GstCompany g(b);
    for (auto [item, qty, rate] : {std::tuple{g.rice, 200.0, 5000}, {g.fan, 50.0, 100000}, {g.book, 300.0, 10000}})
        g.post({.type = "Purchase", .date = 20260401, .party = g.supplier,
                .items = {{item, static_cast<int64_t>(qty * rate), qty}}});
    g.post({.type = "Sales", .date = 20260405, .party = g.jaipur, .items = {{g.rice, 50000, 10}}});
    g.post({.type = "Credit Note", .date = 20260406, .party = g.jaipur, .items = {{g.rice, 5000, 1}}});
    g.post({.type = "Debit Note", .date = 20260406, .party = g.supplier, .items = {{g.book, 10000, 1}}});
    banktest::add_import_ledgers(b);
    Ledger rent{.name = "Rent", .grp = b.group_by_name("Indirect Expenses")->id};
    b.save_ledger(rent);
    const int64_t cash = b.ledger_by_name("Cash")->id, bank = b.ledger_by_name("State Bank of India")->id;
    const int64_t rent_id = b.ledger_by_name("Rent")->id;
    for (const char* type : {"Contra", "Payment", "Receipt", "Journal"}) b.meta_set(std::string("cfg.voucher.") + type + ".negcash", "No");
    const std::vector<std::tuple<const char*, int64_t, int64_t>> money = {
        {"Contra", bank, cash}, {"Payment", rent_id, cash}, {"Receipt", cash, g.jaipur}, {"Journal", rent_id, cash}};
    for (const auto& [type, debit, credit] : money) {
        Voucher v = kit::voucher(b, type, 20260407, {kit::line_of(debit, 100000), kit::line_of(credit, -100000)});
        save_voucher(b, v);
    }
    users::save_role(b.db, "", users::Role{"Counter",
                                           {"view_reports", "enter_vouchers", "alter_vouchers", "manage_masters",
                                            "import_data", "sales"},
                                           false});
    users::save_user(b.db, "", users::User{"Ram", "admin", true, ""}, "secret");
    users::save_user(b.db, "", users::User{"Sita", "Counter", true, ""}, "sita-pw");
    return path;
}

// What a road needs beside its keys.
enum class Needs { nothing, tally_files, statement };

struct Case {
    const char* id;
    std::string keys;   // after the login
    Needs needs;
    std::string message; // the refusal, or what an allowed road says
    bool allowed;
};

// Tally's files, named by the script: a source company's Payments and a Sales voucher.
const char* const kTallyFiles = "@TALLY@";

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"JournalTypedF7", "v{F7}12-4-26{ENTER}{ENTER}Rent{ENTER}1000{ENTER}{ENTER}Cash{ENTER}{ENTER}^a", Needs::nothing,
         kRefused, false},
        {"ContraF4AltTwo", "v{F4}{PGUP}%2^a", Needs::nothing, kRefused, false},
        {"PaymentF5AltTwo", "v{F5}{PGUP}%2^a", Needs::nothing, kRefused, false},
        {"ReceiptF6AltTwo", "v{F6}{PGUP}%2^a", Needs::nothing, kRefused, false},
        {"JournalF7AltTwo", "v{F7}{PGUP}%2^a", Needs::nothing, kRefused, false},
        {"SalesF8AltTwo", "v{F8}{PGUP}%2^a", Needs::nothing, "Saved Sales No. 2", true},
        {"CreditNoteAltF8AltTwo", "v%{F8}{PGUP}%2^a", Needs::nothing, "Saved Credit Note No. 2", true},
        // F9 offers the company's Purchase types: Enter takes the first.
        {"PurchaseF9AltTwo", "v{F9}{ENTER}{PGUP}%2^a", Needs::nothing, kRefused, false},
        {"DebitNoteAltF9AltTwo", "v%{F9}{PGUP}%2^a", Needs::nothing, kRefused, false},
        {"PaymentAltered", "v{F5}{PGUP}^a", Needs::nothing, kRefused, false},
        {"SalesAltered", "v{F8}{PGUP}^a", Needs::nothing, "Altered Sales No. 1", true},
        {"TallyXml", std::string("%o{DOWN}{ENTER}{WAIT}") + kTallyFiles + "{WAIT}y{WAIT}{WAIT}{WAIT}", Needs::tally_files,
         std::string(kRefused) + ": the file holds Payment vouchers", false},
        {"BankStatement", "%oe{UP}{ENTER}{WAIT}^a{WAIT}^a" + kit::waits(20), Needs::statement, kRefused, false},
        {"GenerateSales", "%oag{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}30000{ENTER}3{ENTER}^a" + kit::waits(40) + "^a" + kit::waits(20),
         Needs::nothing, "3 sales invoice(s) saved", true},
        {"AltDInAVoucher", "v{F8}{PGUP}%dy", Needs::nothing, kNoDelete, false},
        {"AltXInAVoucher", "v{F8}{PGUP}%xy", Needs::nothing, kNoDelete, false},
    };
    return all;
}

// The books as sqlite3 dumps them, without the users' rows (the login writes its time) and
// the kept highest voucher numbers (the voucher screen keeps them as it opens).
std::string dump(const std::string& db)
{
    std::string out;
    EXPECT_EQ(kit::run_tool("sqlite3 '" + db + "' .dump | grep -v '^INSERT INTO app_users \\|^INSERT INTO number_tops '",
                            &out),
              0);
    return out;
}

class ProgramVoucherRights : public testing::TestWithParam<size_t> {};

TEST_P(ProgramVoucherRights, EachRoadAsksTheKindsRightWhereTheVoucherIsSaved)
{
    const Case& c = cases()[GetParam()];
    SCOPED_TRACE(c.id);
    kit::ClassicProgram r(make_company);
    r.program.set_today("2026-04-15 10:00:00");
    std::string keys = c.keys;
    kit::TempDir files;
    if (c.needs == Needs::tally_files) {
        kit::Company source(kit::company_info("Source Co"));
        Books& s = source.books();
        const int64_t rent = source.ledger("Rent", "Indirect Expenses");
        const int64_t ram = source.ledger("Ram Stores", "Sundry Debtors");
        const int64_t sales = source.ledger("Counter Sales", "Sales Accounts");
        const int64_t cash = s.ledger_by_name("Cash")->id;
        Voucher pay = kit::voucher(s, "Payment", 20260405, {kit::line_of(rent, 1000), kit::line_of(cash, -1000)}, 0, "1");
        save_voucher(s, pay);
        Voucher sale = kit::voucher(s, "Sales", 20260406, {kit::line_of(ram, 5000), kit::line_of(sales, -5000)}, ram, "S1");
        save_voucher(s, sale);
        ASSERT_TRUE(write_tally_files(s, "Source Co", files.path()));
        keys.replace(keys.find(kTallyFiles), std::string(kTallyFiles).size(),
                     files.file("Source_Co-Masters.xml") + "{ENTER}" + files.file("Source_Co-Vouchers.xml") + "{ENTER}");
    }
    if (c.needs == Needs::statement) {
        const std::string pdf = files.file("statement.pdf");
        ASSERT_TRUE(kit::write_file(pdf, wraptest::text_statement_pdf(wraptest::wrapped_rows(12, 3))));
        setenv("QV_PICK_FILE", pdf.c_str(), 1);
    }
    const std::string before = dump(r.db);
    const kit::ProgramRun run = r.play("test{ENTER}sita{ENTER}sita-pw^a{WAIT}" + keys + "{WAIT}^{F11}{WAIT}", 90000);
    unsetenv("QV_PICK_FILE");
    EXPECT_TRUE(run.done) << run.progress;
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    // A refused save shows on the voucher screen's own error strip; anything else on the status line.
    const std::string error = kit::read_file(r.dir.file("test-error.txt"));
    EXPECT_EQ(error.empty() ? r.status() : error, c.message);
    if (c.allowed)
        EXPECT_NE(dump(r.db), before);
    else
        EXPECT_EQ(dump(r.db), before);
}

INSTANTIATE_TEST_SUITE_P(EachRoad, ProgramVoucherRights, testing::Range<size_t>(0, cases().size()),
                         [](const testing::TestParamInfo<size_t>& i) { return std::string(cases()[i.param].id); });

}
