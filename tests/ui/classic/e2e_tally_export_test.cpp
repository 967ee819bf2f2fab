// The real program, headless, exporting a company to Tally from the Gateway: Alt+Y, e
// writes the masters and vouchers files into "Exports" beside the program and says where
// and in which order to import them; an Exports that cannot be written is an error and
// leaves no file.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/books.h"
#include "core/company.h"
#include <unistd.h>
#include "core/voucher_io.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/vouchers.h"

namespace fs = std::filesystem;

namespace {

std::string make_company(const kit::ProgramFolder& program)
{
    CompanyInfo info;
    info.name = "A & B Co.";
    const std::string path = create_books(program.data_dir(), info, 0);
    Books b;
    b.open(path);
    b.load_masters();
    Ledger rent;
    rent.name = "Rent";
    rent.grp = b.group_by_name("Indirect Expenses")->id;
    const int64_t rent_id = b.save_ledger(rent);
    Voucher v;
    v.vtype = b.vtype_by_name("Payment")->id;
    v.date = 20260405;
    v.number = "1";
    v.entries = {kit::line_of(rent_id, 120000), kit::line_of(b.ledger_by_name("Cash")->id, -120000)};
    save_voucher(b, v);
    return path;
}

const char* const kExport = "a{ENTER}{WAIT}%ye{WAIT}^{F11}";

TEST(ProgramTallyExport, GatewayAltYEWritesBothFiles)
{
    kit::ClassicProgram r(make_company);
    const kit::ProgramRun run = r.play(kExport);
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    const std::string exports = r.dir.file("Exports");
    EXPECT_EQ(r.status(), "Saved A___B_Co_-Masters.xml and -Vouchers.xml in " + exports +
                              ". In Tally: Import > Masters, then Import > Transactions.");
    const std::string masters = kit::read_file(exports + "/A___B_Co_-Masters.xml");
    const std::string vouchers = kit::read_file(exports + "/A___B_Co_-Vouchers.xml");
    EXPECT_NE(masters.find("<SVCURRENTCOMPANY>A &amp; B Co.</SVCURRENTCOMPANY>"), std::string::npos);
    EXPECT_NE(masters.find("<LEDGER NAME=\"Rent\" ACTION=\"Create\">"), std::string::npos);
    EXPECT_NE(vouchers.find("<VOUCHER VCHTYPE=\"Payment\" ACTION=\"Create\" OBJVIEW=\"Accounting Voucher View\">"),
              std::string::npos);
    EXPECT_NE(vouchers.find("<AMOUNT>-1200.00</AMOUNT>"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(exports)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 2u);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
}

// The root user may write into any folder, so an Exports that is a plain file stands for
// one that cannot be written; a folder read-only to everyone is tried as well.
TEST(ProgramTallyExport, AnExportsFolderThatCannotBeWritten)
{
    for (const bool plain_file : {true, false}) {
        SCOPED_TRACE(plain_file ? "a file named Exports" : "a read-only Exports folder");
        kit::ClassicProgram r(make_company);
        const std::string exports = r.dir.file("Exports");
        if (plain_file) {
            ASSERT_TRUE(kit::write_file(exports, "not a folder"));
        } else {
            fs::create_directories(exports);
            fs::permissions(exports, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            if (geteuid() == 0) continue; // root writes there all the same
        }
        const kit::ProgramRun run = r.play(kExport);
        ASSERT_TRUE(run.done);
        EXPECT_EQ(r.status(), "Cannot write " + exports + "/A___B_Co_-Masters.xml");
        if (!plain_file) {
            EXPECT_TRUE(fs::is_empty(exports));
            fs::permissions(exports, fs::perms::owner_all);
        }
        EXPECT_FALSE(fs::exists(exports + "/A___B_Co_-Masters.xml"));
        EXPECT_FALSE(fs::exists(exports + "/A___B_Co_-Vouchers.xml"));
    }
}

}
