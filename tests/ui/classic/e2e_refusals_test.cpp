// The real program, headless, refusing what would corrupt or hang it: an item
// line past the amount limit, the company's own GSTIN with a wrong check
// character or another state's code, a FIFO given as the logo, a Viewer's
// current date kept in the company file, and a voucher type's new prefix saved
// without its refused renumbering. Two Journals at the limit save and every sum
// over them stays an integer; what a killed run left is removed at the start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "cloud/users.h"
#include "core/books.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "platform/picture_file.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/vouchers.h"

namespace fs = std::filesystem;

namespace {

using Sql = kit::BooksReader;

std::string enters(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "{ENTER}";
    return s;
}

// "Test Traders" in Rajasthan with Rent, a local party, an item at 9% GST and,
// when given, a local user Sita of the role (password "sita-pw") beside the administrator.
std::string make_company(const kit::ProgramFolder& program, const std::string& role)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", true);
    Books b;
    b.open(path);
    b.meta_set("cfg.voucher.Journal.negcash", "No");
    Ledger rent;
    rent.name = "Rent";
    rent.grp = b.group_by_name("Indirect Expenses")->id;
    b.save_ledger(rent);
    Ledger party;
    party.name = "Ram Stores";
    party.grp = b.group_by_name("Sundry Debtors")->id;
    party.state = "Rajasthan";
    b.save_ledger(party);
    Item widget;
    widget.name = "Widget";
    widget.gst_rate = 9;
    widget.gst_app = true;
    for (const Unit& u : b.units)
        if (u.symbol == "Nos") widget.unit = u.id;
    save_item(b, widget);
    if (!role.empty()) {
        users::save_user(b.db, "", users::User{"Ram", "admin", true, ""}, "secret");
        users::save_user(b.db, "", users::User{"Sita", role, true, ""}, "sita-pw");
    }
    return path;
}

struct Program : kit::ClassicProgram {
    explicit Program(const std::string& role = "")
        : kit::ClassicProgram([role](const kit::ProgramFolder& p) { return make_company(p, role); })
    {
    }
    void no_crash() const { EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << crash_log(); }
};

const char* const kQuit = "{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";

TEST(ProgramRefusals, ALinePastTheAmountLimitSavesNothing)
{
    Program r;
    std::string script = "test{ENTER}v{F8}5-4-26{ENTER}{ENTER}{ENTER}Ram Stores{ENTER}{ENTER}Sales{ENTER}";
    // 99,999,999,999 Widget at 99,999,999,999.00: the rate is refused, so is the accept.
    script += "Widget{ENTER}99999999999{ENTER}{ENTER}99999999999{ENTER}{ENTER}{ENTER}^a^a";
    script += std::string(kQuit);
    const kit::ProgramRun run = r.play(script);
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    r.no_crash();
    Sql s(r.db);
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM vouchers"), "0");
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM entries"), "0");
}

TEST(ProgramRefusals, TwoJournalsAtTheLimitSaveAndEverySumStaysAnInteger)
{
    Program r;
    const std::string journal = "5-4-26{ENTER}{ENTER}Rent{ENTER}10000000000000{ENTER}{ENTER}Cash{ENTER}{ENTER}^a";
    const kit::ProgramRun run = r.play("test{ENTER}v{F7}" + journal + journal + "^{F11}" + kQuit);
    EXPECT_EQ(run.exit_status, 0);
    r.no_crash();
    EXPECT_EQ(r.status(), "Saved Journal No. 2");
    Sql s(r.db);
    EXPECT_EQ(s.text("SELECT SUM(amount) FROM entries"), "0");
    EXPECT_EQ(s.text("SELECT SUM(max(amount,0)) || '|' || SUM(min(amount,0)) FROM entries"),
              "2000000000000000|-2000000000000000");
    EXPECT_EQ(s.rows("SELECT l.name, typeof(m.debit), m.debit, typeof(m.credit), m.credit FROM month_totals m "
                     "JOIN ledgers l ON l.id=m.ledger ORDER BY l.name"),
              "Cash|integer|0|integer|2000000000000000;Rent|integer|2000000000000000|integer|0");
}

TEST(ProgramDates, ANewVoucherTakesThePcsDateUnderAFixedToday)
{
    Program r;
    r.program.set_today("2026-05-20 10:00:00");
    const std::string journal = "{ENTER}{ENTER}Rent{ENTER}100{ENTER}{ENTER}Cash{ENTER}{ENTER}^a";
    const kit::ProgramRun run = r.play("test{ENTER}v{F7}" + journal + "^{F11}" + kQuit);
    EXPECT_EQ(run.exit_status, 0);
    r.no_crash();
    EXPECT_EQ(r.status(), "Saved Journal No. 1");
    EXPECT_EQ(Sql(r.db).text("SELECT date FROM vouchers"), "20260520");
}

// Alt+F3, then on to the GSTIN: 9 fields below the name.
std::string alter_gstin(const std::string& gstin)
{
    return "test{ENTER}%{F3}" + enters(9) + gstin + "^a" + kQuit;
}

TEST(ProgramRefusals, TheCompanysGstinIsCheckedOnAltF3)
{
    struct Row {
        const char* id;
        std::string gstin;
        std::string stored;
    };
    const std::vector<Row> rows = {
        {"1 wrong check character", "08AABCT1234A1Z1", ""},
        {"2 another state's code", "27AABCT1234A1Z0", ""},
        {"3 sound and of Rajasthan", "08AABCT1234A1Z0", "08AABCT1234A1Z0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        Program r;
        const kit::ProgramRun run = r.play(alter_gstin(row.gstin));
        EXPECT_EQ(run.exit_status, 0);
        r.no_crash();
        Sql s(r.db);
        EXPECT_EQ(s.meta("gstin"), row.stored);
        EXPECT_EQ(s.meta("state"), "Rajasthan");
    }
}

// Company menu, Print Settings, the invoice's settings: the logo file, Ctrl+A. A FIFO
// would hold a plain open for ever; a picture beside it shows the route is the logo's.
TEST(ProgramRefusals, AFifoAsTheLogoIsRefusedAtOnce)
{
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "picture");
        Program r;
        const std::string logo = r.dir.file("logo.jpg");
        if (fifo) {
            ASSERT_EQ(::mkfifo(logo.c_str(), 0600), 0);
        } else {
            const uint32_t pixels[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
            ASSERT_TRUE(kit::write_file(logo, plat::encode_jpeg(pixels, 2, 2, 8, 90)));
        }
        // The script ends on the form: it is done once every key was taken.
        const kit::ProgramRun run = r.play("test{ENTER}%kp{ENTER}" + logo + "^a", 20000);
        EXPECT_TRUE(run.done) << "the program waited on the FIFO";
        EXPECT_EQ(run.exit_status, 0);
        r.no_crash();
        Sql s(r.db);
        EXPECT_EQ(s.text("SELECT COUNT(*) FROM meta WHERE k='prt.logo' AND v<>''"), fifo ? "0" : "1");
    }
}

TEST(ProgramRefusals, AViewersCurrentDateLeavesTheCompanyFileAlone)
{
    Program r("viewer");
    const std::string before = Sql(r.db).rows("SELECT k, v FROM meta ORDER BY k");
    const kit::ProgramRun run = r.play("test{ENTER}sita{ENTER}sita-pw^a{F2}15-5-26{ENTER}^{F11}" + std::string(kQuit));
    EXPECT_EQ(run.exit_status, 0);
    r.no_crash();
    EXPECT_EQ(Sql(r.db).rows("SELECT k, v FROM meta ORDER BY k"), before);
}

TEST(ProgramRefusals, ARefusedRenumberingLeavesTheVoucherTypeAlone)
{
    Program r("data_entry");
    {
        Books b;
        b.open(r.db);
        const int64_t cash = b.ledger_by_name("Cash")->id;
        const int64_t rent = b.ledger_by_name("Rent")->id;
        for (int64_t amount : {100000, 200000}) {
            Voucher v = kit::voucher(b, "Journal", 20260405, {kit::line_of(rent, amount), kit::line_of(cash, -amount)});
            save_voucher(b, v);
        }
    }
    const std::string vtypes = "SELECT * FROM vtypes ORDER BY id";
    const std::string history = "SELECT * FROM history ORDER BY id";
    const std::string numbers = "SELECT number FROM vouchers ORDER BY id";
    Sql before(r.db);
    const std::string vtypes_before = before.rows(vtypes), history_before = before.rows(history);
    // Alter, Voucher Type, Journal; on to the prefix; Ctrl+A; Yes to renumbering.
    const kit::ProgramRun run =
        r.play("test{ENTER}sita{ENTER}sita-pw^aavJournal{ENTER}" + enters(6) + "JV/^ay^{F11}" + kQuit);
    EXPECT_EQ(run.exit_status, 0);
    r.no_crash();
    EXPECT_EQ(r.status(), "Your role (Data Entry) cannot alter saved vouchers in this company");
    Sql s(r.db);
    EXPECT_EQ(s.rows(vtypes), vtypes_before);
    EXPECT_EQ(s.rows(history), history_before);
    EXPECT_EQ(s.rows(numbers), "1;2");
}

TEST(ProgramRefusals, TemporariesOfAKilledRunGoAtTheNextStart)
{
    Program r;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string exports = r.dir.file("Exports"), backups = r.dir.file("Backups");
    fs::create_directories(exports);
    fs::create_directories(backups);
    const std::string ended = std::to_string(child);
    const std::vector<std::string> stale = {
        exports + "/Sales Register.pdf.part" + ended + "-0",
        exports + "/GSTR-1.json.part" + ended + "-4",
        backups + "/Test Traders_10000_20261214.db.part",
        backups + "/Test Traders_10000_20261214.db.part-journal",
    };
    const std::vector<std::string> kept = {
        exports + "/Sales Register.pdf",
        exports + "/Sales Register.pdf.part",
        exports + "/notes.part" + ended,
        backups + "/Test Traders_10000_20261201.db",
        backups + "/old.db-journal",
    };
    for (const std::string& f : stale) ASSERT_TRUE(kit::write_file(f, std::string(4096, 'x'))) << f;
    for (const std::string& f : kept) ASSERT_TRUE(kit::write_file(f, "mine")) << f;
    const kit::ProgramRun run = r.play("");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    for (const std::string& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
    for (const std::string& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
}

}
