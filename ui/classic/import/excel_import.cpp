// Importing ledgers or stock items from the first sheet of an .xlsx workbook: the file is
// picked and read (a big one on a worker behind the wait screen, through books of its
// own), its plan previewed in a TablePreview, and Ctrl+A writes every good
// row in one savepoint behind a progress screen, where Esc stops the save and keeps none
// of it. Nothing is written before the user accepts the preview.
#include "ui/classic/import/excel_import.h"

#include "app/app.h"
#include "core/books.h"
#include "import/excel/plan.h"
#include "platform/files.h"
#include "ui/classic/framework/file_picker.h"
#include "ui/classic/framework/table_preview.h"
#include "util/money.h"
#include "util/text.h"
#include "util/xlsx.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kRefused = "Your role cannot import data into this company";
constexpr const char* kNoMasters = "Your role cannot create or alter masters";
constexpr int32_t kRowsPerStep = 200;
// Workbooks from this size on are read on a worker behind the wait screen; a smaller one
// takes the window's thread for well under a tenth of a second on a quiet machine.
constexpr size_t kReadOnWorkerBytes = 256 * 1024;
constexpr const char* kSheetWait = "Reading the workbook";
constexpr const char* kSheetWhy = "A big sheet - this can take a moment";

std::string read_workbook(const std::string& path)
{
    std::string bytes;
    const plat::FileRead read = plat::read_user_file(path, xlsx_max_file, bytes);
    if (read != plat::FileRead::ok) throw std::runtime_error(plat::file_read_message(read, path, xlsx_max_file));
    if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'K')
        throw std::runtime_error("This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)");
    return bytes;
}

std::string file_name_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first sheet, which the import reads, as the preview names it: hidden or not.
std::string sheet_title(const std::string& workbook)
{
    const std::vector<std::string> names = xlsx_sheet_names(workbook);
    if (names.empty()) return {};
    return names.front() + (xlsx_sheet_hidden(workbook, 0) ? " (hidden)" : "");
}

// The plan of the workbook's first sheet, read against these books.
std::shared_ptr<import_xl::Plan> read_plan(Books& books, bool items, const std::string& bytes)
{
    import_xl::CellMarks marks;
    const XlsxRows rows = read_xlsx_sheet(bytes, 0, &marks.dates, &marks.unvalued);
    auto plan = std::make_shared<import_xl::Plan>(items ? import_xl::item_rules(books, rows, marks)
                                                        : import_xl::ledger_rules(books, rows, marks));
    plan->sheet = sheet_title(bytes);
    if (plan->rows.empty()) throw std::runtime_error("The sheet has headings but no rows below them");
    return plan;
}

// A big workbook on its way through a worker: its bytes, then its plan and preview.
struct SheetRead {
    std::string bytes;
    std::shared_ptr<import_xl::Plan> plan;
    std::unique_ptr<TablePreview> preview;
};

std::unique_ptr<TablePreview> make_preview(const Books& books, const import_xl::Plan& plan,
                                           const std::string& file_name);
void push_preview(App& app, std::unique_ptr<TablePreview> preview, std::shared_ptr<import_xl::Plan> plan);

void read_and_show(App& app, bool items, const std::string& path)
{
    try {
        std::string bytes = read_workbook(path);
        if (bytes.size() < kReadOnWorkerBytes) {
            show_plan(app, read_plan(app.books, items, bytes), file_name_of(path));
            return;
        }
        auto job = std::make_shared<SheetRead>();
        job->bytes = std::move(bytes);
        App* a = &app;
        app.wait_job(
            kSheetWait, kSheetWhy,
            [a, job, items, books_path = app.books.path, today = app.books.today, name = file_name_of(path)] {
                a->with_own_books(books_path, [&](Books& own) {
                    own.today = today;
                    job->plan = read_plan(own, items, job->bytes);
                    std::string().swap(job->bytes);
                    job->preview = make_preview(own, *job->plan, name);
                });
            },
            [a, job](const std::string& failure) {
                if (!failure.empty()) {
                    a->status(failure, true);
                    return;
                }
                push_preview(*a, std::move(job->preview), std::move(job->plan));
            });
    } catch (const std::exception& e) {
        app.status(e.what(), true);
    }
}

std::vector<std::string> item_cells(const Books& books, const import_xl::PlanRow& r)
{
    std::string unit = r.new_unit;
    if (unit.empty())
        if (const Unit* u = books.unit_by_id(r.item.unit)) unit = u->symbol;
    return {std::to_string(r.number), r.name,  r.action, unit, r.item.hsn,
            r.item.gst_rate == 0 ? "" : fmt_qty(r.item.gst_rate), r.open_qty == 0 ? "" : fmt_qty(r.open_qty),
            fmt_amount(r.open_value, true), r.notes};
}

std::vector<std::string> ledger_cells(const Books& books, const import_xl::PlanRow& r)
{
    const Group* g = books.group_by_id(r.ledger.grp);
    const int64_t ob = r.ledger.opening;
    const std::string opening = ob == 0 ? "" : fmt_amount(ob < 0 ? -ob : ob) + (ob < 0 ? " Cr" : " Dr");
    return {std::to_string(r.number), r.name, r.action, g ? g->name : "", r.ledger.state, r.ledger.gstin, opening,
            r.notes};
}

}

void import_excel(App& app, bool items)
{
    if (!app.company_open) return;
    if (!app.can("import_data")) {
        app.status(kRefused, true);
        return;
    }
    // Every row makes or alters a master: a role that may not is refused before the file.
    if (!app.can("manage_masters")) {
        app.status(kNoMasters, true);
        return;
    }
    App* a = &app;
    pick_file(app, {{"Excel workbook (*.xlsx)", "*.xlsx"}, {"All files", "*.*"}},
              [a, items](const std::string& path) { read_and_show(*a, items, path); });
}

namespace {

// The preview of a plan, all but its accept action, with the names the books give; made
// on a worker for a big sheet.
std::unique_ptr<TablePreview> make_preview(const Books& books, const import_xl::Plan& plan,
                                           const std::string& file_name)
{
    const bool items = plan.kind == "items";
    int64_t created = 0, altered = 0, left_out = 0, warned = 0;
    for (const import_xl::PlanRow& r : plan.rows) {
        if (r.action == "Create") ++created;
        if (r.action == "Alter") ++altered;
        if (r.action == "Error") ++left_out;
        if (r.action != "Error" && !r.notes.empty()) ++warned;
    }
    auto preview = std::make_unique<TablePreview>();
    TablePreview* view = preview.get();
    view->title_text = items ? "Import Stock Items from Excel" : "Import Ledgers from Excel";
    view->subtitle = books.info.name + "   " + file_name;
    if (!plan.sheet.empty()) view->subtitle += "   sheet " + plan.sheet;
    view->cards = {{"ROWS", fmt_int(static_cast<int64_t>(plan.rows.size()))},
                   {"NEW", fmt_int(created)},
                   {"ALTERED (ALREADY THERE)", fmt_int(altered)},
                   {"WITH A WARNING", fmt_int(warned)},
                   {"LEFT OUT (ERRORS / NO OPENING)", fmt_int(left_out)}};
    view->message = "Columns read: " + join(plan.columns_read, ", ");
    if (!plan.columns_ignored.empty()) view->message += "     Not used: " + join(plan.columns_ignored, ", ");
    if (items)
        view->columns = {{"Row", 50, true},         {"Name", 230},   {"Action", 70},       {"Unit", 70},
                         {"HSN/SAC", 90},           {"GST %", 60, true}, {"Opening Qty", 100, true},
                         {"Value", 110, true},      {"Note", 0}};
    else
        view->columns = {{"Row", 50, true}, {"Name", 220},  {"Action", 70},       {"Group", 150},
                         {"State", 110},    {"GSTIN", 150}, {"Opening", 120, true}, {"Note", 0}};
    for (const import_xl::PlanRow& r : plan.rows) {
        const int32_t style = r.action == "Error" ? 2 : r.notes.empty() ? 0 : 1;
        view->rows.push_back({items ? item_cells(books, r) : ledger_cells(books, r), style});
    }
    view->accept_caption = "save " + fmt_int(created + altered) + (items ? " stock items" : " ledgers");
    if (left_out > 0) view->accept_caption += " (" + fmt_int(left_out) + " with errors left out)";
    view->discard_question = "Discard this import? Nothing will be saved";
    return preview;
}

// Gives the preview its accept action, which holds a share of the plan, and shows it.
void push_preview(App& app, std::unique_ptr<TablePreview> preview, std::shared_ptr<import_xl::Plan> plan)
{
    TablePreview* view = preview.get();
    const bool items = plan->kind == "items";
    App* a = &app;
    view->on_accept = [a, plan, view, items] { save_plan(*a, plan, view, items); };
    app.push(std::move(preview));
}

}

void show_plan(App& app, std::shared_ptr<import_xl::Plan> plan, const std::string& file_name)
{
    push_preview(app, make_preview(app.books, *plan, file_name), plan);
}

void save_plan(App& app, const std::shared_ptr<import_xl::Plan>& plan, TablePreview* preview, bool items)
{
    bool any = false;
    for (const import_xl::PlanRow& r : plan->rows)
        if (r.action == "Create" || r.action == "Alter") any = true;
    if (!any) throw std::runtime_error("No row can be saved - correct the errors in the sheet and import again");
    app.require_perm("manage_masters");
    auto save = std::make_shared<import_xl::PlanSave>(app.books, *plan);

    App* a = &app;
    const std::string kind = items ? " stock item(s)" : " ledger(s)";
    auto done = [a, save, preview, kind] {
        a->remove_screen(preview); // the plan and this action go with it
        a->status(fmt_int(save->saved()) + kind + " imported from Excel", false);
        if (!a->books.meta_get("sync_company", "").empty()) a->sync_now();
    };
    // A plan of one step is saved at once; a longer one behind the progress screen.
    if (save->total() <= kRowsPerStep) {
        save->step(kRowsPerStep);
        done();
        return;
    }
    // The step holds a share of the plan: the save reads it until its last step.
    auto step = [save, plan](App::StepState& st) {
        const bool more = save->step(kRowsPerStep);
        st.done = save->passed();
        st.total = save->total();
        st.text = "All are saved together: stopping saves none";
        return more;
    };
    auto stopped = [a, save, items] {
        save->stop();
        a->status(std::string("Stopped - no ") + (items ? "stock item" : "ledger") + " was saved", true);
    };
    app.run_steps(items ? "Saving the stock items" : "Saving the ledgers", step, done, stopped,
                  std::string("Stop saving? None of the ") + (items ? "stock items" : "ledgers") + " will be saved");
}
