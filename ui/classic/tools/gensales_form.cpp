// The Generate Sales form: 39 fields in two columns over one value map. Lists are rebuilt
// from the books each time they open; show-if rules hide what the basis does not use, and
// hidden fields keep their values.
#include "ui/classic/tools/gensales_form.h"

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/tools/gensales_run.h"
#include "ui/classic/tools/item_list.h"
#include "ui/classic/tools/tool_rights.h"
#include "util/dates.h"

namespace {

// Works from the kind alone; kinds without a case, such as amounts, numbers and dates, get 140.
int width_of(uint32_t kind)
{
    switch (kind) {
    case CELL_TEXT:
    case CELL_LIST: return 260;
    case CELL_YESNO: return 60;
    case CELL_DISPLAY: return 220;
    default: return 140;
    }
}

// The first ledger passing the filter; empty when none does.
std::string first_ledger(const Books& b, const std::function<bool(const Ledger&)>& pass)
{
    for (const Ledger& l : b.ledgers)
        if (pass(l)) return l.name;
    return {};
}

// The default voucher type and the pick list share this test, so the default is one the list
// offers.
bool sales_type(const VoucherType& t) { return t.active && t.base == "Sales"; }

}

// Builds the rule as a closure that looks the value up at each call, so it follows edits. It holds
// a bare pointer to the form and must not outlive it; key and value are copied, since the caller's
// strings may be temporaries.
std::function<bool()> show_if(FormEditor& form, const std::string& key, const std::string& value)
{
    FormEditor* f = &form;
    return [f, key, value] {
        // A key with no value compares as an empty string; find is used so that asking does not
        // add the key to the map.
        auto it = f->values.find(key);
        return (it == f->values.end() ? std::string() : it->second) == value;
    };
}

// Returns a function that walks the ledgers anew at each call, so a ledger created while the form
// is open turns up the next time. The filter is copied in; the app is held by pointer and must
// outlive it.
std::function<std::vector<Opt>()> ledger_choices(App& app, std::function<bool(const Ledger&)> filter)
{
    App* a = &app;
    return [a, filter] {
        std::vector<std::string> names;
        for (const Ledger& l : a->books.ledgers)
            if (filter(l)) names.push_back(l.name);
        return choice_list(names);
    };
}

// Fills the value map, adds the fields with their lists and show-if rules, then wires the item
// list and the accept action. The key ties these together: it names the default, the field, the
// show-if test and the value gen_settings_from_form reads, so a renamed key must change in each of
// those places.
std::unique_ptr<FormEditor> make_generate_sales_form(App& app)
{
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    FormEditor& f = *form;
    FormEditor* fp = &f;
    f.title_text = "Generate Sales";
    f.popup = true;
    f.panel_width = 1060;
    f.label_width = 290;
    f.right_x = 610;
    f.right_label_width = 210;

    // Makes a filter that passes a ledger whose group falls under at least one of the named
    // groups. The groups are copied in because the filter lives on in the list closures after this
    // function returns; the books are held by reference.
    auto under = [&b](std::vector<std::string> groups) {
        return [&b, groups](const Ledger& l) {
            for (const std::string& g : groups)
                if (b.group_is_under(l.grp, g)) return true;
            return false;
        };
    };
    const auto cash_bank = under({"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"});
    // Debtors are offered as a party but not for receipts; overdraft ledgers are the other way
    // round.
    const auto party_ok = under({"Cash-in-Hand", "Sundry Debtors", "Bank Accounts"});
    const auto sales_ok = under({"Sales Accounts"});
    const auto cgst_ok = [](const Ledger& l) { return l.duty_head == "CGST"; };
    const auto sgst_ok = [](const Ledger& l) { return is_sgst_ledger(l); };
    const auto igst_ok = [](const Ledger& l) { return l.duty_head == "IGST"; };
    const auto round_ok = [](const Ledger& l) { return l.roundoff; };

    // Defaults.
    const int32_t month_start = b.today / 100 * 100 + 1;
    // Stays empty when the books have no active sales type.
    std::string vtype;
    for (const VoucherType& t : b.vtypes)
        if (sales_type(t)) {
            vtype = t.name;
            break;
        }
    // Dates are whole numbers in year, month, day order, so dividing by 100 drops the day:
    // 20250617 gives 202506, then 20250600, then 20250601. The later of that and the period's
    // start is used, so a period begun on 20250610 starts the form there.
    f.values = {{"from", fmt_date(std::max(month_start, app.from))},
                {"to", fmt_date(b.today)},
                {"off", "Sunday"},
                {"hol", ""},
                {"basis", kBasisTotal},
                {"total", ""},
                {"count", ""},
                {"avg", ""},
                {"list", "No"},
                {"listinfo", "(no line yet)"},
                {"ninv", ""},
                {"rledger", first_ledger(b, under({"Bank Accounts"}))},
                {"rfrom", ""},
                {"rparty", "Yes"},
                {"rnet", "No"},
                {"rsplit", "Yes"},
                {"rcap", "49999"},
                {"rsmall", "No"},
                {"rsmin", ""},
                {"rsmax", ""},
                {"pdmin", "1"},
                {"pdmax", "3"},
                {"lines", "Multiple items"},
                {"lmin", "1"},
                {"lmax", "3"},
                {"vtype", vtype},
                {"party", first_ledger(b, under({"Cash-in-Hand"}))},
                {"sales", first_ledger(b, sales_ok)},
                {"cgst", first_ledger(b, cgst_ok)},
                {"sgst", first_ledger(b, sgst_ok)},
                {"igst", first_ledger(b, igst_ok)},
                {"round", "Yes"},
                {"roundl", first_ledger(b, round_ok)},
                {"txro", "No"},
                {"qdec", "No"},
                {"neg", "No"},
                {"pmode", "As in Profit Setting"},
                {"ppct", ""},
                {"pamt", ""}};

    const auto is_receipts = show_if(f, "basis", kBasisReceipts);
    const auto is_items = show_if(f, "basis", kBasisItems);
    const auto not_receipts = [is_receipts] { return !is_receipts(); };
    const auto not_items = [is_items] { return !is_items(); };
    // Returns the new field so that the call can go on to set its rule or hint. Finish with each
    // returned reference before the next add, as the code below does, since a growing container
    // may move its elements.
    const auto ledger_list = [&f, &app](const std::string& key, const std::string& label, uint32_t column,
                                        std::function<bool(const Ledger&)> pass,
                                        const std::string& title) -> FormField& {
        FormField& x = f.add(key, label, CELL_LIST, column);
        x.list = ledger_choices(app, std::move(pass));
        x.list_title = title;
        x.create_kind = "ledger";
        return x;
    };

    f.add("from", "From date", CELL_DATE, 0).hint = "Dates";
    f.add("to", "To date", CELL_DATE, 0);
    f.add("off", "Weekly off (blank = none)", CELL_TEXT, 0);
    f.add("hol", "Holidays (dates with commas)", CELL_TEXT, 0);
    FormField& basis = f.add("basis", "Make the sales on", CELL_LIST, 0);
    basis.hint = "Basis";
    // The chosen text is itself the stored value. Show-if rules and gen_settings_from_form compare
    // it with these same constants, so reword a choice only in the constant.
    basis.list = [] { return choice_list({kBasisTotal, kBasisAvg, kBasisReceipts, kBasisItems}); };
    basis.list_title = "Basis";
    f.add("total", "Total amount (incl. tax)", CELL_AMOUNT, 0).show_if = show_if(f, "basis", kBasisTotal);
    f.add("count", "Invoices (blank = a day, below)", CELL_NUMBER, 0).show_if = show_if(f, "basis", kBasisTotal);
    f.add("avg", "Amount a day (incl. tax)", CELL_AMOUNT, 0).show_if = show_if(f, "basis", kBasisAvg);
    f.add("list", "Set the item list", CELL_YESNO, 0).show_if = is_items;
    f.add("listinfo", "  Item list", CELL_DISPLAY, 0).show_if = is_items;
    f.add("ninv", "Invoices in all (blank = a day, below)", CELL_NUMBER, 0).show_if = is_items;
    ledger_list("rledger", "Receipts into (cash / bank ledger)", 0, cash_bank, "Cash / Bank").show_if = is_receipts;
    FormField& rfrom = f.add("rfrom", "  Only receipts from (blank = all)", CELL_LIST, 0);
    rfrom.list = [&app] {
        // The blank first entry stands for no limit by payer; gen_settings_from_form turns it into
        // 0. It also means there is an entry to tag when the books hold no ledgers.
        std::vector<std::string> names{""};
        for (const Ledger& l : app.books.ledgers) names.push_back(l.name);
        std::vector<Opt> out = choice_list(names);
        out[0].tag = "all receipts";
        return out;
    };
    rfrom.list_title = "Receipts from";
    rfrom.create_kind = "ledger";
    rfrom.show_if = is_receipts;
    f.add("rparty", "Invoice in the name of the party that paid", CELL_YESNO, 0).show_if = is_receipts;
    f.add("rnet", "Less payments back to the same party", CELL_YESNO, 0).show_if = is_receipts;
    f.add("rsplit", "Split a big receipt into invoices", CELL_YESNO, 0).show_if = is_receipts;
    const auto split_on = show_if(f, "rsplit", "Yes");
    // Testing rsplit alone would show the cap under the other bases too, because a hidden rsplit
    // keeps its Yes.
    f.add("rcap", "  One invoice at most", CELL_AMOUNT, 0).show_if = [is_receipts, split_on] {
        return is_receipts() && split_on();
    };
    f.add("rsmall", "Many small invoices per receipt (cash)", CELL_YESNO, 0).show_if = is_receipts;
    const auto small_on = show_if(f, "rsmall", "Yes");
    const auto small_shown = [is_receipts, small_on] { return is_receipts() && small_on(); };
    f.add("rsmin", "  Invoice from (blank = as UPI receipts)", CELL_AMOUNT, 0).show_if = small_shown;
    f.add("rsmax", "  Invoice to", CELL_AMOUNT, 0).show_if = small_shown;
    FormField& pdmin = f.add("pdmin", "Invoices a day: at least", CELL_NUMBER, 0);
    pdmin.hint = "Invoices";
    pdmin.show_if = not_receipts;
    f.add("pdmax", "Invoices a day: at most", CELL_NUMBER, 0).show_if = not_receipts;
    FormField& lines = f.add("lines", "Items in an invoice", CELL_LIST, 0);
    // gen_settings_from_form looks for "Single item" by its text and takes anything else as
    // several items.
    lines.list = [] { return choice_list({"Single item", "Multiple items"}); };
    lines.list_title = "Items in an invoice";
    f.add("lmin", "  Items: at least", CELL_NUMBER, 0).show_if = show_if(f, "lines", "Multiple items");
    f.add("lmax", "  Items: at most", CELL_NUMBER, 0).show_if = show_if(f, "lines", "Multiple items");

    FormField& vt = f.add("vtype", "Voucher type", CELL_LIST, 1);
    vt.hint = "Invoice";
    vt.list = [&app] {
        std::vector<std::string> names;
        for (const VoucherType& t : app.books.vtypes)
            if (sales_type(t)) names.push_back(t.name);
        return choice_list(names);
    };
    vt.list_title = "Sales Voucher Types";
    const auto rparty_on = show_if(f, "rparty", "Yes");
    // The party is hidden just when receipts are invoiced in the payer's name. Under the other
    // bases rparty has no say, though it still holds its Yes.
    ledger_list("party", "Party (e.g. Cash)", 1, party_ok, "Party").show_if = [is_receipts, rparty_on] {
        return !(is_receipts() && rparty_on());
    };
    ledger_list("sales", "Sales ledger", 1, sales_ok, "Sales Ledgers");
    ledger_list("cgst", "CGST ledger", 1, cgst_ok, "CGST").hint = "Tax ledgers";
    ledger_list("sgst", "SGST ledger", 1, sgst_ok, "SGST");
    ledger_list("igst", "IGST ledger (other states)", 1, igst_ok, "IGST");
    f.add("round", "Round off the invoice total", CELL_YESNO, 1);
    ledger_list("roundl", "Round off ledger", 1, round_ok, "Round Off").show_if = show_if(f, "round", "Yes");
    f.add("txro", "Taxable value in whole rupees", CELL_YESNO, 1);
    f.add("qdec", "Quantity with unit decimals (kg)", CELL_YESNO, 1).hint = "Stock";
    f.add("neg", "Allow negative stock", CELL_YESNO, 1);
    FormField& pmode = f.add("pmode", "Profit", CELL_LIST, 1);
    pmode.hint = "Profit";
    // The second and third texts are matched again by the two rules below and by
    // gen_settings_from_form. The first matches neither, so percent and amount then stay as
    // GenSettings starts them.
    pmode.list = [] { return choice_list({"As in Profit Setting", "Profit % on cost", "Total profit amount"}); };
    pmode.list_title = "Profit";
    pmode.show_if = not_items;
    const auto pct_on = show_if(f, "pmode", "Profit % on cost");
    const auto amt_on = show_if(f, "pmode", "Total profit amount");
    f.add("ppct", "  Profit % on cost", CELL_NUMBER, 1).show_if = [not_items, pct_on] { return not_items() && pct_on(); };
    f.add("pamt", "  Profit on the whole sale", CELL_AMOUNT, 1).show_if = [not_items, amt_on] {
        return not_items() && amt_on();
    };

    // Runs after the last add; a field added below this loop would not get its width from its
    // kind.
    for (FormField& x : f.fields) x.width = width_of(x.kind);

    // Both closures below hold this pointer, so the rows live as long as either does. The accept
    // action reads them when it runs, not when it is set, so lines entered in between count.
    auto rows = std::make_shared<std::vector<GridRow>>();
    for (FormField& x : f.fields)
        if (x.key == "list") x.after_commit = [&app, fp, rows] { open_item_list(app, *fp, rows); };
    f.notes = {"Receipts: every receipt in the dates is sold once - one already sold (its sale not deleted) is left "
               "out.",
               "Items: what is in stock on each date (or anything bought, with negative stock), more of what was "
               "bought more.",
               "Rate: average cost + profit %. Tax from each item's GST rate; IGST for a party in another state. Alt+C "
               "on a ledger creates one."};
    f.show_notes = true;
    f.confirm_text.clear();
    f.on_accept = [rows](FormEditor& self) { start_generate_sales(self, *rows); };
    return form;
}

void generate_sales_form(App& app)
{
    // A tool of the Import menu: it asks the menu's right wherever it is opened from.
    if (const std::string refused = tool_refusal(app, {"import_data"}); !refused.empty()) {
        app.status(refused, true);
        return;
    }
    app.push(make_generate_sales_form(app));
}
