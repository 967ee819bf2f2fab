// Stock movements and valuation of one item. Movements come from the item's opening
// rows and its inventory lines; a physical count becomes the difference it makes to the
// book quantity of its godown and batch. The valuation itself is StockValuer's.
#include "core/stock.h"

#include "core/books.h"
#include "core/stock_valuer.h"
#include "core/voucher.h"
#include "util/dates.h"
#include "util/money.h"

#include <map>

// Ordered by row id, so repeated calls give the same sequence, which valuation by layers depends
// on. A batch stored as null comes back as an empty text, the same key as a line without a batch.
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
    // A voucher with two lines of the item counts once. Optional and cancelled vouchers count too,
    // since only the lines are read.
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

// Date and voucher stay 0. to_step tells an opening by voucher 0 together with the base "Opening",
// so both must be kept.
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
        // The quantity stays 0 here, because the difference depends on the lines before it;
        // apply_counts fills it in.
        m.physical = true;
        m.counted = q;
    } else if (m.base == "Stock Journal" || m.base == "Manufacturing Journal") {
        const int64_t role = st.column_int(9);
        // For a typed quantity of 5, the source side (1) gives -5 and the destination side (2)
        // gives +5. Another role moves nothing, but its line still appears in the ledger.
        m.qty = role == 1 ? -q : role == 2 ? q : 0;
        m.counted = q;
    } else {
        const int d = stock_direction(m.base);
        // On false, only part of the move has been filled in, so callers must drop it.
        if (d == 0) return false;
        // A tracked invoice line moved its stock with the note it invoices.
        const bool invoice = m.base == "Sales" || m.base == "Purchase" || m.base == "Credit Note" ||
                             m.base == "Debit Note";
        // If a delivery note took out 10 and its tracked sales invoice counted as well, 20 would
        // leave the stock.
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
    m.role = static_cast<int32_t>(st.column_int(9));
    return true;
}

// A count sets the book quantity of its godown and batch from that point on.
void apply_counts(std::vector<StockMove>& moves)
{
    // Keyed by godown and batch but not by item, so a call must be given the moves of a single
    // item. A place not seen before starts at 0.
    std::map<std::pair<int64_t, std::string>, double> running;
    for (StockMove& m : moves) {
        double& held = running[{m.godown, m.batch}];
        if (m.physical) {
            // With 12 held and 10 counted, the move becomes -2 and the place then holds 10. A
            // second count of 10 straight after gives 0. This is right only when the moves are in
            // ledger order.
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
    // Openings go in first and are not limited by `to`, so they are included for whatever date is
    // asked.
    for (const ItemOpening& o : item_openings(b, item)) out.push_back(opening_move(o));

    // The order by date, voucher and line is what apply_counts needs to know the quantity held
    // before each count.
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

// Must give the same moves in the same order as item_movements does for each item; a change to the
// filter, the order or the opening rows of one belongs in the other too.
std::unordered_map<int64_t, std::vector<StockMove>> all_item_movements(Books& b, int32_t to)
{
    std::unordered_map<int64_t, std::vector<StockMove>> out;
    {
        Stmt st(b.db, "SELECT id,item,godown,COALESCE(batch,''),qty,rate,amount FROM item_openings ORDER BY item, id");
        while (st.step()) {
            ItemOpening o;
            o.id = st.column_int(0);
            o.item = st.column_int(1);
            o.godown = st.column_int(2);
            o.batch = st.column_text(3);
            o.qty = st.column_double(4);
            o.rate = st.column_double(5);
            o.amount = st.column_int(6);
            out[o.item].push_back(opening_move(o));
        }
    }
    Stmt st(b.db, std::string(kMoveColumns) +
                      "WHERE v.date<=? AND v.optional=0 AND v.cancelled=0 ORDER BY v.date, v.id, i.seq");
    st.bind_int(to);
    while (st.step()) {
        StockMove m;
        if (read_move(st, m)) out[m.item].push_back(std::move(m));
    }
    // Run per item, once all of its moves are in place, as the running quantities do not tell
    // items apart.
    for (auto& [item, moves] : out) apply_counts(moves);
    return out;
}

double stock_qty(Books& b, int64_t item, int64_t godown, const std::string& batch, int32_t date)
{
    double q = 0;
    // Godown and batch are filtered after the whole ledger is built, so the counts have already
    // become differences. An empty batch means no filter, so stock without a batch cannot be asked
    // for alone; batch_stock gives it under the empty key.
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

// Quantities become whole thousandths, so 1.5 is 1500 and sums stay exact. The batch is not
// carried over; stock_valuation takes its places from the move itself.
StockStep to_step(const StockMove& m)
{
    StockStep st;
    st.date = m.date;
    st.kind = static_cast<uint8_t>((m.voucher == 0 && m.base == "Opening" ? StockStep::kOpening : 0) |
                                   (m.physical ? StockStep::kPhysical : 0) |
                                   (m.base == "Debit Note" ? StockStep::kReturnOut : 0) |
                                   (is_customer_return(m.base) ? StockStep::kReturnIn : 0));
    st.item = m.item;
    st.godown = m.godown;
    st.voucher = m.voucher;
    st.qty = to_milli(m.qty);
    st.counted = to_milli(m.counted);
    st.amount = m.amount;
    return st;
}

}

StockValue stock_valuation(Books& b, int64_t item_id, int32_t from, int32_t to)
{
    // These values serve an id that is not among the items; a known item replaces both.
    std::string method = "Avg. Cost";
    double std_rate = 0;
    if (const Item* item = b.item_by_id(item_id)) {
        method = item->valuation;
        std_rate = item->std_rate;
    }
    StockValuer valuer(method, std_rate, first_year_end(b));
    PeriodFigures figures;
    std::map<std::pair<int64_t, std::string>, double> places;
    // Moves before `from` are fed as well, since the closing value depends on the stock and costs
    // built up until then. Only `figures` separates the period from what came before.
    for (const StockMove& m : item_movements(b, item_id, to)) {
        const StockStep st = to_step(m);
        valuer.feed(st);
        figures.count(st, from);
        places[{m.godown, m.batch}] += m.qty;
    }
    StockValue sv = figures.value();
    sv.close_value = valuer.close_value(to);
    sv.by_place = std::move(places);
    // The opening value is the closing value of the day before. With books from 1 April and a
    // period from 1 May, the inner call values 1 April to 30 April. Its own start equals
    // books_from, so the condition is false there and the recursion ends after one level.
    if (b.info.books_from < from) sv.open_value = stock_valuation(b, item_id, b.info.books_from, add_days(from, -1)).close_value;
    return sv;
}

int64_t closing_stock_value(Books& b, int32_t date)
{
    // The result has one entry per date asked for, 0 when there are no items, so front() has a
    // value to return.
    return closing_stock_values(b, {date}).front();
}
