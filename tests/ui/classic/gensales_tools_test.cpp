// The Auto Entry tools in a headless App over a GST company with stock: the way in from
// the import menu, the Generate Sales form's checks in their order and its show-if rules,
// the run reaching the preview, the item list grid and its Excel import (openpyxl
// workbooks, hostile and oversized files), the Item Setting grid's all-or-nothing save,
// and the depreciation posting form.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/shell_menus.h"
#include "core/company.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "gensales/item_limits.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/framework/menu_screen.h"
#include "ui/classic/framework/progress_screen.h"
#include "ui/classic/tools/gensales_form.h"
#include "ui/classic/tools/item_list.h"
#include "ui/classic/tools/item_setting.h"
#include "ui/classic/tools/tools_menu.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/xlsx_writer.h"

namespace {

using test::MenusHost;
using test::vk;

// Sets QV_PICK_FILE for one test; unset again at its end.
struct PickFile {
    explicit PickFile(const std::string& path) { setenv("QV_PICK_FILE", path.c_str(), 1); }
    ~PickFile() { unsetenv("QV_PICK_FILE"); }
};

// Two seconds for the shipped build on a quiet machine, scaled for the build and the load.
std::chrono::milliseconds refused_within() { return std::chrono::milliseconds(kit::scaled_ms(2000)); }

std::string put(const std::string& path, const std::string& bytes)
{
    kit::write_file(path, bytes);
    return path;
}

// "Test Traders" as a GST company: rice, fans and books bought on 1-Apr-26; today 15-Apr-26.
struct ToolsHost : MenusHost {
    std::unique_ptr<kit::GstCompany> g;

    explicit ToolsHost(int32_t books_from = 20260401)
    {
        CompanyInfo info;
        info.name = "Test Traders";
        info.fy_from = books_from;
        info.books_from = books_from;
        app.open_company(new_company(info));
        g = std::make_unique<kit::GstCompany>(app.books);
        for (auto [item, qty, rate] : {std::tuple{g->rice, 200.0, 5000}, {g->fan, 50.0, 100000}, {g->book, 300.0, 10000}})
            g->post({.type = "Purchase", .date = 20260401, .party = g->supplier,
                     .items = {{item, static_cast<int64_t>(qty * rate), qty}}});
    }

    FormEditor* form() const { return top_as<FormEditor>(); }
    FormEditor& open_form()
    {
        app.push(make_generate_sales_form(app));
        return *form();
    }
    // The item list grid of the form on top, opened through its "list" field.
    GridPopup& open_list()
    {
        FormEditor& f = *form();
        f.values["basis"] = kBasisItems;
        f.values["list"] = "Yes";
        for (FormField& x : f.fields)
            if (x.key == "list") x.after_commit();
        return *top_as<GridPopup>();
    }
    std::string dump()
    {
        std::string out;
        kit::run_tool("sqlite3 '" + app.books.path + "' .dump", &out);
        return out;
    }
    int64_t scalar(const std::string& sql) { return app.books.db.scalar_int(sql); }
    // Drives the step job on top to its end.
    void finish_steps()
    {
        for (int i = 0; i < 1000 && top_as<ProgressScreen>(); ++i) app.step_tick();
    }
};

std::set<std::string> shown(FormEditor& f)
{
    std::set<std::string> keys;
    int bottom = 0;
    for (const PlacedField& p : f.place_fields(&bottom)) keys.insert(p.field->key);
    return keys;
}

}

TEST(AutoEntry, ImportMenuLeadsToTheAutoEntryMenuAndItsTools)
{
    ToolsHost h;
    import_menu(h.app);
    h.keys("a");
    auto* menu = h.top_as<MenuScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name, "Auto Entry");
    EXPECT_FALSE(menu->is_popup());
    EXPECT_EQ(test::labels(menu->shown),
              (std::vector<std::string>{"Depreciation on Fixed Assets", "Depreciation Schedule (preview)",
                                        "Post depreciation entry for the year", "Sales",
                                        "Generate Sales (from stock, cost + profit %)",
                                        "Profit Setting (profit % for Generate Sales)",
                                        "Item Setting (quantity in one invoice, decimals)"}));
    h.keys("g");
    ASSERT_NE(h.form(), nullptr);
    EXPECT_EQ(h.form()->title(), "Generate Sales");
    EXPECT_EQ(h.form()->values["from"], "1-Apr-26");
    EXPECT_EQ(h.form()->values["to"], "15-Apr-26");
    EXPECT_EQ(h.form()->values["party"], "Cash");
    EXPECT_EQ(h.form()->values["sales"], "Freight Outward"); // the first under Sales Accounts
    EXPECT_EQ(h.form()->values["cgst"], "CGST");
    EXPECT_EQ(h.form()->values["listinfo"], "(no line yet)");

    EXPECT_EQ(dynamic_cast<MenuScreen&>(*tools_section(h.app, "anything")).name, "Profit Setting");
    EXPECT_EQ(dynamic_cast<MenuScreen&>(*tools_section(h.app, "auto")).name, "Auto Entry");
}

TEST(AutoEntry, RunChecksInTheirOrder)
{
    ToolsHost h;
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> list; // item list rows ("what"); empty: none
        const char* error;
    };
    const Case cases[] = {
        {{{"from", "31-2"}}, {}, "Enter valid dates"},
        {{{"from", "1-3-26"}}, {}, "The dates must be inside the current period (Alt+F2)"},
        {{{"pmode", "Profit % on cost"}, {"basis", kBasisItems}}, {}, "Enter the profit %"},
        {{{"pmode", "Total profit amount"}, {"pamt", "0"}}, {}, "Enter the profit amount"},
        {{{"rsplit", "Yes"}, {"rcap", ""}}, {}, "Enter the most one invoice may be (e.g. 49,999)"},
        {{{"rsmall", "Yes"}, {"rsmin", "500"}, {"rsmax", "200"}}, {}, "The invoice range: 'to' is less than 'from'"},
        {{{"basis", kBasisItems}}, {"hsn 1006"}, "Not a stock item: hsn 1006"},
        {{{"basis", kBasisItems}}, {}, "Set the item list (items or HSN with quantity and value)"},
        {{{"to", "16-4-26"}, {"total", "30000"}}, {}, "Sales cannot be generated after the current date (F2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        FormEditor& f = h.open_form();
        if (!c.list.empty()) {
            GridPopup& grid = h.open_list();
            for (const std::string& what : c.list) grid.rows.push_back({{"what", what}, {"qty", "1"}});
            grid.accept();
            ASSERT_EQ(h.form(), &f);
        }
        for (const auto& [k, v] : c.values) f.values[k] = v;
        const auto before = f.values;
        h.key(vk('A', true));
        EXPECT_EQ(f.error_text, c.error);
        EXPECT_EQ(h.form(), &f);
        EXPECT_EQ(f.values, before);
        h.app.pop();
    }
    EXPECT_EQ(h.scalar("SELECT COUNT(*) FROM vouchers WHERE vtype=(SELECT id FROM vtypes WHERE name='Sales')"), 0);
}

// A cap that would cut the receipts into more invoices than a run makes is refused at the
// form with the number it would make; the cap's label says nothing of earlier days.
TEST(AutoEntry, ATinyCapIsRefusedWithTheInvoicesItWouldMake)
{
    ToolsHost h;
    const int64_t cash = h.app.books.ledger_by_name("Cash")->id;
    Voucher r = kit::voucher(h.app.books, "Receipt", 20260410,
                             {kit::line_of(cash, 1200000), kit::line_of(h.g->walkin, -1200000)});
    save_voucher(h.app.books, r);
    FormEditor& f = h.open_form();
    for (const FormField& x : f.fields) {
        if (x.key == "rcap") {
            EXPECT_EQ(x.label, "  One invoice at most");
        }
    }
    f.values["basis"] = kBasisReceipts;
    f.values["rledger"] = "Cash";
    f.values["rsplit"] = "Yes";
    f.values["rcap"] = "0.01";
    f.values["to"] = "15-4-26";
    const std::string before = h.dump();
    h.key(vk('A', true));
    EXPECT_EQ(f.error_text, "One invoice at most 0.01 makes 12,00,000 invoices: a run makes at most 1,00,000");
    EXPECT_EQ(h.form(), &f);
    EXPECT_EQ(h.dump(), before);
    // A cap that makes few enough is taken.
    h.app.pop();
    FormEditor& again = h.open_form();
    again.values["basis"] = kBasisReceipts;
    again.values["rledger"] = "Cash";
    again.values["rcap"] = "49,999";
    h.key(vk('A', true));
    EXPECT_EQ(again.error_text, "");
    EXPECT_NE(h.top_as<ProgressScreen>(), nullptr);
}

// Saving the planned invoices asks the rights of Sales invoices before anything is
// written; so does the run, before it plans.
TEST(AutoEntry, SavingGeneratedSalesAsksTheRightsOfSales)
{
    ToolsHost h;
    FormEditor& f = h.open_form();
    f.values["total"] = "30,000";
    f.values["count"] = "3";
    h.key(vk('A', true));
    h.finish_steps();
    ASSERT_EQ(h.top_title(), "Generated Sales - Preview");
    const std::string before = h.dump();
    h.app.company.login_role = "Clerk";
    for (const char* lacking : {"enter_vouchers", "sales"}) {
        SCOPED_TRACE(lacking);
        h.app.company.online.perms = {"view_reports", "enter_vouchers", "sales", "import_data"};
        h.app.company.online.perms.erase(lacking);
        h.key(vk('A', true));
        EXPECT_EQ(h.app.status_line.text, "Your role cannot make this entry");
        EXPECT_EQ(h.top_title(), "Generated Sales - Preview");
        EXPECT_EQ(h.dump(), before);
    }
    h.app.company.online.perms.insert("sales");
    h.key(vk('A', true));
    h.finish_steps();
    EXPECT_EQ(h.app.status_line.text, "3 sales invoice(s) saved");
}

TEST(AutoEntry, RunPlansBehindTheProgressScreenAndOpensThePreview)
{
    ToolsHost h;
    FormEditor& f = h.open_form();
    f.values["total"] = "30,000";
    f.values["count"] = "3";
    const int64_t vouchers = h.scalar("SELECT COUNT(*) FROM vouchers");
    h.key(vk('A', true));
    EXPECT_EQ(f.error_text, "");
    ASSERT_NE(h.top_as<ProgressScreen>(), nullptr);
    EXPECT_EQ(h.top_title(), "Making the sales invoices");
    h.finish_steps();
    EXPECT_EQ(h.top_title(), "Generated Sales - Preview");
    EXPECT_EQ(h.scalar("SELECT COUNT(*) FROM vouchers"), vouchers);
    // Discarding the preview brings the form back with its values.
    h.keys("{ESC}y");
    EXPECT_EQ(h.app.status_line.text, "Discarded - nothing was saved");
    EXPECT_EQ(h.form(), &f);
    EXPECT_EQ(f.values["total"], "30,000");
    EXPECT_EQ(h.scalar("SELECT COUNT(*) FROM vouchers"), vouchers);
}

TEST(AutoEntry, ReceiptsHideWhatTheyDoNotUse)
{
    ToolsHost h;
    FormEditor& f = h.open_form();
    const std::set<std::string> hidden = {"total", "count", "avg", "list", "listinfo", "ninv", "pdmin", "pdmax"};
    std::set<std::string> keys = shown(f);
    EXPECT_TRUE(keys.count("total") && keys.count("pdmin") && keys.count("party") && !keys.count("rledger"));
    f.values["basis"] = kBasisReceipts;
    keys = shown(f);
    for (const std::string& k : hidden) EXPECT_EQ(keys.count(k), 0u) << k;
    EXPECT_EQ(keys.count("party"), 0u);
    EXPECT_EQ(keys.count("rcap"), 1u);
    f.values["rparty"] = "No";
    EXPECT_EQ(shown(f).count("party"), 1u);
    f.values["basis"] = kBasisItems;
    keys = shown(f);
    EXPECT_TRUE(keys.count("list") && keys.count("listinfo") && !keys.count("pmode") && !keys.count("ppct"));
}

TEST(AutoEntry, ItemListGridFillsUnitAndTaxAndSavesOnlyNamedRows)
{
    ToolsHost h;
    FormEditor& f = h.open_form();
    GridPopup& grid = h.open_list();
    EXPECT_EQ(f.values["list"], "No");
    EXPECT_EQ(grid.title(),
              "Item-wise list: what to sell (an item, or an HSN - its items are picked by what was bought)");
    std::vector<std::string> whats;
    for (const Opt& o : grid.cols[0].list(0)) whats.push_back(o.label);
    EXPECT_EQ(whats.back(), "HSN 998719");
    EXPECT_EQ(std::count(whats.begin(), whats.end(), "HSN 1006"), 1);
    grid.rows = {{{"what", "Rice"}, {"qty", "2.5"}, {"value", "100"}}, {{"what", "HSN 8414"}, {"vt", "With tax"}},
                 {{"what", "  "}}};
    grid.on_change(grid, 0, "what");
    grid.on_change(grid, 1, "what");
    EXPECT_EQ(grid.rows[0].at("unit"), "Nos");
    EXPECT_EQ(grid.rows[0].at("vt"), "Taxable");
    EXPECT_EQ(grid.rows[1].count("unit"), 0u);
    EXPECT_EQ(grid.rows[1].at("vt"), "With tax");
    EXPECT_EQ(grid.footer(), "2 line(s)    quantity 2.5    value 100.00");
    grid.accept();
    EXPECT_EQ(f.values["listinfo"], "2 line(s)");
    // All rows blanked: no line.
    GridPopup& again = h.open_list();
    EXPECT_EQ(again.rows.size(), 2u);
    again.rows = {{{"what", ""}}};
    again.accept();
    EXPECT_EQ(f.values["listinfo"], "(no line yet)");
}

TEST(AutoEntry, ItemListImportFromExcel)
{
    ToolsHost h;
    h.open_form();
    struct Case {
        const char* id;
        const char* rows; // a Python list of rows for openpyxl
        std::vector<std::string> got; // what|unit|qty|value|vt of each imported row, after the kept one
        const char* status;
        bool error;
    };
    const Case cases[] = {
        {"no heading row", R"([["Rice","","4","12,500","Incl. GST"],["Fan","Nos","1","abc","WITH TAX"],["Book","","2","10","Exclusive"]])",
         {"Rice|Nos|4|12,500.00|With tax", "Fan|Nos|1||With tax", "Book|Nos|2|10.00|Taxable"}, "3 line(s) imported", false},
        {"only heading Item Name in C", R"([[None,None,"Item Name"],["x","Kg","Fan"]])", {"Fan|Kg|Fan||Taxable"},
         "1 line(s) imported", false},
        {"HSN from digits, a name refused", R"([["What","Qty","Value is"],["ITC 2202","3","with tax"],["Sugar 5kg","1",""]])",
         {"HSN 2202||3||With tax"}, "1 line(s) imported - not an item or HSN: Sugar 5kg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = h.dir.file("list.xlsx");
        std::string out;
        ASSERT_EQ(kit::run_tool(std::string("/usr/bin/python3 -c 'import openpyxl,sys; wb=openpyxl.Workbook(); "
                                            "ws=wb.active; [ws.append(r) for r in ") +
                                    c.rows + "]; wb.save(sys.argv[1])' '" + path + "'",
                                &out),
                  0)
            << out;
        GridPopup& grid = h.open_list();
        grid.rows = {{{"what", "Book"}, {"qty", "1"}}, {{"what", ""}}};
        PickFile pick(path);
        h.key(vk('I', false, true));
        EXPECT_EQ(h.app.status_line.text, c.status);
        EXPECT_EQ(h.app.status_line.error, c.error);
        while (!grid.rows.empty() && grid.cell_text(int(grid.rows.size()) - 1, "what").empty()) grid.rows.pop_back();
        ASSERT_EQ(grid.rows.size(), c.got.size() + 1);
        EXPECT_EQ(grid.rows[0].at("what"), "Book");
        for (size_t i = 0; i < c.got.size(); ++i) {
            const GridRow& r = grid.rows[i + 1];
            EXPECT_EQ(grid.cell_text(int(i + 1), "what") + "|" + grid.cell_text(int(i + 1), "unit") + "|" +
                          grid.cell_text(int(i + 1), "qty") + "|" + grid.cell_text(int(i + 1), "value") + "|" +
                          grid.cell_text(int(i + 1), "vt"),
                      c.got[i])
                << r.size();
        }
        grid.accept();
    }
}

TEST(AutoEntry, ItemListImportRefusesBadFilesKeepingTheRows)
{
    ToolsHost h;
    h.open_form();
    // Style tags without ends, and one long shared string that a thousand cells name.
    std::string flood = "<styleSheet><cellXfs>";
    for (int i = 0; i < 160000; ++i) flood += "<xf ";
    std::string cells = "<worksheet><sheetData>";
    for (int r = 1; r <= 1000; ++r) cells += "<row r=\"" + std::to_string(r) + "\"><c t=\"s\"><v>0</v></c></row>";
    cells += "</sheetData></worksheet>";
    const std::vector<ZipEntry> base = {
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="One" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"}};
    auto workbook = [&base](std::vector<ZipEntry> more) {
        more.insert(more.begin(), base.begin(), base.end());
        return zip_store(more);
    };
    const std::string big = h.dir.file("big.xlsx");
    kit::write_file(big, "PK\x03\x04");
    std::filesystem::resize_file(big, (uintmax_t(50) << 20) + 1);

    struct Case {
        const char* id;
        std::string path;
        const char* status;
    };
    const Case cases[] = {
        {"not a workbook", put(h.dir.file("a.xlsx"), "name,qty\n"),
         "Could not read the file: This is not an .xlsx workbook (save it in Excel as .xlsx)"},
        {"missing file", h.dir.file("none.xlsx"),
         "Could not read the file: This is not an .xlsx workbook (save it in Excel as .xlsx)"},
        {"over 50 MB", big, "Could not read the file: larger than 50 MB"},
        {"style tags without ends", put(h.dir.file("f.xlsx"), workbook({{"xl/styles.xml", flood}})),
         "Could not read the file: The sheet could not be read"},
        {"long shared string in many cells",
         put(h.dir.file("s.xlsx"),
                         workbook({{"xl/sharedStrings.xml", "<sst><si><t>" + std::string(8 << 20, 'x') + "</t></si></sst>"},
                                   {"xl/worksheets/sheet1.xml", cells}})),
         "Could not read the file: The sheet could not be read (too large)"},
        {"empty sheet",
         put(h.dir.file("e.xlsx"),
                         workbook({{"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"}})),
         "Could not read the file: The sheet is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GridPopup& grid = h.open_list();
        grid.rows = {{{"what", "Rice"}, {"qty", "1"}}};
        PickFile pick(c.path);
        const auto t0 = std::chrono::steady_clock::now();
        h.key(vk('I', false, true));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, refused_within());
        EXPECT_EQ(h.app.status_line.text, c.status);
        EXPECT_TRUE(h.app.status_line.error);
        ASSERT_GE(grid.rows.size(), 1u);
        EXPECT_EQ(grid.rows[0].at("what"), "Rice");
        for (size_t i = 1; i < grid.rows.size(); ++i) EXPECT_EQ(grid.cell_text(int(i), "what"), "");
        grid.accept();
    }
}

TEST(AutoEntry, ItemSettingChecksEveryRowBeforeWritingAny)
{
    ToolsHost h;
    Item w;
    w.name = "Widget";
    const int64_t widget = save_item(h.app.books, w);
    gensales::save_item_limits(h.app.books, h.g->book, {.min = 1, .max = 0, .dec = "No"});

    item_setting_grid(h.app);
    auto* grid = h.top_as<GridPopup>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->title(), "Item Setting for Generate Sales - quantity in one invoice (blank = no limit)");
    ASSERT_EQ(grid->rows.size(), 1u);
    EXPECT_EQ(grid->rows[0], (GridRow{{"item", "Book"}, {"min", "1"}, {"max", ""}, {"dec", "No"}}));

    // A later row refused: the earlier one is not written and Book keeps its setting.
    const std::string before = h.dump();
    grid->rows = {{{"item", "Rice"}, {"min", "1"}, {"max", "3"}}, {{"item", "Widget"}, {"min", "5"}, {"max", "2"}}};
    h.key(vk('A', true));
    EXPECT_EQ(h.top_as<GridPopup>(), grid);
    EXPECT_EQ(h.app.status_line.text, "Widget: 'at least' is more than 'at most'");
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_EQ(h.dump(), before);

    // A role without "alter_company": nothing written either.
    grid->rows = {{{"item", "Widget"}, {"min", "5"}, {"max", "5"}}};
    h.app.books.perm_check = [](const std::string& p) {
        if (p == "alter_company") throw std::runtime_error("Your role (Clerk) cannot alter company details in this company");
    };
    h.key(vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Your role (Clerk) cannot alter company details in this company");
    EXPECT_EQ(h.dump(), before);
    h.app.books.perm_check = nullptr;

    // 5 and 5 is taken, a blank "at most" is no limit, and Book left out loses its setting.
    grid->rows = {{{"item", "Widget"}, {"min", "5"}, {"max", "5"}, {"dec", "As the run says"}},
                  {{"item", "Rice"}, {"min", "1234567"}, {"max", ""}, {"dec", "Yes"}}};
    h.key(vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Item setting saved");
    EXPECT_NE(h.top_as<GridPopup>(), grid);
    auto limits = [&](int64_t id) {
        const gensales::ItemLimits l = gensales::load_item_limits(h.app.books, id);
        return std::to_string(l.min) + "|" + std::to_string(l.max) + "|" + l.dec;
    };
    EXPECT_EQ(limits(widget), "5.000000|5.000000|");
    EXPECT_EQ(limits(h.g->rice), "1234567.000000|0.000000|Yes");
    EXPECT_EQ(limits(h.g->book), "0.000000|0.000000|");
}

TEST(AutoEntry, DepreciationFormDefaultsFollowThePeriod)
{
    ToolsHost h(20250401);
    struct Case {
        int32_t from, to;
        const char* year_from;
        const char* year_to;
    } cases[] = {{20250401, 20260331, "1-Apr-25", "31-Mar-26"}, {20250501, 20260430, "1-Apr-26", "31-Mar-27"}};
    for (const Case& c : cases) {
        h.app.from = c.from;
        h.app.to = c.to;
        depreciation_form(h.app);
        FormEditor& f = *h.form();
        EXPECT_EQ(f.title(), "Auto Entry: Depreciation");
        EXPECT_EQ(f.values["from"], c.year_from);
        EXPECT_EQ(f.values["to"], c.year_to);
        EXPECT_EQ(f.values["date"], c.year_to);
        h.key(vk('A', true));
        h.keys("y");
        if (c.to == 20260430) {
            EXPECT_EQ(f.error_text, "The journal date must be inside the current period (Alt+F2)");
        } else {
            EXPECT_EQ(h.app.status_line.text, "Nothing to post: no asset has depreciation for this year");
        }
        if (h.form() == &f) h.app.pop();
    }
}

TEST(AutoEntry, DepreciationPostsOneTaggedJournalAndLeavesTypedOnes)
{
    ToolsHost h;
    Books& b = h.app.books;
    Ledger l{.name = "Machinery", .grp = b.group_by_name("Fixed Assets")->id, .opening = 10000000};
    l.dep_on = true;
    l.dep_rate = 15;
    const int64_t machine = b.save_ledger(l);
    Voucher typed = kit::voucher(b, "Journal", 20260410,
                                 {kit::line_of(machine, -100000), kit::line_of(b.ledger_by_name("Cash")->id, 100000)});
    typed.narration = "[Auto depreciation] typed by hand";
    const int64_t typed_id = save_voucher(b, typed);

    auto post = [&] {
        depreciation_form(h.app);
        FormEditor* f = h.form();
        h.key(vk('A', true));
        h.keys("y");
        return f;
    };
    for (int i = 0; i < 2; ++i) {
        post();
        EXPECT_EQ(h.app.status_line.text, "Depreciation journal saved");
        auto* journal = h.top_as<VoucherScreen>();
        ASSERT_NE(journal, nullptr) << h.top_title();
        h.app.pop();
    }
    EXPECT_EQ(h.scalar("SELECT COUNT(*) FROM auto_journals WHERE kind='depreciation'"), 1);
    EXPECT_EQ(h.scalar("SELECT COUNT(*) FROM vouchers WHERE narration LIKE '[Auto depreciation]%'"), 2);
    EXPECT_EQ(h.scalar("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(typed_id)), 1);

    // Without "delete_vouchers" the earlier journal stays and nothing changes.
    const std::string before = h.dump();
    b.perm_check = [](const std::string& p) {
        if (p == "delete_vouchers") throw std::runtime_error("Your role (Clerk) cannot delete vouchers in this company");
    };
    FormEditor* f = post();
    EXPECT_EQ(h.form(), f);
    EXPECT_EQ(f->error_text, "Your role (Clerk) cannot delete vouchers in this company");
    EXPECT_EQ(h.dump(), before);
    b.perm_check = nullptr;
}

TEST(AutoEntry, KeysReachTheRun)
{
    ToolsHost h;
    h.app.push_home();
    h.keys("%oag{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}30000{ENTER}3{ENTER}^a");
    ASSERT_NE(h.top_as<ProgressScreen>(), nullptr) << h.top_title() << " " << (h.form() ? h.form()->error_text : "");
    h.finish_steps();
    EXPECT_EQ(h.top_title(), "Generated Sales - Preview");
}
