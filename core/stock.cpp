// Stock movements and valuation of one item. Movements come from the item's opening
// rows and its inventory lines; a physical count becomes the difference it makes to the
// book quantity of its godown and batch. The average pool restarts at every financial
// year end from the closing quantity at that year's average rate.
#include "core/stock.h"

#include "core/books.h"
#include "core/voucher.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

constexpr double kQtyEpsilon = 1e-9;

// The same month and day one year later; 29 February falls back to the 28th.
int32_t one_year_later(int32_t d)
{
    const int32_t next = d + 10000;
    return is_valid_date(next) ? next : month_end(next / 100 * 100 + 1);
}

// The last day of the financial year in which the books begin.
int32_t first_year_end(const Books& b)
{
    int32_t mmdd = b.info.fy_from % 10000;
    if (mmdd / 100 < 1 || mmdd / 100 > 12 || mmdd % 100 < 1 || mmdd % 100 > 31) mmdd = 401; // a damaged setting

    int32_t start = b.info.books_from / 10000 * 10000 + mmdd;
    if (start > b.info.books_from) start -= 10000;
    if (!is_valid_date(start)) start = month_end(start / 100 * 100 + 1);
    return add_days(one_year_later(start), -1);
}

// The year end after this one; never earlier, so the walks over year ends always end.
int32_t next_year_end(int32_t year_end)
{
    return std::max(add_days(one_year_later(add_days(year_end, 1)), -1), add_days(year_end, 1));
}

// A FIFO layer: a receipt's quantity still in stock at its own rate.
struct Layer {
    double qty;
    double rate; // rupees per unit
};

// Takes qty off the queue, from the oldest layer or (returns) from the newest.
void take_off(std::deque<Layer>& q, double qty, bool newest_first)
{
    double left = qty;
    while (left > kQtyEpsilon && !q.empty()) {
        Layer& l = newest_first ? q.back() : q.front();
        const double used = std::min(l.qty, left);
        l.qty -= used;
        left -= used;
        if (l.qty <= kQtyEpsilon) {
            if (newest_first) q.pop_back();
            else q.pop_front();
        }
    }
}

}

std::vector<ItemOpening> item_openings(Books& b, int64_t item)
{
    std::vector<ItemOpening> out;
    Stmt st(b.db, "SELECT id,item,godown,COALESCE(batch,''),qty,rate,amount FROM item_openings WHERE item=? ORDER BY id");
    st.bind_int(item);
    while (st.step()) {
        ItemOpening o;
        o.id = st.column_int(0);
        o.item = st.column_int(1);
        o.godown = st.column_int(2);
        o.batch = st.column_text(3);
        o.qty = st.column_double(4);
        o.rate = st.column_double(5);
        o.amount = st.column_int(6);
        out.push_back(std::move(o));
    }
    return out;
}

int64_t item_use_count(Books& b, int64_t item)
{
    return b.db.scalar_int("SELECT COUNT(DISTINCT voucher) FROM inv WHERE item=?", item);
}

bool any_rows(Books& b, int64_t id, const char* counting_sql)
{
    Stmt st(b.db, counting_sql);
    st.bind_int(id);
    return st.step() && st.column_int(0) > 0;
}

namespace {

// The columns every movement query reads, the item last.
constexpr const char* kMoveColumns =
    "SELECT v.date,v.id,t.base,COALESCE(v.number,''),v.party,i.godown,COALESCE(i.batch,''),i.qty,i.amount,"
    "i.role,COALESCE(i.tracking_no,''),t.name,i.item FROM inv i JOIN vouchers v ON v.id=i.voucher "
    "JOIN vtypes t ON t.id=v.vtype ";

StockMove opening_move(const ItemOpening& o)
{
    StockMove m;
    m.type_name = "Opening";
    m.base = "Opening";
    m.item = o.item;
    m.godown = o.godown;
    m.batch = o.batch;
    m.qty = o.qty;
    m.amount = o.amount;
    return m;
}

// The movement of the statement's current row; false when the line moves no stock.
bool read_move(Stmt& st, StockMove& m)
{
    m.base = st.column_text(2);
    const double q = st.column_double(7);
    if (m.base == "Physical Stock") {
        m.physical = true;
        m.counted = q;
    } else if (m.base == "Stock Journal" || m.base == "Manufacturing Journal") {
        const int64_t role = st.column_int(9);
        m.qty = role == 1 ? -q : role == 2 ? q : 0;
        m.counted = q;
    } else {
        const int d = stock_direction(m.base);
        if (d == 0) return false;
        // A tracked invoice line moved its stock with the note it invoices.
        const bool invoice = m.base == "Sales" || m.base == "Purchase" || m.base == "Credit Note" ||
                             m.base == "Debit Note";
        if (invoice && !st.column_text(10).empty()) return false;
        m.qty = d * q;
        m.counted = q;
    }
    m.date = static_cast<int32_t>(st.column_int(0));
    m.voucher = st.column_int(1);
    m.number = st.column_text(3);
    m.party = st.column_int(4);
    m.item = st.column_int(12);
    m.godown = st.column_int(5);
    m.batch = st.column_text(6);
    m.amount = m.physical ? 0 : st.column_int(8);
    m.type_name = st.column_text(11);
    return true;
}

// A count sets the book quantity of its godown and batch from that point on.
void apply_counts(std::vector<StockMove>& moves)
{
    std::map<std::pair<int64_t, std::string>, double> running;
    for (StockMove& m : moves) {
        double& held = running[{m.godown, m.batch}];
        if (m.physical) {
            m.qty = m.counted - held;
            m.amount = 0;
        }
        held += m.qty;
    }
}

}

std::vector<StockMove> item_movements(Books& b, int64_t item, int32_t to)
{
    std::vector<StockMove> out;
    for (const ItemOpening& o : item_openings(b, item)) out.push_back(opening_move(o));

    Stmt st(b.db, std::string(kMoveColumns) +
                      "WHERE i.item=? AND v.date<=? AND v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq");
    st.bind_int(item).bind_int(to);
    while (st.step()) {
        StockMove m;
        if (read_move(st, m)) out.push_back(std::move(m));
    }
    apply_counts(out);
    return out;
}

double stock_qty(Books& b, int64_t item, int64_t godown, const std::string& batch, int32_t date)
{
    double q = 0;
    for (const StockMove& m : item_movements(b, item, date)) {
        if (godown != 0 && m.godown != godown) continue;
        if (!batch.empty() && m.batch != batch) continue;
        q += m.qty;
    }
    return q;
}

std::map<std::string, double> batch_stock(Books& b, int64_t item, int64_t godown, int32_t date)
{
    std::map<std::string, double> out;
    for (const StockMove& m : item_movements(b, item, date))
        if (godown == 0 || m.godown == godown) out[m.batch] += m.qty;
    return out;
}

namespace {

// The valuation of moves [begin, end) (an item's movements up to `to`, in order) by the
// method; open_value is the opening rows' amounts.
StockValue value_moves(const Books& b, const std::string& method, double std_rate, const StockMove* begin,
                       const StockMove* end, int32_t from, int32_t to, bool places)
{
    StockValue sv;
    double total = 0;
    std::deque<Layer> fifo;
    double pool_qty = 0;
    int64_t pool_value = 0;
    double avg_rate = 0;
    double last_rate = 0;
    int64_t opening_amounts = 0;

    int32_t year_end = first_year_end(b);
    auto recost = [&] {
        if (pool_qty > 0) avg_rate = (static_cast<double>(pool_value) / 100.0) / pool_qty;
        if (total > 0) {
            pool_qty = total;
            pool_value = to_paise(total * avg_rate);
        } else {
            pool_qty = 0;
            pool_value = 0;
        }
        year_end = next_year_end(year_end);
    };

    for (const StockMove* it = begin; it != end; ++it) {
        const StockMove& m = *it;
        if (m.voucher == 0 && m.base == "Opening") opening_amounts += m.amount;
        if (m.date != 0)
            while (year_end < m.date) recost();
        total += m.qty;
        const double a = std::fabs(m.qty);
        const bool before = m.date < from;
        if (m.qty <= 0) {
            if (m.base == "Debit Note") {
                // A purchase return leaves at the cost it came in: newest layers first.
                pool_qty -= a;
                pool_value -= m.amount;
                take_off(fifo, a, true);
            } else {
                take_off(fifo, a, false);
            }
            if (before) sv.open_qty += m.qty;
            else {
                sv.out_qty += a;
                sv.out_value += m.amount;
            }
        } else if (!m.physical) {
            pool_qty += a;
            pool_value += m.amount;
            const double rate = (static_cast<double>(m.amount) / 100.0) / a;
            fifo.push_back({a, rate});
            if (m.amount != 0) last_rate = rate;
            if (before) sv.open_qty += m.qty;
            else {
                sv.in_qty += a;
                sv.in_value += m.amount;
            }
        } else {
            // A count above the book figure: quantity without cost.
            if (before) sv.open_qty += m.qty;
            else sv.in_qty += a;
        }
        if (places) sv.by_place[{m.godown, m.batch}] += m.qty;
    }
    sv.close_qty = sv.open_qty + sv.in_qty - sv.out_qty;

    double rate = 0;
    if (method == "FIFO") {
        double q = 0;
        double v = 0;
        for (const Layer& l : fifo) {
            q += l.qty;
            v += l.qty * l.rate;
        }
        if (!fifo.empty() && q > 0) rate = v / q;
        else if (pool_qty != 0) rate = (static_cast<double>(pool_value) / 100.0) / pool_qty;
        sv.close_value = to_paise(rate * sv.close_qty);
        if (sv.close_qty > 0) sv.close_value = fifo.empty() ? 0 : to_paise(v);
    } else if (method == "Last Purchase Cost") {
        sv.close_value = to_paise(last_rate * sv.close_qty);
    } else if (method == "Std. Cost") {
        sv.close_value = to_paise(std_rate * sv.close_qty);
    } else {
        // A year-end with no movement since the last one changes nothing once the pool
        // stops changing, so an open end date (99991231) costs a year or two, not eight
        // thousand.
        while (year_end < to) {
            const double q = pool_qty, r = avg_rate;
            const int64_t v = pool_value;
            recost();
            if (q == pool_qty && v == pool_value && r == avg_rate) break;
        }
        rate = pool_qty > 0 ? (static_cast<double>(pool_value) / 100.0) / pool_qty : avg_rate;
        sv.close_value = to_paise(rate * sv.close_qty);
    }

    sv.open_value = opening_amounts;
    return sv;
}

}

StockValue stock_valuation(Books& b, int64_t item_id, int32_t from, int32_t to)
{
    std::string method = "Avg. Cost";
    double std_rate = 0;
    if (const Item* item = b.item_by_id(item_id)) {
        method = item->valuation;
        std_rate = item->std_rate;
    }
    const std::vector<StockMove> moves = item_movements(b, item_id, to);
    StockValue sv = value_moves(b, method, std_rate, moves.data(), moves.data() + moves.size(), from, to, true);
    if (b.info.books_from < from) sv.open_value = stock_valuation(b, item_id, b.info.books_from, add_days(from, -1)).close_value;
    return sv;
}

int64_t closing_stock_value(Books& b, int32_t date)
{
    return closing_stock_values(b, {date}).front();
}

namespace {

// Every item's movements up to `last` (openings first, then in voucher order, counts
// applied), read in one pass over the inventory lines.
std::map<int64_t, std::vector<StockMove>> all_movements(Books& b, int32_t last)
{
    std::map<int64_t, std::vector<StockMove>> moves;
    for (const Item& i : b.items) moves[i.id];
    {
        Stmt st(b.db, "SELECT id,item,godown,COALESCE(batch,''),qty,rate,amount FROM item_openings ORDER BY item, id");
        while (st.step()) {
            auto at = moves.find(st.column_int(1));
            if (at == moves.end()) continue;
            ItemOpening o;
            o.item = st.column_int(1);
            o.godown = st.column_int(2);
            o.batch = st.column_text(3);
            o.qty = st.column_double(4);
            o.amount = st.column_int(6);
            at->second.push_back(opening_move(o));
        }
    }
    {
        Stmt st(b.db, std::string(kMoveColumns) +
                          "WHERE v.date<=? AND v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq");
        st.bind_int(last);
        // In voucher order, so no sort: each item's list keeps that order.
        while (st.step()) {
            auto at = moves.find(st.column_int(12));
            if (at == moves.end()) continue;
            StockMove m;
            if (read_move(st, m)) at->second.push_back(std::move(m));
        }
    }
    for (auto& [id, list] : moves) apply_counts(list);
    return moves;
}

}

std::vector<int64_t> closing_stock_values(Books& b, const std::vector<int32_t>& dates)
{
    std::vector<int64_t> sums(dates.size(), 0);
    if (dates.empty()) return sums;
    const int32_t last = *std::max_element(dates.begin(), dates.end());

    // Each date values the item's movements up to it: a prefix, as they run by date.
    for (auto& [id, list] : all_movements(b, last)) {
        const Item* item = b.item_by_id(id);
        const std::string method = item ? item->valuation : "Avg. Cost";
        const double std_rate = item ? item->std_rate : 0;
        const StockMove* first = list.data();
        for (size_t k = 0; k < dates.size(); ++k) {
            const StockMove* end = std::upper_bound(first, first + list.size(), dates[k],
                                                    [](int32_t d, const StockMove& m) { return d < m.date; });
            sums[k] += value_moves(b, method, std_rate, first, end, b.info.books_from, dates[k], false).close_value;
        }
    }
    return sums;
}

std::map<int64_t, StockValue> closing_stocks(Books& b, int32_t date)
{
    std::map<int64_t, StockValue> out;
    for (auto& [id, list] : all_movements(b, date)) {
        const Item* item = b.item_by_id(id);
        const std::string method = item ? item->valuation : "Avg. Cost";
        const double std_rate = item ? item->std_rate : 0;
        out[id] = value_moves(b, method, std_rate, list.data(), list.data() + list.size(), b.info.books_from, date,
                              false);
    }
    return out;
}
