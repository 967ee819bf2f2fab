// The "Import" menu: the Excel imports of ledgers and stock items, their blank
// templates and the bank statement import, each behind the "import_data" permission.
#include "ui/classic/import/excel_import.h"
#include "ui/classic/import/bank_import.h"

#include "app/app.h"
#include "app/shell_screens.h"

void import_tools_menu(App& app)
{
    if (!app.company_open) return;
    if (!app.can("import_data")) {
        app.status("Your role cannot import data into this company", true);
        return;
    }
    App* a = &app;
    // The menu stays below what an entry opens, so the user comes back to it.
    auto then = [a](void (*action)(App&, bool), bool items) { return [a, action, items] { action(*a, items); }; };
    std::vector<MenuEntry> m{
        {"#Excel", nullptr},
        {"Ledgers from Excel (.xlsx)", then(import_excel, false)},
        {"Stock Items from Excel (.xlsx)", then(import_excel, true)},
        {"Blank Excel template - Ledgers", then(save_import_template, false)},
        {"Blank Excel template - Stock Items", then(save_import_template, true)},
        {"#Bank", nullptr},
        {"Bank Statement (PDF)", [a] { bank_import(*a); }},
    };
    app.push(app.ui->make_menu(app, "Import", std::move(m), false));
}
