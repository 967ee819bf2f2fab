// The Excel import end to end: a workbook written by openpyxl (inline strings) and the
// same sheet saved by LibreOffice (shared strings) give one plan; the real program,
// headless with QV_PICK_FILE, goes Alt+O, "Excel and bank statements", "Ledgers from
// Excel (.xlsx)", previews and saves it, and SQLite finds the ledgers and one history row.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cloud/users.h"
#include "core/books.h"
#include "core/save_masters.h"
#include "import/excel/plan.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"
#include "tests/ui/classic/excel_books.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/table_preview.h"
#include "ui/classic/import/excel_import.h"
#include "util/xlsx.h"

namespace fs = std::filesystem;

namespace {

// Twelve good ledgers and three bad rows (an unknown group, a short PAN, no name).
const char* const kSheetCsv =
    "Name,Group,State,Opening Balance,Dr/Cr,PAN,Phone,Remarks\n"
    "Asha Stores,Sundry Debtors,Rajasthan,5000,Dr,,9876543210,regular\n"
    "Bina Traders,Debtors,Gujarat,1200,Cr,,,\n"
    "Chand & Co,Creditors,Orissa,,,,,\n"
    "Deep Agencies,Sundry Creditors,,2500,,,,\n"
    "Ekta Mart,Customers,Kerala,,,ABCDE1234F,,\n"
    "Fateh Foods,Suppliers,Punjab,,,,,\n"
    "Gopal Dairy,Sundry Debtors,Atlantis,,,,,\n"
    "Hari Om Steel,Sundry Creditors,27,300,,,,\n"
    "Indu Textiles,Sundry Debtors,Goa,,,,,\n"
    "Jai Hind Motors,Sundry Debtors,,,,,,\n"
    "Kamal Oil,Sundry Creditors,Assam,,,,,\n"
    "Lata Sweets,Sundry Debtors,Bihar,,,,,\n"
    "Mystery Co,Xyz,,,,,,\n"
    "Nanda Paper,Sundry Debtors,,,,ABC,,\n"
    ",Sundry Debtors,,,,,9876543211,\n";

struct Sheets {
    kit::TempDir dir;
    std::string openpyxl = dir.file("ledgers.xlsx");
    std::string calc = dir.file("calc/ledgers.xlsx");
    std::string xls = dir.file("calc/ledgers.xls");
    std::string made; // what the outside programs said when one failed

    Sheets()
    {
        kit::write_file(dir.file("ledgers.csv"), kSheetCsv);
        std::string out;
        // openpyxl writes the cells as the CSV gives them, every one a text.
        if (kit::run_tool("/usr/bin/python3 -c \"import csv,sys,openpyxl; wb=openpyxl.Workbook(); ws=wb.active; "
                          "[ws.append(r) for r in csv.reader(open(sys.argv[1]))]; wb.save(sys.argv[2])\" '" +
                              dir.file("ledgers.csv") + "' '" + openpyxl + "'",
                          &out) != 0)
            made += out;
        const std::string lo = "soffice -env:UserInstallation=file://" + dir.file("lo") + " --headless ";
        if (kit::run_tool("cd '" + dir.path() + "' && " + lo + "--convert-to xlsx --outdir calc ledgers.csv && " + lo +
                              "--convert-to xls --outdir calc ledgers.csv",
                          &out) != 0)
            made += out;
    }
};

std::string read(const std::string& path) { return kit::read_file(path); }

std::string sql(const std::string& db, const std::string& query)
{
    std::string out;
    kit::run_tool("sqlite3 '" + db + "' \"" + query + "\"", &out);
    return out;
}

// A row of a plan as text, for comparing two plans.
std::string row_text(const import_xl::PlanRow& r)
{
    return std::to_string(r.number) + "|" + r.name + "|" + r.action + "|" + r.notes + "|" + std::to_string(r.ledger.grp) +
           "|" + r.ledger.state + "|" + std::to_string(r.ledger.opening) + "|" + r.ledger.pan + "|" + r.ledger.phone;
}

}

TEST(ProgramExcelImport, OneSheetFromOpenpyxlAndLibreOfficeGivesOnePlan)
{
    Sheets s;
    ASSERT_TRUE(fs::exists(s.openpyxl) && fs::exists(s.calc) && fs::exists(s.xls)) << s.made;
    test::MenusHost h;
    h.open_new_company();
    const import_xl::Plan a = import_xl::ledger_rules(h.app.books, read_xlsx_sheet(read(s.openpyxl), 0));
    const import_xl::Plan b = import_xl::ledger_rules(h.app.books, read_xlsx_sheet(read(s.calc), 0));
    // LibreOffice keeps its texts as shared strings; openpyxl writes them inline.
    EXPECT_NE(read(s.calc).find("sharedStrings"), std::string::npos);
    ASSERT_EQ(a.rows.size(), 15u);
    ASSERT_EQ(b.rows.size(), a.rows.size());
    for (size_t i = 0; i < a.rows.size(); ++i) EXPECT_EQ(row_text(b.rows[i]), row_text(a.rows[i]));
    EXPECT_EQ(b.columns_read, a.columns_read);
    EXPECT_EQ(b.columns_ignored, (std::vector<std::string>{"Remarks"}));

    // The preview of the openpyxl sheet, as the program shows it.
    setenv("QV_PICK_FILE", s.openpyxl.c_str(), 1);
    import_excel(h.app, false);
    auto* view = h.top_as<TablePreview>();
    ASSERT_NE(view, nullptr) << h.app.status_line.text;
    EXPECT_EQ(view->accept_caption, "save 12 ledgers (3 with errors left out)");
    EXPECT_EQ(view->cards.size(), 5u);
    EXPECT_EQ(view->message, "Columns read: Name, Group, State, Opening Balance, Dr/Cr, PAN, Phone     Not used: Remarks");
    h.app.pop();

    // An old .xls saved by LibreOffice is refused before it is read.
    setenv("QV_PICK_FILE", s.xls.c_str(), 1);
    import_excel(h.app, false);
    unsetenv("QV_PICK_FILE");
    EXPECT_EQ(h.app.status_line.text, "This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)");
    EXPECT_EQ(h.top_as<TablePreview>(), nullptr);
}

TEST(ProgramExcelImport, AltOImportsLedgersFromExcel)
{
    Sheets s;
    ASSERT_TRUE(fs::exists(s.openpyxl)) << s.made;
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f); });
    const std::string before = sql(p.db, "SELECT COUNT(*) FROM ledgers");
    setenv("QV_PICK_FILE", s.openpyxl.c_str(), 1);
    // Alt+O, "Excel and bank statements" (E), "Ledgers from Excel (.xlsx)" (the first
    // row), the preview's Ctrl+A; the status line is written out after it.
    const kit::ProgramRun run = p.play("test{ENTER}%oe{ENTER}{WAIT}^a{WAIT}^{F11}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x");
    unsetenv("QV_PICK_FILE");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), "12 ledger(s) imported from Excel");
    EXPECT_EQ(std::stoi(sql(p.db, "SELECT COUNT(*) FROM ledgers")) - std::stoi(before), 12);
    EXPECT_EQ(sql(p.db, "SELECT COUNT(*) FROM history WHERE action='Imported'"), "1\n");
    EXPECT_EQ(sql(p.db, "SELECT name FROM history WHERE action='Imported'"), "12 from Excel\n");
    EXPECT_EQ(sql(p.db, "SELECT opening || ' ' || state FROM ledgers WHERE name='Bina Traders'"), "-120000 Gujarat\n");
    EXPECT_EQ(sql(p.db, "SELECT COUNT(*) FROM ledgers WHERE name IN ('Mystery Co','Nanda Paper')"), "0\n");
}

namespace {

using exceltest::books_dump;
using exceltest::openpyxl_book;

}

// A failed import rolls back and leaves the masters in memory as the file holds them, so
// a good import after it in the same run saves exactly what its preview says. The files
// are picked in the Classic file picker from the home folder.
TEST(ProgramExcelImport, AGoodImportAfterAFailedOneSavesWhatItSays)
{
    kit::ClassicProgram p([](const kit::ProgramFolder& f) {
        const std::string path = kit::create_test_traders(f, "Rajasthan", true);
        Books b;
        b.open(path);
        Item washer;
        washer.name = "Washer";
        washer.unit = b.unit_by_symbol("Nos")->id;
        save_item(b, washer, nullptr);
        return path;
    });
    const std::string home = p.dir.file("home");
    fs::create_directories(home);
    kit::TempDir made;
    const std::pair<const char*, const char*> books[] = {
        {"a-ledgers-bad.xlsx", "Name,Alias,Group\nAlpha One,,Debtors\nGamma Three,Delta,Debtors\nDelta,,Debtors\n"},
        {"b-ledgers-good.xlsx", "Name,Alias,Group\nAlpha One,,Debtors\nGamma Three,Delta,Debtors\n"},
        {"c-items-bad.xlsx", "Name,Alias,Group,Opening Qty,Opening Rate\nBolt,,Spares,10 Trays,5\n"
                             "Nut,Washer,Spares,20 Trays,2\n"},
        {"d-items-good.xlsx", "Name,Group,Opening Qty,Opening Rate\nBolt,Spares,10 Trays,5\n"},
    };
    for (const auto& [name, csv] : books) {
        const std::string path = openpyxl_book(made, name, csv);
        ASSERT_TRUE(fs::exists(path)) << name;
        fs::copy_file(path, home + "/" + name);
    }
    p.program.set_env("HOME", home);
    unsetenv("QV_PICK_FILE");
    // Alt+O, "Excel and bank statements" opens the Import menu on "Ledgers from Excel"; the
    // picker lists the four files in name order. Ctrl+A saves; a refused save is discarded
    // with Esc, y, and the menu below keeps its row.
    const std::string save = "{ENTER}{WAIT}^a{WAIT}", drop = "{ESC}y{WAIT}";
    const kit::ProgramRun run = p.play("test{ENTER}%oe{WAIT}{ENTER}{WAIT}" + save + drop +              // a: refused
                                           "{ENTER}{WAIT}{DOWN}" + save +                              // b: saved
                                           "{DOWN}{ENTER}{WAIT}{DOWN}{DOWN}" + save + drop +           // c: refused
                                           "{ENTER}{WAIT}{DOWN}{DOWN}{DOWN}" + save +                  // d: saved
                                           "^{F11}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x",
                                       120000);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), "1 stock item(s) imported from Excel");
    EXPECT_EQ(sql(p.db, "SELECT name || '/' || alias FROM ledgers WHERE name IN ('Alpha One','Gamma Three','Delta') "
                        "ORDER BY name"),
              "Alpha One/\nGamma Three/Delta\n");
    EXPECT_EQ(sql(p.db, "SELECT name FROM history WHERE action='Imported' ORDER BY id"), "2 from Excel\n1 from Excel\n");
    EXPECT_EQ(sql(p.db, "SELECT i.name || '/' || g.name || '/' || u.symbol FROM items i JOIN stock_groups g ON "
                        "g.id=i.grp JOIN units u ON u.id=i.unit WHERE i.name IN ('Bolt','Nut')"),
              "Bolt/Spares/Trays\n");
    EXPECT_EQ(sql(p.db, "SELECT COUNT(*) FROM stock_groups WHERE name='Spares'"), "1\n");
    // A fresh load of the masters finds what the file holds.
    Books fresh;
    fresh.open(p.db);
    ASSERT_NE(fresh.ledger_by_name("Delta"), nullptr);
    EXPECT_EQ(fresh.ledger_by_name("Delta")->name, "Gamma Three");
    ASSERT_NE(fresh.item_by_name("Bolt"), nullptr);
    EXPECT_NE(fresh.stock_group_by_id(fresh.item_by_name("Bolt")->grp), nullptr);
}

// A role that may import data but not make masters is refused at the start of both Excel
// imports, in the openers' words, and the books stay as they were; with every right the
// import goes on as before.
TEST(ProgramExcelImport, ARoleWithoutMastersWritesNothing)
{
    kit::TempDir made;
    const std::string book = openpyxl_book(made, "ledgers.xlsx", "Name,Group\nAsha Stores,Debtors\n");
    ASSERT_TRUE(fs::exists(book));
    kit::ClassicProgram p([](const kit::ProgramFolder& f) {
        const std::string path = kit::create_test_traders(f, "Rajasthan", true);
        Books b;
        b.open(path);
        users::save_role(b.db, "", users::Role{"Importer", {"import_data", "view_reports", "enter_vouchers"}, false});
        users::save_user(b.db, "", users::User{"Ram", "admin", true, ""}, "secret");
        users::save_user(b.db, "", users::User{"Sita", "Importer", true, ""}, "sita-pw");
        return path;
    });
    p.program.set_env("QV_PICK_FILE", book);
    const std::string quit = "{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";
    kit::ProgramRun run = p.play("test{ENTER}sita{ENTER}sita-pw^a{WAIT}" + quit, 120000);
    EXPECT_EQ(run.exit_status, 0);
    const std::string before = books_dump(p.db);
    run = p.play("test{ENTER}sita{ENTER}sita-pw^a{WAIT}%oe{WAIT}{ENTER}{WAIT}^{F11}" + quit, 120000);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(p.status(), "Your role cannot create or alter masters");
    run = p.play("test{ENTER}sita{ENTER}sita-pw^a{WAIT}%oe{WAIT}{DOWN}{ENTER}{WAIT}^{F11}" + quit, 120000);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), "Your role cannot create or alter masters");
    EXPECT_EQ(books_dump(p.db), before);
    EXPECT_EQ(sql(p.db, "SELECT COUNT(*) FROM ledgers WHERE name='Asha Stores'"), "0\n");

    // The administrator imports the same sheet.
    run = p.play("test{ENTER}ram{ENTER}secret^a{WAIT}%oe{WAIT}{ENTER}{WAIT}^a{WAIT}^{F11}" + quit, 120000);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(p.status(), "1 ledger(s) imported from Excel");
    EXPECT_EQ(sql(p.db, "SELECT COUNT(*) FROM ledgers WHERE name='Asha Stores'"), "1\n");
}
