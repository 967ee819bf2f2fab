// Outstanding bills, open items, pending order and note lines, and voucher lists.
// Bills are matched by ledger and name; orders and notes by their number, the item and the
// party, with what was delivered or invoiced shared out over the lines first-in-first-out.
// Orders and notes honour the cancelled and optional flags but not the posting condition.
#include "core/bills.h"

#include "core/balances.h"
#include "core/books.h"
#include "core/day_lines.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

std::vector<PendingBill> pending_bills(Books& b, int64_t ledger_id, int32_t as_at) {
    std::string sql =
        "SELECT b.ledger, CASE WHEN b.kind='On Account' THEN '' ELSE COALESCE(b.name,'') END AS bn, "
        "MIN(COALESCE(v.date,b.date)), MAX(b.due), SUM(b.amount), MIN(COALESCE(b.voucher,0)) "
        "FROM bills b LEFT JOIN vouchers v ON v.id=b.voucher WHERE (b.voucher IS NULL OR (v.date<=? AND " +
        posting_filter(b, "v") + "))";
    if (ledger_id != 0) sql += " AND b.ledger=?";
    sql += " GROUP BY b.ledger, bn HAVING SUM(b.amount)<>0 ORDER BY 3, 1, 2";
    Stmt q(b.db, sql);
    q.bind_int(as_at);
    if (ledger_id != 0) q.bind_int(ledger_id);
    std::vector<PendingBill> out;
    while (q.step()) {
        PendingBill p;
        p.ledger = q.column_int(0);
        p.name = q.column_text(1);
        p.date = static_cast<int32_t>(q.column_int(2));
        p.due = static_cast<int32_t>(q.column_int(3));
        p.amount = q.column_int(4);
        p.voucher = q.column_int(5);
        out.push_back(std::move(p));
    }
    return out;
}

void offset_item(std::vector<PendingBill>& queue, PendingBill item) {
    // The queue is short (one ledger's open items); settling from the front is fine.
    while (item.amount != 0) {
        if (queue.empty() || (queue.front().amount > 0) == (item.amount > 0)) {
            queue.push_back(std::move(item));
            return;
        }
        PendingBill& first = queue.front();
        const int64_t m = std::min(first.amount < 0 ? -first.amount : first.amount,
                                   item.amount < 0 ? -item.amount : item.amount);
        first.amount += first.amount > 0 ? -m : m;
        item.amount += item.amount > 0 ? -m : m;
        if (first.amount == 0) queue.erase(queue.begin());
    }
}

std::vector<PendingBill> open_items(Books& b, int64_t ledger_id, int32_t as_at) {
    std::vector<PendingBill> queue;
    const Ledger* ledger = b.ledger_by_id(ledger_id);
    if (!ledger) return queue;
    const int64_t opening = ledger->opening;
    const int32_t credit_days = ledger->credit_days;

    if (ledger->billwise && b.db.scalar_int("SELECT EXISTS(SELECT 1 FROM bills WHERE ledger=?)", ledger_id)) {
        std::vector<PendingBill> bills = pending_bills(b, ledger_id, as_at);
        std::stable_partition(bills.begin(), bills.end(), [](const PendingBill& p) { return !p.name.empty(); });
        for (PendingBill& p : bills) offset_item(queue, std::move(p));
        return queue;
    }

    if (opening != 0) {
        const int32_t from = b.info.books_from;
        offset_item(queue, PendingBill{ledger_id, "Opening Balance", from, add_days(from, credit_days), opening, 0});
    }
    Stmt q(b.db, "SELECT v.id, v.date, t.name || ' ' || COALESCE(v.number,''), SUM(e.amount) FROM entries e "
                 "JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype WHERE e.ledger=? AND v.date<=? AND " +
                     posting_filter(b, "v") + " GROUP BY v.id ORDER BY v.date, v.id");
    q.bind_int(ledger_id).bind_int(as_at);
    while (q.step()) {
        const int32_t date = static_cast<int32_t>(q.column_int(1));
        offset_item(queue, PendingBill{ledger_id, trim(q.column_text(2)), date, add_days(date, credit_days),
                                       q.column_int(3), q.column_int(0)});
    }
    return queue;
}

std::vector<BillAlloc> opening_bills(Books& b, int64_t ledger_id) {
    Stmt q(b.db, "SELECT id,kind,name,due,amount FROM bills WHERE ledger=? AND voucher IS NULL ORDER BY id");
    q.bind_int(ledger_id);
    std::vector<BillAlloc> out;
    while (q.step()) {
        BillAlloc bill;
        bill.id = q.column_int(0);
        bill.kind = q.column_text(1);
        bill.name = q.column_text(2);
        bill.due = static_cast<int32_t>(q.column_int(3));
        bill.amount = q.column_int(4);
        out.push_back(std::move(bill));
    }
    return out;
}

std::optional<std::vector<BillAlloc>> opening_bills_for(Books& b, int64_t ledger_id, int64_t opening)
{
    if (ledger_id != 0) {
        const std::vector<BillAlloc> stored = opening_bills(b, ledger_id);
        const bool lone = stored.empty() || (stored.size() == 1 && stored[0].name == "Opening Balance");
        if (!lone) return std::nullopt;
    }
    std::vector<BillAlloc> list;
    if (opening != 0) list.push_back(BillAlloc{0, "New Ref", "Opening Balance", 0, opening});
    return list;
}

namespace {

// The lines of the orders or notes asked for, with the column that carries their number,
// and the bases whose lines fulfil them.
struct PendingKind {
    const char* lines_sql;
    const char* done_sql;
    bool note;
};

// One grouped query answers what every (number, item, party) of the listed lines has had
// delivered or invoiced; a line with no number can be pointed at by nothing.
const PendingKind orders_kind{
    "SELECT i.order_no, v.id, v.date, v.party, i.item, i.godown, i.qty, i.rate, i.due FROM inv i "
    "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base=?1 AND v.date<=?2 "
    "AND v.cancelled=0 AND v.optional=0 AND (?3=0 OR v.party=?3) ORDER BY v.date, v.id, i.seq",
    "WITH o AS (SELECT DISTINCT i.order_no AS num, i.item AS item, v.party AS party FROM inv i "
    "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base=?1 AND v.date<=?2 "
    "AND v.cancelled=0 AND v.optional=0 AND (?3=0 OR v.party=?3) AND COALESCE(i.order_no,'')<>'') "
    "SELECT o.num, o.item, o.party, SUM(i.qty) FROM o JOIN inv i ON i.order_no=o.num AND i.item=o.item "
    "JOIN vouchers v ON v.id=i.voucher AND v.party=o.party JOIN vtypes t ON t.id=v.vtype "
    "WHERE t.base NOT IN ('Sales Order','Purchase Order') AND v.cancelled=0 AND v.optional=0 "
    "AND v.date<=?2 AND NOT (t.base IN ('Sales','Purchase') AND COALESCE(i.tracking_no,'')<>'') "
    "GROUP BY o.num, o.item, o.party",
    false};

const PendingKind notes_kind{
    "SELECT i.tracking_no, v.id, v.date, v.party, i.item, i.godown, i.qty, i.rate, i.due, "
    "COALESCE(i.order_no,'') FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
    "WHERE t.base=?1 AND v.date<=?2 AND v.cancelled=0 AND v.optional=0 AND (?3=0 OR v.party=?3) "
    "ORDER BY v.date, v.id, i.seq",
    "WITH o AS (SELECT DISTINCT i.tracking_no AS num, i.item AS item, v.party AS party FROM inv i "
    "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base=?1 AND v.date<=?2 "
    "AND v.cancelled=0 AND v.optional=0 AND (?3=0 OR v.party=?3) AND COALESCE(i.tracking_no,'')<>'') "
    "SELECT o.num, o.item, o.party, SUM(i.qty) FROM o JOIN inv i ON i.tracking_no=o.num AND i.item=o.item "
    "JOIN vouchers v ON v.id=i.voucher AND v.party=o.party JOIN vtypes t ON t.id=v.vtype "
    "WHERE t.base IN ('Sales','Purchase','Credit Note','Debit Note') AND v.cancelled=0 AND v.optional=0 "
    "AND v.date<=?2 GROUP BY o.num, o.item, o.party",
    true};

std::vector<OrderRow> pending_lines(Books& b, const PendingKind& kind, const std::string& base, int64_t party,
                                    int32_t as_at) {
    using Key = std::tuple<std::string, int64_t, int64_t>; // number, item, party
    std::map<Key, double> fulfilled;
    {
        Stmt q(b.db, kind.done_sql);
        q.bind_text(base).bind_int(as_at).bind_int(party);
        while (q.step())
            fulfilled[Key{q.column_text(0), q.column_int(1), q.column_int(2)}] = q.column_double(3);
    }
    std::vector<OrderRow> out;
    Stmt q(b.db, kind.lines_sql);
    q.bind_text(base).bind_int(as_at).bind_int(party);
    while (q.step()) {
        OrderRow row;
        row.number = q.column_text(0);
        row.voucher = q.column_int(1);
        row.date = static_cast<int32_t>(q.column_int(2));
        row.party = q.column_int(3);
        row.item = q.column_int(4);
        row.godown = q.column_int(5);
        row.qty = q.column_double(6);
        row.rate = q.column_double(7);
        row.due = static_cast<int32_t>(q.column_int(8));
        row.base = base;
        if (kind.note) row.order_no = q.column_text(9);
        // What was fulfilled against the number is shared out over its lines in order, so two
        // lines of one item are not both settled by the same delivery.
        auto at = fulfilled.find(Key{row.number, row.item, row.party});
        if (at != fulfilled.end()) {
            row.done = std::min(std::max(row.qty, 0.0), at->second);
            at->second -= row.done;
        }
        if (row.qty - row.done > 1e-9) out.push_back(std::move(row));
    }
    return out;
}

} // namespace

std::vector<OrderRow> pending_orders(Books& b, const std::string& base, int64_t party, int32_t as_at) {
    return pending_lines(b, orders_kind, base, party, as_at);
}

std::vector<OrderRow> pending_tracking(Books& b, const std::string& base, int64_t party, int32_t as_at) {
    return pending_lines(b, notes_kind, base, party, as_at);
}

namespace {

// Vouchers of a list whose lines are read together.
constexpr size_t kLinesAtOnce = 8192;

// The list's vouchers from `at` on (`count` of them) given their amounts and particulars from
// their lines, by the Day Book's one rule (core/day_lines.h), each voucher's lines read in one
// pass over those of all: a table read by line id over the stretch their lines fill when the
// vouchers' ids lie close together (as those of a date range mostly do), else the lines of the
// vouchers looked up by their ids. `parties` and `vtypes` are the rows' own.
void take_list_lines(Books& b, std::vector<VoucherRow>& rows, const std::vector<int64_t>& parties,
                     const std::vector<int64_t>& vtypes, const std::unordered_map<int64_t, day_lines::Side>& sides,
                     size_t at, size_t count)
{
    using namespace day_lines;
    struct Voucher {
        Own own;
        Line first;          // its first line, and that line's ledger
        int64_t first_ledger = 0;
    };
    std::vector<Voucher> vouchers(count);
    std::vector<std::pair<int64_t, uint32_t>> by_id(count); // id, place among these rows
    std::vector<int64_t> stock; // the inventory vouchers, whose own item lines give their amounts
    for (size_t i = 0; i < count; ++i) {
        Own& o = vouchers[i].own;
        o.party = parties[at + i];
        const auto side = sides.find(vtypes[at + i]);
        o.side = side == sides.end() ? BySign : side->second;
        if (o.side != BySign) stock.push_back(rows[at + i].id);
        by_id[i] = {rows[at + i].id, uint32_t(i)};
    }
    std::sort(by_id.begin(), by_id.end());
    const int64_t lo = by_id.front().first, hi = by_id.back().first;
    // Ids close together: a voucher found by its place in a table over their span.
    const bool close = uint64_t(hi) - uint64_t(lo) < 4 * uint64_t(count) + 64;
    std::vector<int32_t> at_id;
    if (close) {
        at_id.assign(size_t(hi - lo) + 1, -1);
        for (const auto& [id, i] : by_id) at_id[size_t(id - lo)] = int32_t(i);
    }
    auto find = [&](int64_t id) -> Voucher* {
        if (id < lo || id > hi) return nullptr;
        if (close) {
            const int32_t i = at_id[size_t(id - lo)];
            return i < 0 ? nullptr : &vouchers[size_t(i)];
        }
        const auto it = std::lower_bound(by_id.begin(), by_id.end(), std::pair<int64_t, uint32_t>{id, 0});
        return it != by_id.end() && it->first == id ? &vouchers[it->second] : nullptr;
    };
    // Ids as a JSON array, for a statement that looks their lines up.
    auto json_ids = [](const std::vector<int64_t>& ids) {
        std::string out = "[";
        for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
        return out + "]";
    };

    {
        // A ledger line: ledger, amount, seq, id.
        auto take = [&](Stmt& st) {
            Voucher* v = find(st.column_int(0));
            if (!v) return;
            const Line line{.seq = st.column_int(3),
                            .id = st.column_int(4),
                            .amount = st.column_int(2),
                            .null_seq = st.column_null(3),
                            .seen = true};
            if (!v->first.seen || before(line, v->first)) {
                v->first = line;
                v->first_ledger = st.column_int(1);
            }
            take_line(v->own, st.column_int(1), line);
        };
        if (close) {
            // The lines of the span's vouchers lie within a stretch of line ids: read by id
            // when the stretch holds little else.
            Stmt span(b.db, "SELECT MIN(id), MAX(id), COUNT(*) FROM entries WHERE voucher BETWEEN ? AND ?");
            span.bind_int(lo).bind_int(hi);
            const bool any = span.step() && span.column_int(2) > 0;
            const int64_t first = any ? span.column_int(0) : 0, last = any ? span.column_int(1) : 0;
            if (any && uint64_t(last) - uint64_t(first) < 2 * uint64_t(span.column_int(2)) + 64) {
                Stmt st(b.db, "SELECT voucher, ledger, amount, seq, id FROM entries WHERE id BETWEEN ? AND ?");
                st.bind_int(first).bind_int(last);
                while (st.step()) take(st);
            } else if (any) {
                Stmt st(b.db, "SELECT voucher, ledger, amount, seq, id FROM entries WHERE voucher BETWEEN ? AND ?");
                st.bind_int(lo).bind_int(hi);
                while (st.step()) take(st);
            }
        } else {
            Stmt st(b.db, "SELECT e.voucher, e.ledger, e.amount, e.seq, e.id FROM json_each(?) j "
                          "CROSS JOIN entries e ON e.voucher=j.value");
            std::vector<int64_t> ids;
            ids.reserve(by_id.size());
            for (const auto& [id, i] : by_id) ids.push_back(id);
            st.bind_text(json_ids(ids));
            while (st.step()) take(st);
        }
    }
    if (!stock.empty()) {
        // An inventory voucher's own item lines, those tied to no ledger line, looked up for
        // those vouchers alone: other vouchers' item lines are not read.
        Stmt st(b.db, "SELECT i.voucher, i.amount, i.entry IS NULL FROM json_each(?) j "
                      "CROSS JOIN inv i ON i.voucher=j.value");
        st.bind_text(json_ids(stock));
        while (st.step()) {
            Voucher* v = find(st.column_int(0));
            if (v && st.column_int(2) != 0) v->own.sum += st.column_int(1);
        }
    }

    for (size_t i = 0; i < count; ++i) {
        const Voucher& v = vouchers[i];
        VoucherRow& row = rows[at + i];
        DayTotal amount;
        add_own(amount, v.own);
        row.debit = amount.debit;
        row.credit = amount.credit;
        row.party_name = b.ledger_name(v.own.party != 0 ? v.own.party : v.first_ledger);
        if (row.cancelled) row.party_name += " (cancelled)";
    }
}

}

std::vector<VoucherRow> list_vouchers(Books& b, int32_t from, int32_t to, const std::string& base,
                                      int64_t ledger_id, int64_t vtype_id) {
    return list_vouchers(b, from, to, base, ledger_id, vtype_id, VoucherPage{});
}

std::vector<VoucherRow> list_vouchers(Books& b, int32_t from, int32_t to, const std::string& base,
                                      int64_t ledger_id, int64_t vtype_id, const VoucherPage& page) {
    const bool after = page.after_date != 0 || page.after_id != 0;
    const bool paged = page.limit != 0 || page.offset != 0;
    if (after && page.after_date > from) from = page.after_date;

    // Which vouchers, in list order: the filters and the page, by date then id.
    std::string which;
    if (!base.empty()) which += " AND t.base=?";
    if (vtype_id != 0) which += " AND v.vtype=?";
    if (after) which += " AND (v.date>? OR v.id>?)";
    which += page.from_end ? " ORDER BY v.date DESC, v.id DESC" : " ORDER BY v.date, v.id";
    if (paged) which += " LIMIT ? OFFSET ?";

    // The vouchers alone; their amounts and particulars come from their lines after.
    const std::string columns =
        "SELECT v.id,v.date,t.name,t.base,COALESCE(v.number,''),v.party,v.optional,v.postdated,v.cancelled,v.vtype ";
    std::string sql;
    if (ledger_id == 0) {
        // The date index gives the list order, so a page reads only its own rows. Without a
        // type to look for, the vouchers are read first, in that order: else the planner may
        // start from the types and sort the whole period before the first row.
        const char* join = base.empty() && vtype_id == 0 ? " CROSS JOIN " : " JOIN ";
        sql = columns + "FROM vouchers v" + join + "vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ?" + which;
    } else {
        // A ledger's vouchers come from the entries index and the party column.
        const std::string ledger_vouchers =
            "(SELECT voucher AS id FROM entries WHERE ledger=?1 UNION SELECT id FROM vouchers WHERE party=?1 AND "
            "date BETWEEN ?2 AND ?3) x CROSS JOIN vouchers v ON v.id=x.id";
        if (!paged) {
            sql = columns + "FROM " + ledger_vouchers + " JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ?2 AND ?3" +
                  which;
        } else {
            // The page is chosen first, and the particulars are read for its rows only.
            sql = columns + "FROM (SELECT v.id AS id, v.date AS date FROM " + ledger_vouchers +
                  (base.empty() ? "" : " JOIN vtypes t ON t.id=v.vtype") + " WHERE v.date BETWEEN ?2 AND ?3" + which +
                  ") p CROSS JOIN vouchers v ON v.id=p.id JOIN vtypes t ON t.id=v.vtype ORDER BY p.date, p.id";
        }
    }
    std::vector<VoucherRow> out;
    std::vector<int64_t> parties, vtypes;
    {
        Stmt q(b.db, sql);
        if (ledger_id != 0) q.bind_int(ledger_id);
        q.bind_int(from).bind_int(to);
        if (!base.empty()) q.bind_text(base);
        if (vtype_id != 0) q.bind_int(vtype_id);
        if (after) q.bind_int(page.after_date).bind_int(page.after_id);
        if (paged) {
            q.bind_int(page.limit != 0 ? static_cast<int64_t>(page.limit) : -1);
            q.bind_int(static_cast<int64_t>(page.offset));
        }
        while (q.step()) {
            VoucherRow row;
            row.id = q.column_int(0);
            row.date = static_cast<int32_t>(q.column_int(1));
            row.type_name = q.column_text(2);
            row.base = q.column_text(3);
            row.number = q.column_text(4);
            parties.push_back(q.column_int(5));
            row.optional = q.column_int(6) != 0;
            row.postdated = q.column_int(7) != 0;
            row.cancelled = q.column_int(8) != 0;
            vtypes.push_back(q.column_int(9));
            out.push_back(std::move(row));
        }
    }
    // A ledger's page from the end comes back in list order from its outer query.
    if (page.from_end && ledger_id == 0) {
        std::reverse(out.begin(), out.end());
        std::reverse(parties.begin(), parties.end());
        std::reverse(vtypes.begin(), vtypes.end());
    }
    if (out.empty()) return out;
    const auto sides = day_lines::type_sides(b.db);
    for (size_t at = 0; at < out.size(); at += kLinesAtOnce)
        take_list_lines(b, out, parties, vtypes, sides, at, std::min(kLinesAtOnce, out.size() - at));
    return out;
}

void check_opening_bill_amounts(const std::vector<BillAlloc>& bills)
{
    int64_t total = 0;
    for (const BillAlloc& bill : bills) {
        // Each step stays below the cap, so the running total cannot overflow.
        const int64_t size = bill.amount < 0 ? (bill.amount < -max_opening_bills ? max_opening_bills + 1 : -bill.amount)
                                             : std::min(bill.amount, max_opening_bills + 1);
        total += size;
        if (total > max_opening_bills)
            throw std::runtime_error("Opening bills may add up to at most " + fmt_amount(max_opening_bills) +
                                     " (debits and credits together)");
    }
}
