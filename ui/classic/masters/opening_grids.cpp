// The opening bill-wise and opening stock grids of the ledger and stock item
// forms: their rows, change actions, footer and accept actions.
#include "ui/classic/masters/opening_grids.h"

#include <cmath>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/master_choices.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/typed_values.h"

namespace {

std::string cell(const GridRow& row, const std::string& key)
{
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}

int64_t signed_amount(const GridRow& row)
{
    const int64_t amt = parse_amount(cell(row, "amt"));
    return cell(row, "side") == "Cr" ? -amt : amt;
}

}

std::string bill_footer(const std::vector<GridRow>& rows, const std::string& open, const std::string& side)
{
    int64_t sum = 0;
    for (const GridRow& r : rows) sum += signed_amount(r);
    return "Allocated: " + fmt_amount(sum < 0 ? -sum : sum) + (sum < 0 ? " Cr" : " Dr") + "   of " + open + " " + side;
}

std::vector<BillAlloc> bills_of_rows(const std::vector<GridRow>& rows, int today)
{
    std::vector<BillAlloc> out;
    for (const GridRow& r : rows) {
        BillAlloc b;
        b.kind = "New Ref";
        b.name = cell(r, "name");
        b.due = parse_typed_date(cell(r, "due"), today);
        b.amount = signed_amount(r);
        out.push_back(std::move(b));
    }
    return out;
}

void open_bill_allocations(App& app, FormEditor& form, std::shared_ptr<std::vector<BillAlloc>> bills,
                           std::shared_ptr<bool> edited)
{
    if (form.values["billwise"] != "Yes" || form.values["open"].empty()) return;
    auto g = std::make_unique<GridPopup>();
    g->title_text = "Opening bill-wise allocations for " + form.values["name"];
    g->cols = {
        GridCol{"name", "Name", CELL_TEXT, 180, 'l', {}, "", ""},
        GridCol{"due", "Due Date", CELL_DATE, 110, 'l', {}, "", ""},
        GridCol{"amt", "Amount", CELL_AMOUNT, 140, 'r', {}, "", ""},
        GridCol{"side", "Dr/Cr", CELL_LIST, 50, 'l', [](int) { return dr_cr_choices(); }, "Dr/Cr", ""},
    };
    for (const BillAlloc& b : *bills) {
        GridRow row;
        row["name"] = b.name;
        row["due"] = b.due == 0 ? std::string() : fmt_typed_date(b.due);
        row["amt"] = fmt_amount(b.amount < 0 ? -b.amount : b.amount, true);
        row["side"] = b.amount >= 0 ? "Dr" : "Cr";
        g->rows.push_back(std::move(row));
    }
    if (g->rows.empty())
        g->rows.push_back(GridRow{{"name", "Opening"}, {"amt", form.values["open"]}, {"side", form.values["side"]}});

    const std::string side = form.values["side"];
    g->on_change = [side](GridPopup& grid, int r, const std::string& key) {
        if (key != "name" || r < 0 || r >= int(grid.rows.size())) return;
        std::string& s = grid.rows[size_t(r)]["side"];
        if (s.empty()) s = side;
    };
    FormEditor* f = &form;
    GridPopup* self = g.get();
    g->footer = [f, self] { return bill_footer(self->rows, f->values["open"], f->values["side"]); };
    App* a = &app;
    g->on_accept = [a, f, bills, edited](GridPopup& grid) {
        *bills = bills_of_rows(grid.rows, typed_date_default(*a));
        *edited = true;
        f->changed = true;
    };
    app.push(std::move(g));
}

std::string stock_row_value(const std::string& qty, const std::string& rate)
{
    const double rupees = double(parse_amount(rate)) / 100.0;
    return fmt_amount(to_paise(rupees * leading_number(qty)), true);
}

void opening_allocations(App& app, FormEditor& form, std::shared_ptr<std::vector<ItemOpening>> rows)
{
    Books& b = app.books;
    const double q = leading_number(form.values["oq"]);
    if (q == 0 && rows->empty()) return;
    const bool batches = form.values["batches"] == "Yes";
    if (b.godowns.size() <= 1 && !batches) {
        ItemOpening o;
        o.godown = b.godowns.empty() ? 0 : b.godowns.front().id;
        o.qty = q;
        o.rate = double(parse_amount(form.values["orate"])) / 100.0;
        o.amount = parse_amount(form.values["oval"]);
        *rows = {o};
        return;
    }

    App* a = &app;
    auto g = std::make_unique<GridPopup>();
    g->title_text = "Opening allocations: " + form.values["name"];
    g->cols = {
        GridCol{"godown", "Godown", CELL_LIST, 180, 'l', [a](int) { return master_pick_source(*a, "godown"); },
                "List of Godowns", "godown"},
        GridCol{"batch", "Batch", CELL_TEXT, 110, 'l', {}, "", ""},
        GridCol{"qty", "Quantity", CELL_NUMBER, 90, 'r', {}, "", ""},
        GridCol{"rate", "Rate", CELL_AMOUNT, 100, 'r', {}, "", ""},
        GridCol{"val", "Value", CELL_AMOUNT, 120, 'r', {}, "", ""},
    };
    for (const ItemOpening& o : *rows) {
        const Godown* gd = b.godown_by_id(o.godown);
        GridRow row;
        row["godown"] = gd ? gd->name : std::string();
        row["batch"] = o.batch;
        row["qty"] = fmt_qty(o.qty);
        row["rate"] = o.rate == 0 ? std::string() : fmt_amount(to_paise(o.rate), true);
        row["val"] = fmt_amount(o.amount, true);
        g->rows.push_back(std::move(row));
    }
    if (g->rows.empty())
        g->rows.push_back(GridRow{{"godown", b.godowns.empty() ? std::string() : b.godowns.front().name},
                                  {"batch", batches ? "Primary Batch" : ""},
                                  {"qty", form.values["oq"]},
                                  {"rate", form.values["orate"]},
                                  {"val", form.values["oval"]}});
    g->on_change = [](GridPopup& grid, int r, const std::string& key) {
        if ((key != "qty" && key != "rate") || r < 0 || r >= int(grid.rows.size())) return;
        GridRow& row = grid.rows[size_t(r)];
        row["val"] = stock_row_value(row["qty"], row["rate"]);
    };
    FormEditor* f = &form;
    g->on_accept = [a, f, rows](GridPopup& grid) {
        std::vector<ItemOpening> out;
        double total_q = 0;
        int64_t total_v = 0;
        for (const GridRow& row : grid.rows) {
            const Godown* gd = a->books.godown_by_name(cell(row, "godown"));
            if (!gd) throw std::runtime_error("Select a godown");
            ItemOpening o;
            o.godown = gd->id;
            o.batch = cell(row, "batch");
            o.qty = leading_number(cell(row, "qty"));
            o.rate = double(parse_amount(cell(row, "rate"))) / 100.0;
            o.amount = parse_amount(cell(row, "val"));
            total_q += o.qty;
            total_v += o.amount;
            out.push_back(std::move(o));
        }
        *rows = std::move(out);
        f->values["oq"] = fmt_qty(total_q);
        f->values["oval"] = fmt_amount(total_v, true);
        const int64_t rate = total_q != 0 ? to_paise(double(total_v) / 100.0 / total_q) : 0;
        f->values["orate"] = rate != 0 ? fmt_amount(rate, true) : std::string();
        f->changed = true;
    };
    app.push(std::move(g));
}
