// The document form's lists.
#include "ui/modern/entry/doc_choices.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "core/balances.h"
#include "core/stock.h"
#include "gst/states.h"
#include "quick/doc_save.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/lists.h"
#include "quick/masters.h"
#include "ui/modern/framework/kit.h"
#include "util/dates.h"

namespace mui {

namespace {

// Rupees as paise, halves away from zero; NaN gives 0 and the result is held within range.
int64_t rupees_paise(double rupees)
{
    // Must come first: std::clamp lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(rupees)) return 0;
    // Rounding repairs binary fractions: 19.99 * 100 comes out just under 1999, and a plain
    // conversion would give 1998.
    const double v = std::round(rupees * 100.0);
    // The limits lie a little inside the range of int64_t, so the conversion cannot overflow;
    // infinities end at a limit too.
    return static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18));
}

bool under_cash(Books& b, int64_t ledger) { return b.ledger_is_under(ledger, "Cash-in-Hand"); }

}

ChoiceList doc_series_choices(App& app, quick::Kind kind)
{
    // The first entry is there even when the kind has no series of its own.
    ChoiceList out{{"Default", "the usual numbering", 0, {}}};
    for (const std::string& s : quick::doc_series(app.books, kind))
        out.push_back({s, "next: " + quick::next_series_number(app.books, kind, s), 0, {}});
    return out;
}

ChoiceList batch_choices(App& app, quick::Kind kind, int64_t item)
{
    ChoiceList out;
    // A row without an item picked has no batches to offer.
    if (item == 0) return out;
    Books& b = app.books;
    const Godown* main = b.godown_by_name("Main Location");
    // A sale return counts as the sale side here, so it too hides batches without stock; the other
    // kinds list them all.
    const bool sale = kind == quick::Kind::Sale || kind == quick::Kind::SaleReturn;
    for (const auto& [name, q] : batch_stock(b, item, main ? main->id : 0, 99991231)) {
        // Stock kept under an empty batch name cannot be picked as a batch and is left out
        // whatever its quantity.
        if (name.empty() || (sale && q <= 0)) continue;
        std::string side = "stock " + qty(q);
        if (const int32_t exp = quick::batch_expiry(b, item, name); exp != 0) side += "  exp " + fmt_date(exp);
        out.push_back({name, side, 0, {}});
    }
    return out;
}

// The list can come back empty although there are items: that happens while a wait is running or
// the stock figures must first be worked out. An empty result therefore does not prove that the
// books have no items.
ChoiceList item_choices(App& app, bool sale_price)
{
    ChoiceList out;
    // The items' stock is kept: stale after a bulk change, it is worked out behind the wait
    // screen first, whose end reloads the form and with it the list.
    if (app.waiting() || app.keep_figures_first(nullptr)) return out;
    for (const quick::ItemRow& r : quick::item_list(app.books, 99991231)) {
        // The price follows the caller's side of the trade, and the item's figure in rupees
        // becomes paise for display.
        const int64_t price = rupees_paise(sale_price ? r.sale_price : r.purchase_price);
        const std::string stock = r.services ? "Service" : "Stock " + qty(r.closing_qty) + " " + r.unit;
        out.push_back({r.name, stock + "   " + money(price, false), r.id, {}});
    }
    return out;
}

ChoiceList finance_company_choices(App& app)
{
    Books& b = app.books;
    ChoiceList out;
    for (const std::string& name : quick::finance_companies(b)) {
        const Ledger* l = b.ledger_by_name(name);
        // A company name without a ledger is skipped, because the row needs a ledger id to take
        // the money.
        if (!l) continue;
        const LedgerTotals t = ledger_totals(b, l->id, b.info.books_from, 99991231);
        out.push_back({name, money(t.opening + t.debit - t.credit, false), l->id, {}});
    }
    return out;
}

ChoiceList salesman_choices(App& app)
{
    ChoiceList out;
    for (int64_t id : quick::employee_ledgers(app.books))
        if (const Ledger* l = app.books.ledger_by_id(id)) out.push_back({l->name, l->phone, id, {}});
    return out;
}

ChoiceList way_account_choices(App& app, const std::string& way)
{
    Books& b = app.books;
    ChoiceList out;
    // Every id passes through here, so one that has no ledger is dropped and never becomes a
    // nameless row.
    auto add = [&](int64_t id, const std::string& side) {
        if (const Ledger* l = b.ledger_by_id(id)) out.push_back({l->name, side, id, {}});
    };
    if (way == "Cash") {
        for (int64_t id : quick::cash_bank_ledgers(b))
            if (under_cash(b, id)) add(id, "Cash");
    } else if (way == "Finance") {
        return finance_company_choices(app);
    } else if (way == "Exchange (old item)") {
        add(quick::exchange_ledger(b), "old goods taken back");
    } else if (way == "Through staff") {
        for (int64_t id : quick::payment_accounts(b))
            if (quick::is_staff_account(b, id)) add(id, "staff account");
    } else if (way == "UPI / Merchant QR") {
        // Accounts set up for UPI come first. The remaining bank accounts follow with a note, and
        // the search in upi keeps an account from being listed twice.
        const std::vector<int64_t> upi = quick::upi_accounts(b);
        for (int64_t id : upi) {
            const quick::Bank bank = quick::load_bank(b, id);
            add(id, (bank.merchant.empty() ? "" : bank.merchant + "  ") + bank.upi);
        }
        for (int64_t id : quick::cash_bank_ledgers(b))
            if (!under_cash(b, id) && std::find(upi.begin(), upi.end(), id) == upi.end())
                add(id, "bank (not set for UPI)");
    } else {
        // The fallback for every way not named above: all accounts of the list that are not cash,
        // told apart by account number.
        for (int64_t id : quick::cash_bank_ledgers(b))
            if (!under_cash(b, id)) add(id, quick::load_bank(b, id).account_no);
    }
    return out;
}

ChoiceList doc_state_choices()
{
    ChoiceList out;
    for (const GstState& s : gst_state_table()) out.push_back({std::string(s.name), {}, 0, {}});
    // Sorted by name here because the state table's own order is not relied on.
    std::sort(out.begin(), out.end(), [](const Choice& a, const Choice& c) { return a.text < c.text; });
    return out;
}

}
