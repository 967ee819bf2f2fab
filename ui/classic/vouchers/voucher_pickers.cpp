// The voucher screen's list sources (see voucher_pickers.h).
#include "ui/classic/vouchers/voucher_pickers.h"

#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "core/balances.h"
#include "core/books.h"
#include "core/db.h"
#include "core/gst.h"
#include "core/stock.h"
#include "core/stock_months.h"
#include "core/touched_ledgers.h"
#include "ui/classic/masters/pick_sources.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Positive is debit and negative is credit; the amount itself is printed without a sign. Zero
// gives empty text, so a settled ledger shows a blank cell.
std::string balance_of(int64_t b)
{
    if (b == 0) return {};
    return fmt_amount(b < 0 ? -b : b) + (b > 0 ? " Dr" : " Cr");
}

// "%g" drops needless zeros, so 18 shows as "18%" and 0.25 as "0.25%".
std::string rate_text(double rate)
{
    if (rate == 0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g%%", rate);
    return buf;
}

// Takes a mark of everything the kept figures depend on: writes by this connection, commits by
// others, the books opened, the date and the period. Equal marks mean the figures can be used
// again.
ClosingKey key_now(App& app)
{
    Books& b = app.books;
    ClosingKey k;
    k.change_count = b.db.total_changes();
    k.connection = b.db.open_serial();
    k.data_version = b.db.is_open() ? b.db.scalar_int("PRAGMA data_version") : -1;
    k.folder = b.path;
    k.today = b.today;
    k.period_start = app.from;
    return k;
}

// The same connection to the same books, on the same date for the same period.
bool same_books(const ClosingKey& a, const ClosingKey& b)
{
    return a.connection == b.connection && a.folder == b.folder && a.today == b.today && a.period_start == b.period_start;
}

// The closing date of the figures: the later of the period's start and today. When no voucher
// is dated after it in its month, the month's end gives the same figures from whole months.
int closing_date(Books& b, const ClosingKey& k)
{
    const int close = std::max(k.period_start, k.today);
    const int end = month_end(close);
    // There is nothing to gain when the date already ends its month, and an invalid date must not
    // reach the query.
    if (end == close || !is_valid_date(close)) return close;
    Stmt st(b.db, "SELECT EXISTS(SELECT 1 FROM vouchers WHERE date>? AND date<=?)");
    st.bind_int(close).bind_int(end);
    // On 12 June with no voucher dated 13 to 30 June, this gives 30 June. If such a voucher
    // exists, or the query returns no row, the exact date is kept.
    return st.step() && st.column_int(0) == 0 ? end : close;
}

// Above this many touched ledgers one grouped pass over all of them is quicker.
constexpr size_t most_touched = 200;

// Works from c.ledgers_key, so the caller must store the new key first. Unless asked to start
// afresh it replaces only the balances of touched ledgers, and falls back to the full pass when
// there are too many or they are not known one by one.
void build_ledgers(App& app, ClosingCache& c, bool afresh)
{
    Books& b = app.books;
    ++c.builds;
    const int from = c.ledgers_key.period_start;
    const int close = closing_date(b, c.ledgers_key);
    if (!afresh) {
        // The same books, date and period, written only through this connection: the
        // ledgers the writes touched get new balances.
        const TouchedLedgers touched = take_touched_ledgers(b.db);
        if (!touched.all && touched.ids.size() <= most_touched) {
            const auto totals = some_ledger_totals(b, touched.ids, from, close);
            for (int64_t id : touched.ids) {
                // A touched ledger without totals is removed, so that its old balance does not
                // stay in the list.
                auto at = totals.find(id);
                if (at == totals.end()) c.ledger_balances.erase(id);
                else c.ledger_balances[id] = balance_of(at->second.opening + at->second.debit - at->second.credit);
            }
            return;
        }
    }
    ++c.ledger_rebuilds;
    // The watch is set before the totals are read, so that later writes can be picked up by the
    // short path above.
    watch_ledgers(b.db);
    c.ledger_balances.clear();
    for (const auto& [id, t] : all_ledger_totals(b, from, close))
        c.ledger_balances[id] = balance_of(t.opening + t.debit - t.credit);
}

// Makes the item list's texts, reusing those whose inputs have not changed. Like build_ledgers, it
// reads the key already stored in the cache.
void build_items(App& app, ClosingCache& c, bool afresh)
{
    Books& b = app.books;
    ++c.builds;
    ++c.item_builds;
    if (afresh) {
        c.item_figures.clear();
        c.item_sources.clear();
    }
    // HSN and GST rate use the true date, not the month's end that may serve for the stock
    // figures; otherwise a rate starting later in the month would show too early.
    const int close = std::max(c.items_key.period_start, c.items_key.today);
    // The figures are matched to b.items by position, so both must have the same length and order.
    const std::vector<StockValue> values =
        all_stock_figures(b, c.items_key.period_start, closing_date(b, c.items_key));
    std::map<int64_t, std::vector<std::string>> figures;
    std::map<int64_t, ItemFigureSource> sources;
    for (size_t i = 0; i < b.items.size(); ++i) {
        const Item& it = b.items[i];
        const StockValue& v = values[i];
        const Unit* u = b.unit_by_id(it.unit);
        // Holds what the texts are made from. Any new input to the texts must be added here too,
        // or an unchanged source would keep an outdated text. The date is not part of it, because
        // a changed date makes the caller ask for a fresh build.
        ItemFigureSource src{it.gst_app, it.gst_rate, it.hsn, it.gst_hist, u ? u->symbol : std::string(), v.close_qty,
                             v.close_value};
        auto known = c.item_sources.find(it.id);
        if (known != c.item_sources.end() && known->second == src) {
            figures[it.id] = std::move(c.item_figures[it.id]);
        } else {
            std::string avg;
            // The value is in paise, the average per unit: 150000 paise over 10 units gives 150
            // rupees. Without a positive quantity the average stays blank.
            if (v.close_qty > 0) avg = fmt_amount(to_paise(double(v.close_value) / 100.0 / v.close_qty), true);
            figures[it.id] = {item_hsn(it, close), rate_text(item_gst_rate(it, close)), fmt_qty(v.close_qty, src.unit),
                              avg, fmt_amount(v.close_value, true)};
        }
        sources[it.id] = std::move(src);
    }
    // The new maps replace the old ones whole, which also drops items no longer in the masters.
    // The old texts may be moved from above for the same reason.
    c.item_figures = std::move(figures);
    c.item_sources = std::move(sources);
}

}

// One cache serves the whole program. The parts asked for are refreshed when their key is out of
// date; ledgers and items have separate keys, so refreshing one does not make the other pass as
// current. With parts 0 nothing is built.
ClosingCache& closing_cache(App& app, unsigned parts)
{
    static ClosingCache cache;
    const ClosingKey now = key_now(app);
    if ((parts & kLedgerFigures) && !(cache.ledgers_key == now)) {
        // Touched ledgers are known only for this connection's writes, so a commit by another one
        // forces a full build. This is decided before the key is overwritten, and the key is
        // stored before the build that reads it.
        const bool afresh = !same_books(cache.ledgers_key, now) || cache.ledgers_key.data_version != now.data_version;
        cache.ledgers_key = now;
        build_ledgers(app, cache, afresh);
    }
    // The items' figures read the kept stock: stale after a bulk change, it is worked out
    // behind the wait screen first, and the list (read afresh at every paint) shows them after.
    if ((parts & kItemFigures) && !(cache.items_key == now) && !app.waiting() && !app.keep_figures_first(nullptr)) {
        // The same books, date and period: only what the changes touched gets new texts.
        const bool afresh = !same_books(cache.items_key, now);
        cache.items_key = now;
        build_items(app, cache, afresh);
    }
    return cache;
}

// Gives the quantity only if the item list's figures are current for exactly this date, and never
// builds them. No value means the caller must find the quantity itself; it does not mean zero
// stock.
std::optional<double> listed_closing_qty(App& app, int64_t item, int date)
{
    const ClosingCache& c = closing_cache(app, 0);
    if (c.items_key.connection == 0 || !(c.items_key == key_now(app))) return std::nullopt;
    // The figures' date; a month's end stands for it only when no voucher lies between.
    if (date != std::max(c.items_key.period_start, c.items_key.today)) return std::nullopt;
    const auto at = c.item_sources.find(item);
    if (at == c.item_sources.end()) return std::nullopt;
    return at->second.close_qty;
}

// Lists the ledgers that keep accepts, under a row of column heads. The GSTIN is as on the
// voucher's date, while the balance is as on the cache's closing date.
std::vector<Opt> ledger_choices(const VoucherScreen& s, const std::function<bool(const Ledger&)>& keep)
{
    App& app = *s.app;
    // Without the right to read the books the balance cells stay empty.
    const ClosingCache* c = app.can("view_reports") ? &closing_cache(app, kLedgerFigures) : nullptr;
    Books& b = app.books;
    const int date = s.voucher_date();
    std::vector<Opt> out;
    Opt heads;
    heads.tag = COLUMN_HEADS_TAG;
    // The order here must match o.columns below: GSTIN first, then balance.
    heads.columns = {"GSTIN|150", "Closing Balance|125"};
    out.push_back(std::move(heads));
    for (const Ledger& l : b.ledgers) {
        if (!keep(l)) continue;
        Opt o;
        o.label = l.name;
        const Group* g = l.grp ? b.group_by_id(l.grp) : nullptr;
        o.tag = g ? g->name : std::string();
        o.alias = l.alias;
        const std::string gstin = ledger_gstin(l, date);
        std::string balance;
        if (c)
            if (const auto bal = c->ledger_balances.find(l.id); bal != c->ledger_balances.end()) balance = bal->second;
        o.columns = {gstin, balance};
        // Lets the user find a ledger by typing its GSTIN as well as its name.
        o.search = gstin;
        out.push_back(std::move(o));
    }
    return out;
}

// Puts the blank choice first, then the GSTINs kept in ledgers, then those found in vouchers. A
// number already listed is not repeated, so a ledger's "on" tag wins over "used before".
std::vector<Opt> eco_operator_choices(const VoucherScreen& s)
{
    Books& b = s.app->books;
    std::vector<Opt> out;
    Opt none;
    none.tag = "not through an operator";
    out.push_back(std::move(none));
    auto listed = [&out](const std::string& g) {
        // Starts at 1 because the first entry is the blank choice.
        for (size_t i = 1; i < out.size(); ++i)
            if (out[i].label == g) return true;
        return false;
    };
    for (const Ledger& l : b.ledgers) {
        const std::string g = trim(l.eco_gstin);
        if (g.empty() || listed(g)) continue;
        Opt o;
        o.label = g;
        o.tag = "on " + l.name;
        out.push_back(std::move(o));
    }
    // The limit counts distinct numbers before the listed ones are dropped, so fewer than 50 may
    // be added.
    Stmt q(b.db, "SELECT DISTINCT eco FROM vouchers WHERE COALESCE(eco,'')<>'' LIMIT 50");
    while (q.step()) {
        const std::string g = q.column_text(0);
        if (listed(g)) continue;
        Opt o;
        o.label = g;
        o.tag = "used before";
        out.push_back(std::move(o));
    }
    return out;
}

// By and To take the places of Dr and Cr in the same order, so the debit side comes first either
// way.
std::vector<Opt> side_choices(const VoucherScreen& s)
{
    if (s.app->books.meta_get("f_toby", "0") == "1") return choice_list({"By", "To"});
    return choice_list({"Dr", "Cr"});
}

// Offers the batches of the row's item in its godown, as on the typed date. An unknown item or a
// row past the end gives an empty list.
std::vector<Opt> batch_choices(const VoucherScreen& s, size_t row)
{
    if (row >= s.items.size()) return {};
    Books& b = s.app->books;
    const ItemLine& line = s.items[row];
    const Item* item = b.item_by_name(line.item);
    if (!item) return {};
    const Godown* g = b.godown_by_name(line.godown);
    const int date = parse_typed_date(s.date_text, b.today);
    const Unit* u = b.unit_by_id(item->unit);
    const bool shows_stock = s.app->can("view_reports");
    std::vector<Opt> out;
    for (const auto& [name, qty] : batch_stock(b, item->id, g ? g->id : 0, date)) {
        // The small tolerance treats leftovers of floating-point sums as zero. Batches with
        // negative stock are still listed, since only the size is tested.
        if (name.empty() || std::fabs(qty) < 1e-9) continue;
        Opt o;
        o.label = name;
        // Without the right to see reports, the batch names are still offered but without their
        // quantities.
        if (shows_stock) o.tag = fmt_qty(qty, u ? u->symbol : std::string());
        out.push_back(std::move(o));
    }
    return out;
}

// Puts "Any" ahead of the usual godown list, so an order need not name one.
std::vector<Opt> order_godown_choices(const VoucherScreen& s)
{
    std::vector<Opt> out;
    Opt any;
    any.label = "Any";
    out.push_back(std::move(any));
    for (Opt& o : master_pick_source(*s.app, "godown")) out.push_back(std::move(o));
    return out;
}
