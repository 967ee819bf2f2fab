// The Excel import screens: picking an .xlsx workbook, previewing the plan of its first
// sheet and saving it; the blank templates; and the "Import" menu that gathers them.
#pragma once
#include <memory>
#include <string>

class App;
class TablePreview;
namespace import_xl {
struct Plan;
}

// Picks a workbook and opens the preview of its ledgers (items false) or stock items.
void import_excel(App& app, bool items);
// Pushes the preview of a plan read from the named file.
void show_plan(App& app, std::shared_ptr<import_xl::Plan> plan, const std::string& file_name);
// The preview's accept action: writes the plan, closes the preview and reports the count.
void save_plan(App& app, const std::shared_ptr<import_xl::Plan>& plan, TablePreview* preview, bool items);
// Writes the blank template of the kind into the exports folder and opens it.
void save_import_template(App& app, bool items);
// The "Import" menu: the Excel imports, the templates and the bank statement import.
void import_tools_menu(App& app);
