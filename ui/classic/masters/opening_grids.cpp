// The opening bill-wise and opening stock grids of the ledger and stock item
// forms: their rows, change actions, footer and accept actions.
#include "ui/classic/masters/opening_grids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/app.h"
#include "core/bills.h"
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

// Debit is positive and credit negative, in paise; an empty side counts as debit.
int64_t signed_amount(const GridRow& row)
{
    const int64_t amt = parse_amount(cell(row, "amt"));
    return cell(row, "side") == "Cr" ? -amt : amt;
}

}

std::string bill_footer(const std::vector<GridRow>& rows, const std::string& open, const std::string& side)
{
    // Held within an amount while rows are typed: two of the largest must not overflow.
    int64_t sum = 0;
    for (const GridRow& r : rows) {
        const int64_t amount = signed_amount(r);
        int64_t next = 0;
        // Two numbers overflow only when they have the same sign, so the sign of the amount tells
        // at which end to hold the sum.
        if (__builtin_add_overflow(sum, amount, &next)) next = amount > 0 ? max_paise : -max_paise;
        sum = std::clamp(next, -max_paise, max_paise);
    }
    // The total is net of both sides: 500 Dr and 200 Cr read as 300 Dr.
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

// The grid works on copies of the bills as text. Only accepting writes them back to the shared
// list and sets `edited`; leaving the grid any other way changes neither.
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
        // A due date of 0 means none and is shown blank.
        row["due"] = b.due == 0 ? std::string() : fmt_typed_date(b.due);
        row["amt"] = fmt_amount(b.amount < 0 ? -b.amount : b.amount, true);
        row["side"] = b.amount >= 0 ? "Dr" : "Cr";
        g->rows.push_back(std::move(row));
    }
    // Without bills yet, one for the full opening is proposed, so accepting the grid as it stands
    // allocates the whole amount.
    if (g->rows.empty())
        g->rows.push_back(GridRow{{"name", "Opening"}, {"amt", form.values["open"]}, {"side", form.values["side"]}});

    const std::string side = form.values["side"];
    // Naming a bill gives it the ledger's side while its own is empty, so a side already chosen
    // stays.
    g->on_change = [side](GridPopup& grid, int r, const std::string& key) {
        if (key != "name" || r < 0 || r >= int(grid.rows.size())) return;
        std::string& s = grid.rows[size_t(r)]["side"];
        if (s.empty()) s = side;
    };
    // A plain pointer, so the form has to stay open as long as the grid. The footer reads the
    // form's figures through it whenever it is asked.
    FormEditor* f = &form;
    GridPopup* self = g.get();
    g->footer = [f, self] { return bill_footer(self->rows, f->values["open"], f->values["side"]); };
    App* a = &app;
    g->on_accept = [a, f, bills, edited](GridPopup& grid) {
        // Read into a separate list and checked first, so a refused amount leaves the shared bills
        // and the flag untouched.
        std::vector<BillAlloc> typed = bills_of_rows(grid.rows, typed_date_default(*a));
        check_opening_bill_amounts(typed);  // the grid stays open with the message
        *bills = std::move(typed);
        *edited = true;
        f->changed = true;
    };
    app.push(std::move(g));
}

std::string stock_row_value(const std::string& qty, const std::string& rate)
{
    return fmt_amount(to_paise(parse_rate(rate) * leading_number(qty)), true);
}

// Finds the shortest rate text, from two decimals up, that gives the stored amount again when
// multiplied by the quantity. For 8 pieces worth 1.00 the exact rate is 0.125: two decimals miss
// the amount, three give 0.125 * 8 = 1.00, so "0.125" is shown.
std::string opening_rate_text(double qty, int64_t amount, double entered)
{
    if (qty == 0) return {};
    auto text = [](double rate, int decimals) {
        char buf[64];
        // Prints the size only; the sign is added below as "(-)", and not when the rounded digits
        // are all zero.
        std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(rate));
        std::string t = buf;
        // Trailing zeros go, but two decimals stay: "40.500000000" becomes "40.50" and
        // "40.125000000" becomes "40.125".
        const size_t point = t.find('.');
        while (t.size() > point + 3 && t.back() == '0') t.pop_back();
        return rate < 0 && t.find_first_not_of("0.") != std::string::npos ? "(-)" + t : t;
    };
    // Tests the text itself, parsed as it will be when the cell is read back, so what is lost by
    // rounding the rate counts too.
    auto gives_back = [&](const std::string& t) { return to_paise(parse_rate(t) * qty) == amount; };
    // The rate as entered comes first if it still explains the amount; 0 means that there is none
    // to prefer.
    if (entered != 0) {
        const std::string t = text(entered, 9);
        if (gives_back(t)) return t;
    }
    const double exact = double(amount) / 100.0 / qty;
    for (int decimals = 2; decimals < 9; ++decimals) {
        const std::string t = text(exact, decimals);
        if (gives_back(t)) return t;
    }
    // Nine decimals are the limit and are taken without the test.
    return text(exact, 9);
}

// Makes at most one row from the form's quantity, rate and value; a zero quantity gives no rows
// whatever the value says.
std::vector<ItemOpening> form_opening_rows(App& app, FormEditor& form, const std::vector<ItemOpening>& had)
{
    Books& b = app.books;
    const double q = leading_number(form.values["oq"]);
    if (q == 0) return {};
    ItemOpening o;
    if (had.size() == 1) {
        // Copying the stored row keeps its godown and batch, which the form's three figures do not
        // hold.
        o = had.front();
    } else {
        if (b.godowns.empty()) throw std::runtime_error("Create a godown first: opening stock is kept by godown");
        o.godown = b.godowns.front().id;
    }
    o.qty = q;
    // The value is taken as typed and not worked out from the rate, so the two may differ by
    // rounding.
    o.amount = parse_amount(form.values["oval"]);
    const std::string rate = form.values["orate"];
    o.rate = parse_rate(rate);
    // With no rate typed it follows from the value: 250.00 for 10 pieces gives 25.
    if (o.rate == 0) o.rate = double(o.amount) / 100.0 / q;
    // Figures passed through as they were shown keep the rate as entered.
    if (had.size() == 1 && q == had[0].qty && o.amount == had[0].amount &&
        rate == opening_rate_text(had[0].qty, had[0].amount, had[0].rate))
        o.rate = had[0].rate;
    return {o};
}

void opening_allocations(App& app, FormEditor& form, std::shared_ptr<std::vector<ItemOpening>> rows)
{
    Books& b = app.books;
    const double q = leading_number(form.values["oq"]);
    // Nothing to allocate and no stored rows to clear.
    if (q == 0 && rows->empty()) return;
    const bool batches = form.values["batches"] == "Yes";
    // With one row at most, one godown at most and no batches there is nothing to choose, so the
    // row is made from the form without opening a grid.
    if (rows->size() <= 1 && b.godowns.size() <= 1 && !batches) {
        // A quantity without any godown leaves the rows as they are, because form_opening_rows()
        // throws when it has neither a row nor a godown to start from.
        if (q == 0 || !b.godowns.empty()) *rows = form_opening_rows(app, form, *rows);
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
        // A number column: the rate keeps the decimals it was typed or shown with.
        GridCol{"rate", "Rate", CELL_NUMBER, 100, 'r', {}, "", ""},
        GridCol{"val", "Value", CELL_AMOUNT, 120, 'r', {}, "", ""},
    };
    for (const ItemOpening& o : *rows) {
        // A godown that is not found leaves the cell blank, and accepting then asks for one.
        const Godown* gd = b.godown_by_id(o.godown);
        GridRow row;
        row["godown"] = gd ? gd->name : std::string();
        row["batch"] = o.batch;
        row["qty"] = fmt_qty(o.qty);
        row["rate"] = opening_rate_text(o.qty, o.amount, o.rate);
        row["val"] = fmt_amount(o.amount, true);
        g->rows.push_back(std::move(row));
    }
    if (g->rows.size() == 1) {
        // One row stays in its godown and batch with the figures the form shows now.
        GridRow& row = g->rows.front();
        row["qty"] = form.values["oq"];
        row["rate"] = form.values["orate"];
        row["val"] = form.values["oval"];
    }
    if (g->rows.empty())
        g->rows.push_back(GridRow{{"godown", b.godowns.empty() ? std::string() : b.godowns.front().name},
                                  {"batch", batches ? "Primary Batch" : ""},
                                  {"qty", form.values["oq"]},
                                  {"rate", form.values["orate"]},
                                  {"val", form.values["oval"]}});
    // Only the quantity and the rate recalculate the value. A value typed by hand stands, and the
    // rate is left alone, until one of those two is edited again.
    g->on_change = [](GridPopup& grid, int r, const std::string& key) {
        if ((key != "qty" && key != "rate") || r < 0 || r >= int(grid.rows.size())) return;
        GridRow& row = grid.rows[size_t(r)];
        row["val"] = stock_row_value(row["qty"], row["rate"]);
    };
    FormEditor* f = &form;
    g->on_accept = [a, f, rows](GridPopup& grid) {
        // Collected apart from the shared rows, so a row without a godown stops the accept before
        // anything is replaced.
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
            o.rate = parse_rate(cell(row, "rate"));
            o.amount = parse_amount(cell(row, "val"));
            total_q += o.qty;
            total_v += o.amount;
            out.push_back(std::move(o));
        }
        *rows = std::move(out);
        // The form's own three figures are rewritten from the rows, so that form and rows agree
        // afterwards.
        f->values["oq"] = fmt_qty(total_q);
        f->values["oval"] = fmt_amount(total_v, true);
        // `rows` already holds the new list here. A single row offers its own rate; several show
        // the average: 10 at 20.00 and 5 at 50.00 make 450.00 for 15, so 30.00.
        f->values["orate"] = opening_rate_text(total_q, total_v, rows->size() == 1 ? rows->front().rate : 0);
        f->changed = true;
    };
    app.push(std::move(g));
}
