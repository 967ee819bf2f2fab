// The blank Excel templates of the imports: the import's headings and one filled-in
// sample row, written into the exports folder and opened in the spreadsheet program.
#include "ui/classic/import/excel_import.h"

#include "app/app.h"
#include "import/excel/plan.h"
#include "print/output.h"
#include "util/xlsx_writer.h"

#include <exception>

namespace {

// Cells match import_xl::item_headings() by position, so a heading added, dropped or moved there
// needs the same change here. An empty string keeps its column's place; removing one would shift
// every later value under the wrong heading.
const std::vector<std::string> kItemSample{"Sugar 1 Kg", "", "Grocery", "", "Kg", "Goods", "1701", "5",
                                           "", "", "100", "40", "4000", "45", ""};
const std::vector<std::string> kLedgerSample{"Sharma Traders", "ST", "Sundry Debtors", "Yes", "30",
                                             "12 Station Road", "Rajasthan", "302001", "9829012345",
                                             "accounts@sharmatraders.example", "Regular", "", "", "5000", "Dr"};

}

void save_import_template(App& app, bool items)
{
    // Without an exports folder the template goes to the data folder. The name is fixed per kind,
    // so asking again writes to the same path.
    const std::string folder = app.exports_dir.empty() ? app.settings.data_dir : app.exports_dir;
    const std::string path = folder + "/" + (items ? "StockItems-Template.xlsx" : "Ledgers-Template.xlsx");
    try {
        const std::vector<std::vector<std::string>> rows{items ? import_xl::item_headings() : import_xl::ledger_headings(),
                                                         items ? kItemSample : kLedgerSample};
        write_file_utf8(path, make_xlsx(items ? "Stock Items" : "Ledgers", rows));
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return;
    }
    // Reached only once the write has succeeded: a failure returns above, leaving its error in the
    // status line and opening nothing.
    shell_open(path);
    app.status("Template saved: " + path, false);
}
