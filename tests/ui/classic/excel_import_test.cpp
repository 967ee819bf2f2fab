// The Excel import screens in a headless App: the file named by QV_PICK_FILE read into
// a preview (tiles, caption, note, rows), Ctrl+A saving it, the refusals of bad files,
// empty sheets, plans with nothing to save and roles without the right, the blank
// templates read back by our reader, openpyxl and LibreOffice, an opening that
// LibreOffice turned into a date, the "Import" menu and the Classic file picker.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cloud/users.h"
#include "import/excel/plan.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/program.h"
#include "tests/ui/classic/menus_host.h"
#include "app/jobs.h"
#include "ui/classic/framework/file_picker.h"
#include "ui/classic/framework/menu_screen.h"
#include "ui/classic/framework/table_preview.h"
#include "ui/classic/import/excel_import.h"
#include "util/xlsx.h"
#include "util/xlsx_writer.h"

namespace fs = std::filesystem;

namespace {

using test::MenusHost;

// Sets QV_PICK_FILE for one test; unset again at its end.
struct PickFile {
    // The value overwrites whatever was set, and the destructor unsets it instead of putting an
    // earlier value back, so two of these must not be alive at once. Loops build one per round for
    // that reason.
    explicit PickFile(const std::string& path) { setenv("QV_PICK_FILE", path.c_str(), 1); }
    ~PickFile() { unsetenv("QV_PICK_FILE"); }
};

// Returns the path it was given, so a call can sit inside a PickFile or a row of a case table. The
// mode is binary and the length comes from the string, so zero bytes survive. A failed open is
// silent and still returns the path, which shows up later as an import that cannot open its file.
std::string write(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// A named pipe nobody writes to: opening it for reading would wait for ever.
std::string fifo(const std::string& path)
{
    ::mkfifo(path.c_str(), 0600);
    return path;
}

// A sparse file of that many bytes.
std::string sized(const std::string& path, size_t bytes)
{
    // The file must exist before resize_file can stretch it, hence the two bytes first; the rest
    // up to the wanted size reads as zeros.
    write(path, "PK");
    fs::resize_file(path, bytes);
    return path;
}

// Gives an empty string when the file cannot be opened, so a template that was not saved fails at
// the row count in the caller.
std::string read(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        // Only the n bytes just read are appended, so a short last block adds nothing stale from
        // the buffer; a count of 0 ends the loop.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Twelve good ledgers and three bad rows under the template's headings.
std::vector<std::vector<std::string>> fifteen_ledgers()
{
    // The headings take sheet row 1, so "Party 1" is sheet row 2 but row 0 of the preview. The
    // tests rely on this shift: "Party N" is preview row N - 1.
    std::vector<std::vector<std::string>> rows{import_xl::ledger_headings()};
    for (int i = 1; i <= 12; ++i) {
        // One cell for each of the fifteen headings: 2 is the group, 6 the state, 12 the PAN, 13
        // the opening balance and 14 its Dr/Cr.
        std::vector<std::string> r(15);
        r[0] = "Party " + std::to_string(i);
        r[2] = i % 2 ? "Sundry Debtors" : "Creditors";
        // "Atlantis" is no known state. Party 3 is still imported but carries the one warning the
        // preview test counts.
        r[6] = i == 3 ? "Atlantis" : "Rajasthan";
        // Only Party 5 has an opening, and its Dr/Cr cell stays empty, so the preview has to
        // settle the side itself and shows "5,000.00 Dr".
        r[13] = i == 5 ? "5000" : "";
        rows.push_back(r);
    }
    // The bad rows stop at the last cell they need, so they also show that rows shorter than the
    // headings are accepted. This one fails on a group that does not exist.
    rows.push_back({"Bad Group", "", "Xyz"});
    // "ABC" stands at index 12, under PAN.
    rows.push_back({"Bad Pan", "", "Debtors", "", "", "", "", "", "", "", "", "", "ABC"});
    // No name, but a group and a phone number, so the row is not blank: it counts as a row with an
    // error instead of being passed over.
    rows.push_back({"", "", "Debtors", "", "", "", "", "", "9876543210"});
    return rows;
}

// A host with a company already open, since the imports need books to check against and save into.
// Files live in the host's temporary folder.
struct ImportHost : MenusHost {
    ImportHost() { open_new_company(); }
    std::string file(const std::string& name) const { return dir.file(name); }
    // Runs on the app's own database connection, so it also sees rows of a save that is not
    // finished. It returns the single integer of any query, and the tests read opening amounts
    // with it too.
    int64_t count(const std::string& sql) { return app.books.db.scalar_int(sql); }
};

}

// Follows the fifteen ledgers from sheet to preview to books. The view pointer is read only before
// Ctrl+A, because saving takes the preview off the stack.
TEST(ExcelImportScreens, PreviewAndSave)
{
    ImportHost h;
    PickFile pick(write(h.file("ledgers.xlsx"), make_xlsx("Ledgers", fifteen_ledgers())));
    import_excel(h.app, false);
    auto* view = h.top_as<TablePreview>();
    ASSERT_NE(view, nullptr) << h.app.status_line.text;
    EXPECT_EQ(view->title(), "Import Ledgers from Excel");
    EXPECT_EQ(view->subtitle, "Test Traders   ledgers.xlsx   sheet Ledgers");
    std::vector<std::string> tiles;
    for (const PreviewCard& c : view->cards) tiles.push_back(c.caption + "=" + c.value);
    // The twelve new and three left-out rows make up the fifteen. The row with a warning is one of
    // the new ones, not a further group.
    EXPECT_EQ(tiles, (std::vector<std::string>{"ROWS=15", "NEW=12", "ALTERED (ALREADY THERE)=0", "WITH A WARNING=1",
                                               "LEFT OUT (ERRORS / NO OPENING)=3"}));
    EXPECT_EQ(view->accept_caption, "save 12 ledgers (3 with errors left out)");
    // A result of 0 from rfind started at position 0 means the message begins with this text; what
    // follows it is not checked.
    EXPECT_EQ(view->message.rfind("Columns read: Name, Alias, Group, Maintain Bill by Bill (Yes/No)", 0), 0u)
        << view->message;
    ASSERT_EQ(view->rows.size(), 15u);
    EXPECT_EQ(view->rows[0].cells, (std::vector<std::string>{"2", "Party 1", "Create", "Sundry Debtors", "Rajasthan",
                                                             "", "", ""}));
    // Preview row 2 is Party 3 with the unknown state: style 1 marks a warning, and style 2 below
    // marks an error.
    EXPECT_EQ(view->rows[2].style, 1);
    EXPECT_EQ(view->rows[4].cells[6], "5,000.00 Dr");
    // A blank opening stays blank in the preview rather than showing as zero, though it is stored
    // as 0, as the last check here shows for Party 4.
    EXPECT_EQ(view->rows[3].cells[6], "");
    // The twelve good ledgers fill preview rows 0 to 11, so row 12 is "Bad Group".
    EXPECT_EQ(view->rows[12].style, 2);
    EXPECT_EQ(view->rows[12].cells[7], "Group 'Xyz' not found");

    // Taken before the save so that only its own entries are counted: the twelve ledgers together
    // add one history row, not one each.
    const int64_t history = h.count("SELECT COUNT(*) FROM history");
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "12 ledger(s) imported from Excel");
    EXPECT_EQ(h.top_as<TablePreview>(), nullptr);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Party %'"), 12);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM history") - history, 1);
    EXPECT_EQ(h.count("SELECT opening FROM ledgers WHERE name='Party 4'"), 0);
}

// Each refusal must name its reason in the status line and open no preview, whether the trouble is
// the kind of file, its size or the contents of its sheet.
TEST(ExcelImportScreens, FilesThatCannotBeRead)
{
    ImportHost h;
    const std::string not_xlsx = "This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)";
    struct Case {
        const char* id;
        std::string path;
        std::string status;
    };
    // All the files are made while this table is built, before the first import. The sheet with
    // headings only has a second row of an empty cell and a space, which counts as no row. The
    // large file is one byte past the limit.
    const std::vector<Case> cases{
        {"3 bytes", write(h.file("tiny.xlsx"), "PK\x03"), not_xlsx},
        {"old xls", write(h.file("old.xls"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest"), not_xlsx},
        {"missing", h.file("nowhere.xlsx"), "Cannot open " + h.file("nowhere.xlsx")},
        {"fifo", fifo(h.file("pipe.xlsx")), h.file("pipe.xlsx") + " is not a file that can be read"},
        {"device", "/dev/zero", "/dev/zero is not a file that can be read"},
        {"folder", h.file(""), h.file("") + " is not a file that can be read"},
        {"past the bound", sized(h.file("big.xlsx"), xlsx_max_file + 1), "big.xlsx is larger than 64 MB"},
        {"headings only",
         write(h.file("empty.xlsx"), make_xlsx("Ledgers", {import_xl::ledger_headings(), {"", " "}})),
         "The sheet has headings but no rows below them"},
        {"no name", write(h.file("noname.xlsx"), make_xlsx("Ledgers", {{"Group"}, {"Debtors"}})),
         "No 'Name' column found in the first rows of the sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PickFile pick(c.path);
        // Clears the last case's message, so that a refusal which says nothing cannot pass on old
        // text.
        h.app.status("", false);
        // Nothing waits for a writer or reads without end: the answer comes at once.
        const auto t0 = std::chrono::steady_clock::now();
        import_excel(h.app, false);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kit::scaled_ms(5000)));
        EXPECT_EQ(h.app.status_line.text, c.status);
        EXPECT_EQ(h.top_as<TablePreview>(), nullptr);
    }
    // An empty value is a cancel: nothing happens and nothing is said.
    PickFile cancel("");
    // The last case left a message, so it is cleared first. An empty value is not the same as an
    // unset one: the FilePicker test unsets the variable to get the picker itself.
    h.app.status("", false);
    import_excel(h.app, true);
    EXPECT_EQ(h.app.status_line.text, "");
}

// Row A names an unknown group and row B none at all, so both are errors and the plan has nothing
// to write. Ctrl+A then explains itself and leaves the preview open.
TEST(ExcelImportScreens, NothingToSaveKeepsThePreview)
{
    ImportHost h;
    PickFile pick(write(h.file("bad.xlsx"), make_xlsx("Ledgers", {{"Name", "Group"}, {"A", "Xyz"}, {"B", ""}})));
    import_excel(h.app, false);
    auto* view = h.top_as<TablePreview>();
    ASSERT_NE(view, nullptr) << h.app.status_line.text;
    EXPECT_EQ(view->accept_caption, "save 0 ledgers (2 with errors left out)");
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "No row can be saved - correct the errors in the sheet and import again");
    // Compares the pointers: it is the same screen that stays, not a new preview built in its
    // place.
    EXPECT_EQ(h.top_as<TablePreview>(), view);
}

TEST(ExcelImportScreens, ARoleWithoutImportIsRefused)
{
    ImportHost h;
    PickFile pick(write(h.file("ledgers.xlsx"), make_xlsx("Ledgers", fifteen_ledgers())));
    h.app.set_local_user("Asha", "viewer");
    // The screen on top before the attempts; each refusal must leave exactly this one there, with
    // no menu or preview pushed over it.
    Screen* below = h.app.top();
    // The three ways in are tried in turn: the menu, the ledger import and the item import. The
    // picked workbook is a good one, so the refusal can only come from the role.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        h.app.status("", false);
        if (i == 0) import_tools_menu(h.app);
        if (i == 1) import_excel(h.app, false);
        if (i == 2) import_excel(h.app, true);
        EXPECT_EQ(h.app.status_line.text, "Your role cannot import data into this company");
        EXPECT_EQ(h.app.top(), below);
    }
}

// A role that may import but not make or alter masters is refused before the file is
// read, in the words of the openers, and nothing reaches the books.
TEST(ExcelImportScreens, ARoleWithoutMastersIsRefusedBeforeTheFile)
{
    ImportHost h;
    PickFile pick(write(h.file("ledgers.xlsx"), make_xlsx("Ledgers", fifteen_ledgers())));
    users::save_role(h.app.books.db, "", users::Role{"Importer", {"import_data", "view_reports"}, false});
    h.app.set_local_user("Asha", "Importer");
    // Without this right the import would be refused with the other message, and the check on
    // masters would not be reached.
    ASSERT_TRUE(h.app.can("import_data"));
    // Counted after the role is saved, so anything that saving it may have written is not taken
    // for the import's work.
    const int64_t ledgers = h.count("SELECT COUNT(*) FROM ledgers");
    const int64_t history = h.count("SELECT COUNT(*) FROM history");
    Screen* below = h.app.top();
    for (bool items : {false, true}) {
        SCOPED_TRACE(items);
        h.app.status("", false);
        import_excel(h.app, items);
        EXPECT_EQ(h.app.status_line.text, "Your role cannot create or alter masters");
        EXPECT_TRUE(h.app.status_line.error);
        EXPECT_EQ(h.app.top(), below);
    }
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers"), ledgers);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM history"), history);
}

TEST(ExcelImportScreens, ImportMenu)
{
    ImportHost h;
    import_tools_menu(h.app);
    auto* m = h.top_as<MenuScreen>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title().find("Import") != std::string::npos, true);
    std::vector<std::string> rows;
    // A "#" in front marks the header rows, so one list checks the order, the grouping and which
    // rows are headers.
    for (const MenuItem& r : m->shown) rows.push_back((r.header ? "#" : "") + r.label);
    EXPECT_EQ(rows, (std::vector<std::string>{"#Excel", "Ledgers from Excel (.xlsx)", "Stock Items from Excel (.xlsx)",
                                              "Blank Excel template - Ledgers", "Blank Excel template - Stock Items",
                                              "#Bank", "Bank Statement (PDF)"}));
    // The menu opens on row 1 because row 0 is the "Excel" header. One Down from here therefore
    // reaches the Stock Items entry used below.
    EXPECT_EQ(m->shown[size_t(m->selected)].label, "Ledgers from Excel (.xlsx)");
    // The Stock Items entry reaches the item import: a stock-item sheet opens its preview.
    PickFile pick(write(h.file("items.xlsx"),
                        make_xlsx("Stock Items", {import_xl::item_headings(),
                                                  {"Sugar", "", "", "", "Kg", "", "1701", "5", "", "", "10", "40"}})));
    h.keys("{DOWN}{ENTER}");
    auto* view = h.top_as<TablePreview>();
    ASSERT_NE(view, nullptr) << h.app.status_line.text;
    EXPECT_EQ(view->title(), "Import Stock Items from Excel");
    // The sheet gives a quantity of 10 and a rate of 40 but no opening value, so the preview works
    // it out: 10 x 40 = 400.00.
    EXPECT_EQ(view->rows[0].cells, (std::vector<std::string>{"2", "Sugar", "Create", "Kg", "1701", "5", "10", "400.00",
                                                             ""}));
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "1 stock item(s) imported from Excel");
    // The preview was pushed over the menu, so saving it uncovers the same menu again.
    EXPECT_EQ(h.top_as<MenuScreen>(), m);
}

TEST(ExcelImportScreens, TemplatesReadBackAndImport)
{
    ImportHost h;
    // A missing program does not stop the test: the checks with our own reader still run for both
    // templates, and the two expectations at the end then report what is missing.
    const bool openpyxl = kit::have_tool("/usr/bin/python3 -c 'import openpyxl'");
    const bool calc = kit::have_tool("soffice --version");
    for (bool items : {false, true}) {
        SCOPED_TRACE(items ? "items" : "ledgers");
        save_import_template(h.app, items);
        const std::string path = h.app.exports_dir + (items ? "/StockItems-Template.xlsx" : "/Ledgers-Template.xlsx");
        EXPECT_EQ(h.app.status_line.text, "Template saved: " + path);
        const XlsxRows rows = read_xlsx_sheet(read(path), 0);
        // One heading row and one sample row. It is an ASSERT because the headings are read by
        // index next.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], items ? import_xl::item_headings() : import_xl::ledger_headings());
        EXPECT_EQ(xlsx_sheet_names(read(path)), std::vector<std::string>{items ? "Stock Items" : "Ledgers"});

        std::string out;
        // Python prints each row joined with "|" and empty cells as nothing, so the first line of
        // the output is the heading row. The newline in front of the sample text ties it to the
        // start of a row.
        if (openpyxl) {
            EXPECT_EQ(kit::run_tool("/usr/bin/python3 -W ignore -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1])."
                                    "active; [print('|'.join('' if c is None else str(c) for c in r)) for r in "
                                    "ws.iter_rows(values_only=True)]\" '" + path + "'",
                                    &out),
                      0)
                << out;
            EXPECT_EQ(out.substr(0, out.find('\n')), items ? "Name|Alias|Group|Category|Unit|Type (Goods/Services)|"
                                                             "HSN/SAC|GST Rate %|Cess %|Cess per Unit|Opening Quantity|"
                                                             "Opening Rate|Opening Value|Selling Price|Part No"
                                                           : "Name|Alias|Group|Maintain Bill by Bill (Yes/No)|Default "
                                                             "Credit Period (days)|Address|State|Pincode|Phone|Email|"
                                                             "Registration Type|GSTIN|PAN|Opening Balance|Dr/Cr");
            EXPECT_NE(out.find(items ? "\nSugar 1 Kg||Grocery||Kg|Goods|1701|5|||100|40|4000|45|" : "\nSharma Traders|ST|"),
                      std::string::npos)
                << out;
        }
        if (calc) {
            // Serves both as LibreOffice's profile folder and as the place for the CSV, which
            // keeps the run apart from the user's own profile. The commands are joined with &&, so
            // a failed conversion gives a non-zero result and no CSV is printed.
            const std::string lo = h.file("lo");
            EXPECT_EQ(kit::run_tool("cd '" + h.dir.path() + "' && soffice -env:UserInstallation=file://" + lo +
                                        " --headless --convert-to csv --outdir '" + lo + "' '" + path + "' && cat '" + lo +
                                        (items ? "/StockItems-Template.csv'" : "/Ledgers-Template.csv'"),
                                    &out),
                      0)
                << out;
            EXPECT_NE(out.find(items ? "Name,Alias,Group,Category,Unit," : "Name,Alias,Group,Maintain Bill by Bill"),
                      std::string::npos)
                << out;
            EXPECT_NE(out.find(items ? "Sugar 1 Kg,,Grocery,,Kg,Goods,1701,5,,,100,40,4000,45," : "Sharma Traders,ST,"),
                      std::string::npos)
                << out;
        }
        // The template imported unchanged gives one "Create" row that saves.
        const import_xl::Plan plan =
            items ? import_xl::item_rules(h.app.books, rows) : import_xl::ledger_rules(h.app.books, rows);
        // Only the sample row may become a plan row; the headings are used to find the columns.
        // The ASSERT guards the index below it.
        ASSERT_EQ(plan.rows.size(), 1u);
        EXPECT_EQ(plan.rows[0].action, "Create") << plan.rows[0].notes;
        // The plan is applied directly, without the preview screen, and the returned count is the
        // number of rows saved.
        EXPECT_EQ(import_xl::apply_plan(h.app.books, plan), 1);
    }
    EXPECT_TRUE(openpyxl) << "python3-openpyxl is needed";
    EXPECT_TRUE(calc) << "LibreOffice Calc is needed";
}

// LibreOffice turns a typed "01/04/2026" into a date by itself (day 46113 in an
// Indian locale): the opening is refused with its cell named, as the text is,
// and the ledger's other cells and rows go through.
TEST(ExcelImportScreens, AnOpeningThatIsADateIsRefused)
{
    if (!kit::have_tool("soffice --version")) GTEST_SKIP() << "LibreOffice is not installed";
    ImportHost h;
    // The quotes around "5,000" keep its comma from splitting the cell. Rows 2 and 4 hold the same
    // day typed in two ways, and both become date cells.
    write(h.file("ledgers.csv"), "Name,Group,Opening Balance\nAsha Traders,Sundry Debtors,01/04/2026\n"
                                 "Ravi Stores,Sundry Debtors,\"5,000\"\nMohan Lal,Sundry Debtors,1-Apr-2026\n");
    std::string out;
    // 44 and 34 in the filter options are the character codes of the comma and the double quote.
    // The output folder is relative, which is why the command first changes into the temporary
    // folder.
    ASSERT_EQ(kit::run_tool("cd '" + h.dir.path() + "' && soffice -env:UserInstallation=file://" + h.file("lo") +
                                " --headless --infilter=CSV:44,34,76,1,,16393 --convert-to xlsx --outdir calc ledgers.csv",
                            &out),
              0)
        << out;
    PickFile pick(h.file("calc/ledgers.xlsx"));
    import_excel(h.app, false);
    auto* view = h.top_as<TablePreview>();
    ASSERT_NE(view, nullptr) << h.app.status_line.text;
    ASSERT_EQ(view->rows.size(), 3u);
    EXPECT_EQ(view->rows[0].cells[2], "Error");
    EXPECT_EQ(view->rows[0].cells[7], "Opening balance '01/04/2026' in cell C2 is a date, not a number");
    EXPECT_EQ(view->rows[1].cells[6], "5,000.00 Dr");
    EXPECT_EQ(view->rows[2].cells[2], "Error");
    // The sheet was typed as "1-Apr-2026", but the cell now holds only the day, so the message
    // writes it in the same day-first form as the row above. It is the third data row, hence C4.
    EXPECT_EQ(view->rows[2].cells[7], "Opening balance '01/04/2026' in cell C4 is a date, not a number");
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "1 ledger(s) imported from Excel");
    // A refused opening leaves out the whole ledger; it is not created with a zero opening.
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers WHERE name IN ('Asha Traders', 'Mohan Lal')"), 0);
    // Openings are stored in hundredths: 5,000.00 becomes 500000, positive for a debit.
    EXPECT_EQ(h.count("SELECT opening FROM ledgers WHERE name='Ravi Stores'"), 500000);
}

// Workbooks written by openpyxl with dates (1/4 typed for a quarter kilo became 1-Apr-2026,
// day 46113) and formulas whose value openpyxl keeps not, in the number columns of both
// imports: each such row is refused by its cell, the others go through; the items' first
// sheet is hidden behind a visible one, and each preview names the sheet it read.
TEST(ExcelImportScreens, DatesAndFormulasWithoutValuesInNumberColumnsAreRefusedByRow)
{
    if (!kit::have_tool("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "python3-openpyxl is not installed";
    ImportHost h;
    const std::string script = h.file("books.py");
    // The first argument receives the item workbook and the second the ledgers. "Items" is hidden
    // and "Notes" is made the active sheet, so an import that followed the active sheet would find
    // no stock items. openpyxl writes a formula without working it out, so '=2*5' reaches the
    // importer with no value.
    write(script, "import datetime, sys, openpyxl\n"
                  "d = datetime.date\n"
                  "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Items'; ws.sheet_state = 'hidden'\n"
                  "for r in [['Name', 'Unit', 'Opening Quantity', 'Opening Rate', 'GST Rate %', 'Selling Price'],\n"
                  "          ['Quarter Kg Tea', 'Kg', d(2026, 4, 1), 400, 5, 450],\n"
                  "          ['Green Tea', 'Kg', 10, d(2026, 1, 5), 5, 450],\n"
                  "          ['Masala Tea', 'Kg', '=2*5', 300, 5, 350],\n"
                  "          ['Lemon Tea', 'Kg', 4, 200, '=B5', 250],\n"
                  "          ['Black Tea', 'Kg', 5, 200, 5, 260]]:\n"
                  "    ws.append(r)\n"
                  "wb.create_sheet('Notes').append(['Stock as counted on 31 March'])\n"
                  "wb.active = 1\n"
                  "wb.save(sys.argv[1])\n"
                  "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Ledgers'\n"
                  "for r in [['Name', 'Group', 'Opening Balance', 'Default Credit Period (days)'],\n"
                  "          ['Asha Traders', 'Sundry Debtors', d(2026, 4, 1), 30],\n"
                  "          ['Ravi Stores', 'Sundry Debtors', '=1000*2', 30],\n"
                  "          ['Mohan Lal', 'Sundry Debtors', 500, d(2026, 1, 30)],\n"
                  "          ['Gita Stores', 'Sundry Debtors', 700, 15]]:\n"
                  "    ws.append(r)\n"
                  "wb.save(sys.argv[2])\n");
    std::string out;
    ASSERT_EQ(kit::run_tool("/usr/bin/python3 '" + script + "' '" + h.file("items.xlsx") + "' '" + h.file("ledgers.xlsx") + "'",
                            &out),
              0)
        << out;
    // The common end of each formula message; the table puts the field and the cell in front of
    // it.
    const std::string formula = " is a formula whose value the workbook does not hold - open it in Excel and save it again";
    struct Case {
        bool items;
        const char* subtitle;
        std::vector<std::pair<const char*, std::string>> notes; // each row's action and note
        const char* saved;
        const char* left_out; // the names the books must not hold
    };
    // Cells are named as in the sheet: the headings are row 1, so the first data row is 2, and the
    // third column is C. Dates are shown day first, so date(2026, 1, 5) reads '05/01/2026'.
    const Case cases[] = {
        {true,
         "Test Traders   items.xlsx   sheet Items (hidden)",
         {{"Error", "Opening quantity '01/04/2026' in cell C2 is a date, not a number"},
          {"Error", "Opening rate '05/01/2026' in cell D3 is a date, not a number"},
          {"Error", "Opening quantity in cell C4" + formula},
          {"Error", "GST rate in cell E5" + formula},
          {"Create", ""}},
         "1 stock item(s) imported from Excel",
         "SELECT COUNT(*) FROM items WHERE name<>'Black Tea'"},
        {false,
         "Test Traders   ledgers.xlsx   sheet Ledgers",
         {{"Error", "Opening balance '01/04/2026' in cell C2 is a date, not a number"},
          {"Error", "Opening balance in cell C3" + formula},
          {"Error", "Credit period '30/01/2026' in cell D4 is a date, not a number"},
          {"Create", ""}},
         "1 ledger(s) imported from Excel",
         "SELECT COUNT(*) FROM ledgers WHERE name IN ('Asha Traders', 'Ravi Stores', 'Mohan Lal')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items ? "items" : "ledgers");
        PickFile pick(h.file(c.items ? "items.xlsx" : "ledgers.xlsx"));
        import_excel(h.app, c.items);
        auto* view = h.top_as<TablePreview>();
        ASSERT_NE(view, nullptr) << h.app.status_line.text;
        EXPECT_EQ(view->subtitle, c.subtitle);
        // The notes are matched by position, so the counts must agree before either list is
        // indexed.
        ASSERT_EQ(view->rows.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(view->rows[i].cells[2], c.notes[i].first) << i;
            // The note is the last cell in both previews, but they differ in width: a ledger row
            // has eight cells and an item row nine.
            EXPECT_EQ(view->rows[i].cells.back(), c.notes[i].second) << i;
        }
        h.key(test::vk('A', true));
        EXPECT_EQ(h.app.status_line.text, c.saved);
        EXPECT_EQ(h.count(c.left_out), 0);
    }
    // The accepted ledger keeps both number columns: 700 is stored as 70000 hundredths, and the
    // credit period as 15 days.
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers WHERE name='Gita Stores' AND opening=70000 AND credit_days=15"), 1);
}

TEST(ExcelImportScreens, FilePicker)
{
    ImportHost h;
    // With the variable set, the import tests get their file without a picker; here the picker's
    // own screen is wanted.
    unsetenv("QV_PICK_FILE");
    const std::string root = h.file("pick");
    fs::create_directories(root + "/Sub");
    fs::create_directories(root + "/Another");
    write(root + "/b.xlsx", "x");
    write(root + "/A.XLSX", "x");
    write(root + "/notes.txt", "x");
    write(root + "/Sub/inner.xlsx", "x");
    const char* home = getenv("HOME");
    // Copied into a string because the pointer from getenv may no longer hold after setenv changes
    // the variable.
    const std::string old_home = home ? home : "";
    setenv("HOME", root.c_str(), 1);
    // The callback writes here by reference when a file is chosen, which is after pick_file has
    // returned, so the string has to outlive the picker.
    std::string picked;
    pick_file(h.app, {{"Excel workbook (*.xlsx)", "*.xlsx"}, {"All files", "*.*"}},
              [&picked](const std::string& p) { picked = p; });
    // The picker has listed its starting folder by now, so HOME can go back at once. A failed
    // ASSERT further down then cannot leave it changed for other tests.
    setenv("HOME", old_home.c_str(), 1);
    auto* m = h.top_as<MenuScreen>();
    ASSERT_NE(m, nullptr);
    // Looks up the top screen on each call instead of keeping m, so it reads whatever list is
    // shown after a change of folder or filter.
    auto labels = [&] { return test::labels(h.top_as<MenuScreen>()->shown); };
    // Folders come first and end in a slash. The filter ignores case, so "A.XLSX" matches
    // "*.xlsx", while "notes.txt" stays hidden until Tab switches to all files.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Another/", "Sub/", "A.XLSX", "b.xlsx"}));
    h.key(test::vk(VK_TAB));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Another/", "Sub/", "A.XLSX", "b.xlsx", "notes.txt"}));
    // With two filters, a second Tab comes round to the first. The four rows counted after the
    // first Backspace confirm it, as all files would give five.
    h.key(test::vk(VK_TAB));
    h.keys("{DOWN}{ENTER}");
    EXPECT_EQ(labels(), (std::vector<std::string>{"inner.xlsx"}));
    h.key(test::vk(VK_BACK));
    EXPECT_EQ(labels().size(), 4u);
    // Goes above the folder the picker started in; only the fact that the list changes is checked.
    h.key(test::vk(VK_BACK));
    EXPECT_NE(labels(), (std::vector<std::string>{"Another/", "Sub/", "A.XLSX", "b.xlsx"}));
    // Moving through folders and filters must not call the callback; only choosing a file does.
    EXPECT_EQ(picked, "");
    h.key(test::vk(VK_ESCAPE));
    EXPECT_EQ(h.top_as<MenuScreen>(), nullptr);
    EXPECT_EQ(picked, "");

    setenv("HOME", root.c_str(), 1);
    pick_file(h.app, {{"Excel workbook (*.xlsx)", "*.xlsx"}}, [&picked](const std::string& p) { picked = p; });
    setenv("HOME", old_home.c_str(), 1);
    // Two folders and "A.XLSX" stand before "b.xlsx", so three Downs reach it.
    h.keys("{DOWN}{DOWN}{DOWN}{ENTER}");
    EXPECT_EQ(picked, root + "/b.xlsx");
    EXPECT_EQ(h.top_as<MenuScreen>(), nullptr);
}

// A sheet of more rows than one step (and small enough to be read at once) saves behind the progress screen: Esc during the
// save asks, "y" rolls back whatever the steps wrote, and the preview stays; Ctrl+A
// again saves all of it.
TEST(ExcelImportScreens, EscDuringALargeSaveKeepsNothing)
{
    ImportHost h;
    std::vector<std::vector<std::string>> rows{{"Name", "Group", "Opening Balance", "Dr/Cr"}};
    for (int i = 1; i <= 1000; ++i) rows.push_back({"Party " + std::to_string(i), "Debtors", "100", "Cr"});
    PickFile pick(write(h.file("many.xlsx"), make_xlsx("Ledgers", rows)));
    import_excel(h.app, false);
    auto* view = h.top_as<TablePreview>();
    ASSERT_NE(view, nullptr) << h.app.status_line.text;
    const int64_t ledgers = h.count("SELECT COUNT(*) FROM ledgers");
    const int64_t history = h.count("SELECT COUNT(*) FROM history");
    // The ledgers held in memory are counted apart from the table, because stopping must undo
    // both.
    const size_t held = h.app.books.ledgers.size();

    h.keys("^a");
    ASSERT_EQ(h.top_title(), "Saving the ledgers");
    auto* progress = dynamic_cast<ProgressScreenBase*>(h.app.top());
    ASSERT_NE(progress, nullptr);
    // A single step: enough to have written some of the thousand rows but not all, as the bounds
    // below demand, so that Esc arrives in the middle of the save.
    h.app.step_tick();
    EXPECT_GT(progress->state.done, 0);
    EXPECT_EQ(progress->state.total, 1000);
    const int64_t written = h.count("SELECT COUNT(*) FROM ledgers") - ledgers;  // inside the open savepoint
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 1000);
    h.keys("{ESC}");
    ASSERT_EQ(h.top_title(), "Stop saving? None of the ledgers will be saved");
    h.keys("y");
    EXPECT_EQ(h.app.status_line.text, "Stopped - no ledger was saved");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers"), ledgers);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM history"), history);
    EXPECT_EQ(h.app.books.ledgers.size(), held);
    // A name written by the first steps must not be found in memory either once the save is
    // stopped.
    EXPECT_EQ(h.app.books.ledger_by_name("Party 1"), nullptr);
    ASSERT_EQ(h.top_as<TablePreview>(), view);

    // Saved to the end, the masters in memory hold the new ledgers.
    h.keys("^a");
    // The limit on ticks keeps the loop from running for ever if the save never ends; the status
    // check below then fails.
    for (int ticks = 0; h.top_title() == "Saving the ledgers" && ticks < 1000; ++ticks) h.app.step_tick();
    EXPECT_EQ(h.app.status_line.text, "1,000 ledger(s) imported from Excel");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers") - ledgers, 1000);
    // 100 Cr is stored as -10000: hundredths again, with credits negative.
    EXPECT_EQ(h.count("SELECT opening FROM ledgers WHERE name='Party 1000'"), -10000);
    // Looked up in lower case though saved as "Party 1000", so this also checks that names are
    // found without regard to case.
    ASSERT_NE(h.app.books.ledger_by_name("party 1000"), nullptr);
    EXPECT_EQ(h.app.books.ledgers.size(), held + 1000);
    EXPECT_EQ(h.top_as<TablePreview>(), nullptr);
}
