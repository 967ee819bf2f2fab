// The real program, headless, importing Tally files and a running Tally's answers with a
// local user whose role lacks each right the import needs in turn: refused, the books'
// dump unchanged; with every right, the import as before. And a Tally import killed at a
// random moment leaves no decoded copy of the ended process once the program starts again.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <random>
#include <thread>

#include "cloud/users.h"
#include "core/books.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "tally/export.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/stub_tally.h"
#include "tests/kit/vouchers.h"

namespace fs = std::filesystem;

namespace {

// A source company with a party, a Rent ledger, two Payments and a Sales voucher.
void fill_source(kit::Company& co)
{
    Books& b = co.books();
    const int64_t rent = co.ledger("Rent", "Indirect Expenses");
    const int64_t ram = co.ledger("Ram Stores", "Sundry Debtors");
    const int64_t sales = co.ledger("Counter Sales", "Sales Accounts");
    const int64_t cash = b.ledger_by_name("Cash")->id;
    // Two Payments here and one sale below make the three vouchers that the file import's expected
    // status counts. Amounts are in hundredths, a debit positive and a credit negative, so 1000
    // and -1000 balance at 10.00.
    for (const char* number : {"1", "2"}) {
        Voucher v = kit::voucher(b, "Payment", 20260405, {kit::line_of(rent, 1000), kit::line_of(cash, -1000)}, 0, number);
        save_voucher(b, v);
    }
    Voucher sale = kit::voucher(b, "Sales", 20260406, {kit::line_of(ram, 5000), kit::line_of(sales, -5000)}, ram, "S1");
    save_voucher(b, sale);
}

// "Test Traders" with the administrator Ram and Sita, whose custom role holds `perms`.
std::string make_company(const kit::ProgramFolder& program, const std::set<std::string>& perms)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", false);
    Books b;
    b.open(path);
    // Sita's user row refers to this role by its name, so both strings must stay alike. The names
    // and passwords saved here are the ones the key scripts type.
    users::save_role(b.db, "", users::Role{"Importer", perms, false});
    users::save_user(b.db, "", users::User{"Ram", "admin", true, ""}, "secret");
    users::save_user(b.db, "", users::User{"Sita", "Importer", true, ""}, "sita-pw");
    return path;
}

const std::set<std::string> kEveryRight = {"view_reports", "import_data", "enter_vouchers", "manage_masters",
                                           "sales",        "purchase",    "payments",       "expenses"};

// The books' dump without the users' rows, whose last login the sign-in writes.
std::string dump(const std::string& db)
{
    // Without the filter the sign-in alone would change the dump, and a refused import could not
    // be told from one that wrote something.
    std::string out;
    kit::run_tool("sqlite3 '" + db + "' .dump | grep -v '^INSERT INTO app_users '", &out);
    return out;
}

const char* const kQuit = "{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";

struct Case {
    // The right taken from Sita's role; an empty string takes none away.
    const char* lacking;
    bool imports;
};
// The source holds Payments and a Sales voucher besides its ledgers, so lacking any one of these
// four rights must stop the whole import.
const Case kCases[] = {
    {"", true}, {"manage_masters", false}, {"enter_vouchers", false}, {"payments", false}, {"sales", false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// otherwise a failure would show the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.lacking << '"';
}

class ProgramTallyImportRights : public testing::TestWithParam<Case> {};

std::set<std::string> without(const char* right)
{
    // Works on a copy, so the shared set stays whole for the next case. Erasing a key that is not
    // in the set does nothing, which is how "" yields every right.
    std::set<std::string> perms = kEveryRight;
    perms.erase(right);
    return perms;
}

TEST_P(ProgramTallyImportRights, XmlFilesAskTheRightsOfWhatTheyMake)
{
    const Case& c = GetParam();
    SCOPED_TRACE(*c.lacking ? c.lacking : "every right");
    kit::Company source(kit::company_info("Source Co"));
    fill_source(source);
    kit::TempDir files;
    write_tally_files(source.books(), "Source Co", files.path());
    // The space in "Source Co" becomes an underscore in the file names.
    const std::string masters = files.file("Source_Co-Masters.xml"), vouchers = files.file("Source_Co-Vouchers.xml");
    kit::ClassicProgram p([&](const kit::ProgramFolder& f) { return make_company(f, without(c.lacking)); });
    const std::string before = dump(p.db);
    // Down picks the second entry of the Alt+O menu, the files; the live import below takes the
    // first with Enter alone. The masters file is given before the vouchers file.
    const kit::ProgramRun run = p.play("test{ENTER}sita{ENTER}sita-pw^a%o{DOWN}{ENTER}{WAIT}" + masters +
                                           "{ENTER}" + vouchers + "{ENTER}{WAIT}y{WAIT}{WAIT}{WAIT}^{F11}" + kQuit,
                                       60000);
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(fs::exists(p.dir.file("crash.log"))) << p.crash_log();
    const std::string after = dump(p.db);
    if (c.imports) {
        EXPECT_NE(p.status().find("Vouchers 3 (skipped 0, failed 0)"), std::string::npos) << p.status();
        EXPECT_NE(after.find("Ram Stores"), std::string::npos);
    } else {
        // The whole dump is compared, so masters left behind by an import refused for its vouchers
        // would fail here too.
        EXPECT_EQ(after, before);
    }
}

TEST_P(ProgramTallyImportRights, LiveImportAsksTheRightsOfWhatItMakes)
{
    const Case& c = GetParam();
    SCOPED_TRACE(*c.lacking ? c.lacking : "every right");
    kit::Company source(kit::company_info("Demo"));
    fill_source(source);
    // The stub's callbacks hold this pointer and answer while the program runs. The source is
    // declared before the stub and so outlives it.
    Books* src = &source.books();
    kit::StubTally tally(kit::StubTallyBooks{
        "<ENVELOPE><COMPANY NAME=\"Demo\"><STARTINGFROM>20260401</STARTINGFROM><BOOKSFROM>20260401</BOOKSFROM>"
        "</COMPANY></ENVELOPE>",
        [src] { return tally_masters_xml(*src, "Demo"); },
        [src](int32_t from, int32_t to) { return tally_vouchers_xml(*src, "Demo", from, to); }});
    kit::ClassicProgram p([&](const kit::ProgramFolder& f) { return make_company(f, without(c.lacking)); });
    const std::string before = dump(p.db);
    // The typed date, 30 April 2026, lies after the source's vouchers of 5 and 6 April.
    std::string script = "test{ENTER}sita{ENTER}sita-pw^a%o{ENTER}{WAIT}" + tally.url() + "{ENTER}30-4-26{ENTER}";
    script += kit::waits(20) + "{ENTER}{WAIT}y" + kit::waits(40) + "^{F11}" + kQuit;
    const kit::ProgramRun run = p.play(script, 120000);
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(fs::exists(p.dir.file("crash.log"))) << p.crash_log();
    const std::string after = dump(p.db);
    if (c.imports) {
        EXPECT_NE(p.status().find("Imported from Tally: "), std::string::npos) << p.status();
        EXPECT_NE(after.find("Ram Stores"), std::string::npos);
    } else {
        EXPECT_EQ(after, before);
    }
    // Checked after refused and completed imports alike, through every folder below the data
    // folder.
    for (const auto& e : fs::recursive_directory_iterator(p.program.data_dir()))
        EXPECT_EQ(e.path().filename().string().find("tally-"), std::string::npos) << e.path();
}

// A test name cannot be empty, so the case that lacks nothing needs a name made for it.
INSTANTIATE_TEST_SUITE_P(EachRight, ProgramTallyImportRights, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return kit::right_test_name(info.param.lacking); });

// A day book large enough to take a while to import, killed at a random moment; the next
// start removes the decoded copy the killed run left beside the books. Each kill is a test
// of its own.
class ProgramTallyImportKilled : public testing::TestWithParam<int> {};

TEST_P(ProgramTallyImportKilled, LeavesNoDecodedCopy)
{
    kit::Company source(kit::company_info("Source Co"));
    Books& b = source.books();
    const int64_t rent = source.ledger("Rent", "Indirect Expenses");
    const int64_t cash = b.ledger_by_name("Cash")->id;
    {
        // One transaction holds all 3000 saves, and the block closes it before the export reads
        // the books. Amounts run from 101 to 3100, each voucher balanced.
        Tx tx(b.db);
        for (int i = 1; i <= 3000; ++i) {
            Voucher v = kit::voucher(b, "Payment", 20260405, {kit::line_of(rent, 100 + i), kit::line_of(cash, -100 - i)});
            save_voucher(b, v);
        }
        tx.commit();
    }
    kit::TempDir files;
    write_tally_files(b, "Source Co", files.path());
    const std::string vouchers = files.file("Source_Co-Vouchers.xml");
    std::mt19937 random(std::random_device{}());
    SCOPED_TRACE(GetParam());
    kit::ClassicProgram p([&](const kit::ProgramFolder& f) { return make_company(f, kEveryRight); });
    // start() hands back the process id while the program is still running, which the kill needs.
    // The long tail of waits keeps the script from ending first.
    const pid_t pid =
        p.program.start("test{ENTER}ram{ENTER}secret^a%o{DOWN}{ENTER}{WAIT}" + vouchers + "{ENTER}^a{WAIT}y" +
                        kit::waits(200));
    // Kill once the decoded copy is there, a random while into the import.
    const std::string folder = p.db.substr(0, p.db.rfind('/'));
    // Matches the start of the name only, because the process id follows it.
    auto part_there = [&] {
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with("tally-text.part")) return true;
        return false;
    };
    // The steady clock keeps the 60-second limit true even if the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!part_there() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(part_there()) << "the import never began";
    // Both ends count: the delay is 0 to 400 ms, drawn anew for each kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random)));
    // SIGKILL cannot be caught, so the program gets no chance to clean up and only the next start
    // can remove the copy.
    kit::end_program(pid, SIGKILL);
    const kit::ProgramRun again = p.play("{WAIT}{WAIT}" + std::string(kQuit));
    EXPECT_TRUE(again.done);
    // Looks for the killed process's own copy: for process 4321, a name starting with
    // "tally-text.part4321".
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_FALSE(e.path().filename().string().starts_with("tally-text.part" + std::to_string(pid))) << e.path();
}

// Range leaves out its end, so the parameters are 0, 1 and 2, named Kill1 to Kill3. The number
// only tells the runs apart.
INSTANTIATE_TEST_SUITE_P(ThreeKills, ProgramTallyImportKilled, testing::Range(0, 3),
                         [](const testing::TestParamInfo<int>& info) { return "Kill" + std::to_string(info.param + 1); });

}
