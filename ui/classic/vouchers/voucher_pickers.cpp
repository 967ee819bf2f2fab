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
#include "ui/classic/masters/pick_sources.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

std::string balance_of(int64_t b)
{
    if (b == 0) return {};
    return fmt_amount(b < 0 ? -b : b) + (b > 0 ? " Dr" : " Cr");
}

std::string rate_text(double rate)
{
    if (rate == 0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g%%", rate);
    return buf;
}

void build(App& app, ClosingCache& c)
{
    Books& b = app.books;
    c.ledger_balances.clear();
    c.item_figures.clear();
    ++c.builds;
    const int close = std::max(c.period_start, c.today);
    for (const auto& [id, t] : all_ledger_totals(b, c.period_start, close))
        c.ledger_balances[id] = balance_of(t.opening + t.debit - t.credit);
    for (const Item& it : b.items) {
        const StockValue v = stock_valuation(b, it.id, c.period_start, close);
        const Unit* u = b.unit_by_id(it.unit);
        std::string avg;
        if (v.close_qty > 0) avg = fmt_amount(to_paise(double(v.close_value) / 100.0 / v.close_qty), true);
        c.item_figures[it.id] = {item_hsn(it, close), rate_text(item_gst_rate(it, close)),
                                 fmt_qty(v.close_qty, u ? u->symbol : std::string()), avg,
                                 fmt_amount(v.close_value, true)};
    }
}

}

ClosingCache& closing_cache(App& app)
{
    static ClosingCache cache;
    Books& b = app.books;
    const int64_t changes = b.db.total_changes();
    const int64_t connection = b.db.open_serial();
    const std::string folder = b.path;
    if (changes == cache.change_count && connection == cache.connection && folder == cache.folder &&
        b.today == cache.today && app.from == cache.period_start)
        return cache;
    cache.change_count = changes;
    cache.connection = connection;
    cache.folder = folder;
    cache.today = b.today;
    cache.period_start = app.from;
    build(app, cache);
    return cache;
}

std::vector<Opt> ledger_choices(const VoucherScreen& s, const std::function<bool(const Ledger&)>& keep)
{
    App& app = *s.app;
    // Without the right to read the books the balance cells stay empty.
    const ClosingCache* c = app.can("view_reports") ? &closing_cache(app) : nullptr;
    Books& b = app.books;
    const int date = s.voucher_date();
    std::vector<Opt> out;
    Opt heads;
    heads.tag = COLUMN_HEADS_TAG;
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
        o.search = gstin;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Opt> eco_operator_choices(const VoucherScreen& s)
{
    Books& b = s.app->books;
    std::vector<Opt> out;
    Opt none;
    none.tag = "not through an operator";
    out.push_back(std::move(none));
    auto listed = [&out](const std::string& g) {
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

std::vector<Opt> side_choices(const VoucherScreen& s)
{
    if (s.app->books.meta_get("f_toby", "0") == "1") return choice_list({"By", "To"});
    return choice_list({"Dr", "Cr"});
}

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
        if (name.empty() || std::fabs(qty) < 1e-9) continue;
        Opt o;
        o.label = name;
        if (shows_stock) o.tag = fmt_qty(qty, u ? u->symbol : std::string());
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Opt> order_godown_choices(const VoucherScreen& s)
{
    std::vector<Opt> out;
    Opt any;
    any.label = "Any";
    out.push_back(std::move(any));
    for (Opt& o : master_pick_source(*s.app, "godown")) out.push_back(std::move(o));
    return out;
}
