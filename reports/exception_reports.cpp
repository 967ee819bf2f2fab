// Exception Reports: what in the books needs the user's attention as at a date: stock
// below zero or below its re-order level, cash in credit, balances against the nature of
// their group, and optional, post-dated, cancelled and unnumbered vouchers.
#include "reports/builders.h"
#include "reports/drill.h"

#include "core/balances.h"
#include "core/bills.h"
#include "core/db.h"
#include "core/schema.h"
#include "core/stock.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Every item's stock is valued when one has a re-order level to compare its closing quantity
// with, or the date lies before the books begin; else its quantities by place alone are read.
bool values_stock(const Books& books, const RQuery& q)
{
    return q.to < books.info.books_from ||
           std::any_of(books.items.begin(), books.items.end(), [](const Item& item) { return item.reorder > 0; });
}

// The dates holding a flagged voucher, found from their partial index alone: up to the end of
// the current financial year, so vouchers dated ahead are seen too.
std::string flagged_dates_sql(Books& books, const RQuery& q)
{
    const int32_t fy_end = add_days(fy_start(books, books.info.fy_from) + 10000, -1);
    return "SELECT DISTINCT date FROM vouchers WHERE date BETWEEN " + std::to_string(books.info.books_from) + " AND " +
           std::to_string(std::max(q.to, fy_end)) + " AND (" + flagged_voucher_sql + ")";
}

// Kept steps read at once: about 1.7 million stock lines, some 80 ms.
constexpr int64_t kKeptStepBytes = 24 << 20;

}

std::optional<bool> exceptions_read_much(Books& books, const RQuery& q, int64_t vouchers)
{
    if (values_stock(books, q) || !stock_places_read_within(books, kKeptStepBytes)) return std::nullopt;
    // Each date holding a flagged voucher is listed whole.
    Stmt st(books.db, "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE date IN (" + flagged_dates_sql(books, q) +
                          ") LIMIT ?)");
    st.bind_int(vouchers + 1);
    return st.step() && st.column_int(0) > vouchers;
}

RTable exception_reports(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Exception Reports";
    t.company = books.info.name + "  as at " + fmt_date(q.to);
    RSection s({"Exception", "Particulars", "Value"}, {3, 6, 2}, "llr");
    auto add = [&](const char* what, std::string particulars, std::string value, const char* kind, int64_t id) {
        s.rows.emplace_back(std::vector<std::string>{what, std::move(particulars), std::move(value)}, 0, false,
                            drill_key(kind, id));
    };
    const int32_t books_from = books.info.books_from;

    // Every item's stock at the date from one pass over the kept stock: its quantities by
    // place alone, unless an item has a re-order level to compare its closing quantity with
    // (or the date lies before the books begin).
    const bool reorders = values_stock(books, q);
    std::vector<StockValue> stock;
    std::vector<StockPlaces> places;
    if (reorders) stock = all_stock_valuations(books, books_from, q.to);
    else places = all_stock_places(books, q.to);
    for (size_t at = 0; at < books.items.size(); ++at) {
        const Item& item = books.items[at];
        const StockPlaces& by_place = reorders ? stock[at].by_place : places[at];
        const Unit* unit = books.unit_by_id(item.unit);
        const std::string symbol = unit ? unit->symbol : std::string();
        for (const auto& [place, qty] : by_place) {
            if (qty >= -1e-9) continue;
            const Godown* g = books.godown_by_id(place.first);
            std::string where = item.name + "  @ " + (g ? g->name : std::string());
            if (!place.second.empty()) where += " / " + place.second;
            add("Negative Stock", where, fmt_qty(qty, symbol), "item", item.id);
        }
        if (item.reorder > 0 && stock[at].close_qty < item.reorder)
            add("Below Re-order", item.name, fmt_qty(stock[at].close_qty, symbol), "item", item.id);
    }

    const std::map<int64_t, LedgerTotals> totals = all_ledger_totals(books, books_from, q.to);
    for (const Ledger& l : books.ledgers) {
        const auto at = totals.find(l.id);
        const int64_t balance = at == totals.end() ? 0 : at->second.opening + at->second.debit - at->second.credit;
        if (balance < 0 && books.group_is_under(l.grp, "Cash-in-Hand"))
            add("Negative Cash", l.name, fmt_dr_cr(balance), "ledger", l.id);
        if (l.grp == 0) continue;
        const char nature = books.ledger_nature(l.id);
        bool against = false;
        if (nature == 'A' && balance < 0)
            against = !books.group_is_under(l.grp, "Sundry Debtors") && !books.group_is_under(l.grp, "Bank Accounts") &&
                      !books.group_is_under(l.grp, "Cash-in-Hand");
        else if (nature == 'L' && balance > 0)
            against = !books.group_is_under(l.grp, "Sundry Creditors") && !books.group_is_under(l.grp, "Cash-in-Hand");
        if (against) {
            const Group* g = books.group_by_id(l.grp);
            add("Negative Ledger", l.name + "  (" + (g ? g->name : std::string()) + ")", fmt_dr_cr(balance), "ledger",
                l.id);
        }
    }

    // Only the dates that hold such a voucher are listed, one date at a time.
    Stmt flagged(books.db, flagged_dates_sql(books, q) + " ORDER BY date");
    std::vector<int32_t> dates;
    while (flagged.step()) dates.push_back(static_cast<int32_t>(flagged.column_int(0)));
    for (const int32_t date : dates)
        for (const VoucherRow& v : list_vouchers(books, date, date, "", 0, 0)) {
            const std::string head = fmt_date(v.date) + "  " + v.type_name;
            const std::string value = fmt_amount(v.debit + v.credit, true);
            if (v.optional) add("Optional Voucher", head + " " + v.number + "  " + v.party_name, value, "voucher", v.id);
            if (v.postdated) add("Post-dated Voucher", head + " " + v.number + "  " + v.party_name, value, "voucher", v.id);
            if (v.cancelled) add("Cancelled Voucher", head + " " + v.number, "", "voucher", v.id);
            if (trim(v.number).empty() && !v.cancelled)
                add("Voucher No. blank", head + "  " + v.party_name, value, "voucher", v.id);
        }

    if (s.rows.empty()) s.rows.emplace_back(std::vector<std::string>{"", "No exceptions", ""});
    t.sections.push_back(std::move(s));
    return t;
}
