// The per-type F12 options of the voucher screen and the rate a new item row
// is given: the cost plus profit (Sales, when asked for), the last rate of
// the same base, the closing average, or the item's standard rate.
#include <string>

#include "app/app.h"
#include "core/books.h"
#include "core/db.h"
#include "core/profit.h"
#include "core/stock.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/money.h"

std::vector<ConfigOpt> VoucherScreen::options() const
{
    const bool invoice = mode == EntryMode::invoice;
    const bool posting = !is_inventory_base(base);
    const bool buying = base == "Purchase" || base == "Debit Note";
    const bool trade = base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
    std::vector<ConfigOpt> out;
    auto add = [&out](const char* key, const std::string& label, bool yes) {
        out.push_back(ConfigOpt{key, label, yes ? "Yes" : "No", {}});
    };

    if (invoice && (trade || base == "Receipt Note" || base == "Delivery Note"))
        add("ref", buying ? "Provide supplier invoice no. and date" : "Provide reference no. and date", true);
    if (invoice && posting && !accounting_invoice) {
        add("disc", "Use separate discount column", true);
        add("inclrate", "Allow entry of rate inclusive of tax for stock items", true);
    }
    if (invoice && (trade || base == "Delivery Note" || base == "Quotation" || base == "Sales Order")) {
        const bool sales_side =
            base == "Sales" || base == "Delivery Note" || base == "Sales Order" || base == "Quotation";
        add("shipto", "Show Bill To / Ship To (consignee)", sales_side);
    }
    if (invoice && !accounting_invoice) {
        add("descr", "Allow description lines under items (printed on the invoice)", false);
        if (posting) add("hsnrows", "Show HSN-wise GST amounts under IGST / CGST / SGST", true);
    }
    const bool stock = mode == EntryMode::stock_journal || mode == EntryMode::physical_stock;
    const bool billwise = app && app->company_open && feature_on(app->books, "billwise");
    if (!stock && posting && billwise) {
        add("billdef", "Use defaults for bill allocations (no bill-wise popup)", false);
        if (invoice) add("vchref", "Use voucher no. as bill reference", true);
    }
    add("narr", "Show narration", true);
    add("bal", "Show current balances", true);
    if (invoice || mode == EntryMode::stock_journal) add("negwarn", "Warn on negative stock balance", true);
    if (mode == EntryMode::single_entry || mode == EntryMode::double_entry)
        add("negcash", "Warn on negative cash balance", true);
    add("skipdate", "Skip date field in new vouchers", false);
    return out;
}

std::string VoucherScreen::rate_suggestion(const std::string& name) const
{
    Books& b = books();
    const Item* item = b.item_by_name(name);
    if (!item) return {};
    const Item it = *item;
    const int books_from = b.info.books_from;

    if (base == "Sales" && b.meta_get("profit_suggest", "0") == "1") {
        const StockValue v = stock_valuation(b, it.id, books_from, voucher_date());
        const double q = v.open_qty + v.in_qty;
        const int64_t c = v.open_value + v.in_value;
        const double p = profit_percent(b, it.id);
        if (q > 0 && c > 0) {
            const double cost = double(c) / 100.0 / q;
            const bool on_sale = b.meta_get("profit_basis", "cost") == "sale" && p < 99;
            return fmt_rupees(on_sale ? cost / (1.0 - p / 100.0) : cost * (1.0 + p / 100.0));
        }
    }

    {
        // The rate of the item's newest line in a voucher of this base: the newest vouchers are
        // looked through first, each of the base asked for a line of the item, so a busy item's
        // every line is not read; only an item not among them reads all its lines.
        constexpr int64_t kNewest = 4000;
        Stmt newest(b.db, "SELECT id, vtype FROM vouchers ORDER BY date DESC, id DESC LIMIT ?");
        newest.bind_int(kNewest);
        Stmt line(b.db, "SELECT rate FROM inv WHERE item=?1 AND voucher=?2 AND rate>0 ORDER BY id LIMIT 1");
        int64_t looked = 0;
        bool whole = true; // every voucher looked through is known to the masters
        while (newest.step()) {
            ++looked;
            const VoucherType* t = b.vtype_by_id(newest.column_int(1));
            if (!t) {
                whole = false;
                break;
            }
            if (t->base != base) continue;
            line.bind_int(it.id).bind_int(newest.column_int(0));
            if (line.step()) return fmt_rupees(line.column_double(0));
            line.reset();
        }
        if (!whole || looked == kNewest) {
            Stmt q(b.db,
                   "SELECT i.rate FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
                   "WHERE i.item=? AND t.base=? AND i.rate>0 ORDER BY v.date DESC, v.id DESC LIMIT 1");
            q.bind_int(it.id).bind_text(base);
            if (q.step()) return fmt_rupees(q.column_double(0));
        }
    }

    if (mode == EntryMode::stock_journal || base == "Sales" || base == "Delivery Note") {
        const StockValue v = stock_valuation(b, it.id, books_from, b.today);
        if (v.close_qty > 0) return fmt_rupees(double(v.close_value) / 100.0 / v.close_qty);
    }
    return it.std_rate != 0 ? fmt_rupees(it.std_rate) : std::string();
}
