// The run of the Generate Sales form. Every value is read whatever the show-if rules: a
// hidden field counts with the value it holds.
#include "ui/classic/tools/gensales_run.h"

#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/c_number.h"
#include "gensales/planner.h"
#include "platform/clock.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/tools/gensales_form.h"
#include "ui/classic/tools/gensales_preview.h"
#include "ui/classic/tools/tool_rights.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

// Stops the reading at the first bad value, so half-filled settings are not returned.
// start_generate_sales does not catch this; it passes to that function's caller.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// A name the books do not know gives 0, which is not refused here.
int64_t ledger_id(const Books& b, const std::string& name)
{
    const Ledger* l = b.ledger_by_name(name);
    return l ? l->id : 0;
}

gensales::SaleListRow list_row(const Books& b, const GridRow& row)
{
    auto cell = [&row](const char* key) {
        auto it = row.find(key);
        return it == row.end() ? std::string() : it->second;
    };
    gensales::SaleListRow r;
    const std::string what = trim(cell("what"));
    // The prefix decides: "HSN 1006" gives the code 1006 and leaves the item unset, while other
    // text must name a stock item or the whole run is refused.
    if (what.rfind("HSN ", 0) == 0) {
        r.hsn = trim(what.substr(4));
    } else {
        const Item* item = b.item_by_name(what);
        if (!item) fail("Not a stock item: " + what);
        r.item = item->id;
    }
    if (const std::string unit = cell("unit"); !unit.empty()) {
        const Unit* u = b.unit_by_symbol(unit);
        r.unit = u ? u->id : 0;
    }
    r.qty = c_atof(cell("qty"));
    r.value = parse_amount(cell("value"));
    r.with_tax = cell("vt") == "With tax";
    return r;
}

// "saturday" gives "Saturday".
std::string weekday_case(const std::string& piece)
{
    std::string out = lower(piece);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

}

// Gives one piece more than there are commas, empty ones included: "a,,b" gives three pieces and
// an empty text gives one. The callers here trim each piece and skip what is blank.
std::vector<std::string> split_commas(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(text.substr(start, comma - start));
    out.push_back(text.substr(start));
    return out;
}

// Turns the form's texts into planner settings and checks as it goes, so the order of the checks
// decides which message comes first. A voucher type that is not found becomes 0, as ledgers do.
gensales::GenSettings gen_settings_from_form(App& app, FormEditor& form, const std::vector<GridRow>& list)
{
    Books& b = app.books;
    auto v = [&form](const char* key) -> const std::string& { return form.value(key); };
    auto yes = [&form](const char* key) { return form.is_yes(key); };
    gensales::GenSettings s;

    s.from = parse_typed_date(v("from"), b.today);
    s.to = parse_typed_date(v("to"), b.today);
    // A 0 means no date was read. Dates compare as plain numbers, and both ends must lie in the
    // open period.
    if (s.from == 0 || s.to == 0 || s.from > s.to) fail("Enter valid dates");
    if (s.from < app.from || s.to > app.to) fail("The dates must be inside the current period (Alt+F2)");

    const VoucherType* vt = b.vtype_by_name(v("vtype"));
    s.vtype = vt ? vt->id : 0;
    s.party = ledger_id(b, v("party"));
    s.sales = ledger_id(b, v("sales"));
    s.cgst = ledger_id(b, v("cgst"));
    s.sgst = ledger_id(b, v("sgst"));
    s.igst = ledger_id(b, v("igst"));
    s.round = yes("round");
    s.roundl = s.round ? ledger_id(b, v("roundl")) : 0;
    s.neg = yes("neg");

    const std::string& basis = v("basis");
    // A text that matches none of the three tests falls through to total.
    s.basis = basis == kBasisAvg ? "avg" : basis == kBasisReceipts ? "receipts" : basis == kBasisItems ? "items" : "total";
    s.total = parse_amount(v("total"));
    s.count = c_atoi(v("count"));
    s.avg = parse_amount(v("avg"));
    // Odd ranges are mended, not refused: the lower end is at least 1 and the upper at least the
    // lower, so 5 and 3 become 5 and 5.
    s.pdmin = std::max(1, c_atoi(v("pdmin")));
    s.pdmax = std::max(s.pdmin, c_atoi(v("pdmax")));
    if (v("lines") == "Single item") {
        s.lmin = s.lmax = 1;
    } else {
        s.lmin = std::max(1, c_atoi(v("lmin")));
        s.lmax = std::max(s.lmin, c_atoi(v("lmax")));
    }
    s.txro = yes("txro");
    s.qdec = yes("qdec");

    if (v("pmode") == "Profit % on cost") {
        // Only a blank is refused, so a typed 0 counts as a percentage; the amount below must be
        // at least one paisa.
        if (trim(v("ppct")).empty()) fail("Enter the profit %");
        s.ppct = c_atof(v("ppct"));
    }
    if (v("pmode") == "Total profit amount") {
        s.pamt = parse_amount(v("pamt"));
        if (s.pamt < 1) fail("Enter the profit amount");
    }

    s.rledger = ledger_id(b, v("rledger"));
    s.rparty = yes("rparty");
    s.rfrom = trim(v("rfrom")).empty() ? 0 : ledger_id(b, v("rfrom"));
    s.rnet = yes("rnet");
    // Without splitting the cap is 0; with it, a cap under one paisa is refused.
    s.rcap = yes("rsplit") ? parse_amount(v("rcap")) : 0;
    if (yes("rsplit") && s.rcap < 1) fail("Enter the most one invoice may be (e.g. 49,999)");
    s.rsmall = yes("rsmall");
    s.rsmin = parse_amount(v("rsmin"));
    s.rsmax = parse_amount(v("rsmax"));
    // A "to" under one paisa skips this check; from 500 to 200 is refused.
    if (s.rsmall && s.rsmax >= 1 && s.rsmax < s.rsmin) fail("The invoice range: 'to' is less than 'from'");

    // The rows are read for this basis only, so a bad line in the list does not stop a run on
    // another basis.
    if (s.basis == "items") {
        s.ninv = c_atoi(v("ninv"));
        for (const GridRow& row : list) s.list.push_back(list_row(b, row));
        if (s.list.empty()) fail("Set the item list (items or HSN with quantity and value)");
    }

    for (const std::string& piece : split_commas(v("off")))
        if (const std::string day = trim(piece); !day.empty()) s.off.insert(weekday_case(day));
    // Holidays are read relative to the from date, not today, so s.from must be set first. A piece
    // that gives 0 is left out, and so adds no holiday.
    for (const std::string& piece : split_commas(v("hol")))
        if (const int32_t day = parse_typed_date(trim(piece), s.from); day != 0) s.hol.insert(day);
    return s;
}

void start_generate_sales(FormEditor& form, const std::vector<GridRow>& list)
{
    App& app = *form.app;
    // The run makes Sales invoices: a role that may not save them is told before planning.
    if (const std::string refused = tool_refusal(app, {"import_data", "enter_vouchers", "sales"}); !refused.empty()) {
        app.status(refused, true);
        return;
    }
    gensales::GenSettings s = gen_settings_from_form(app, form, list);
    // The seed comes from the clock, so two runs with the same settings may plan different
    // invoices.
    s.seed = plat::tick_ms();
    std::shared_ptr<gensales::SalesPlanner> planner = gensales::plan_generated_sales(app.books, s);
    App* a = &app;
    Screen* f = &form;
    // Planning goes in steps of 50, with progress set after each. The closures are used after the
    // planner's local pointer is gone, so they share it; the form is a bare pointer and must still
    // exist when the preview is made.
    app.run_steps(
        "Making the sales invoices",
        [planner](StepProgress& st) {
            const bool more = planner->step(50);
            st.done = static_cast<int32_t>(planner->next);
            st.total = static_cast<int32_t>(planner->slots.size());
            st.text = fmt_int(static_cast<int64_t>(planner->list.size())) + " invoice(s) made";
            return more;
        },
        [a, planner, s, f] { a->push(open_gensales_preview(*a, planner, s, f)); }, nullptr,
        "Stop making the invoices?");
}
