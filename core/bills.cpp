// Outstanding bills, open items, pending order and note lines, and voucher lists.
// Bills are matched by ledger and name; orders and notes by their number, the item and the
// party, with what was delivered or invoiced shared out over the lines first-in-first-out.
// Orders and notes honour the cancelled and optional flags but not the posting condition.
#include "core/bills.h"

#include "core/balances.h"
#include "core/books.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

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

    // Each row reads only the lines its amount comes from: an inventory voucher its own item
    // lines, a voucher with a party the party's lines, any other its first line.
    std::string inventory;
    for (const std::string& name : voucher_bases())
        if (is_inventory_base(name)) inventory += (inventory.empty() ? "'" : ",'") + name + "'";
    const std::string stock = "t.base IN (" + inventory + ")";
    const std::string columns =
        "SELECT v.id,v.date,t.name,t.base,COALESCE(v.number,''),v.party,v.optional,v.postdated,v.cancelled, "
        "CASE WHEN IFNULL(v.party,0)=0 THEN (SELECT ledger FROM entries WHERE voucher=v.id ORDER BY seq LIMIT 1) END, "
        "CASE WHEN IFNULL(v.party,0)=0 AND NOT " + stock +
        " THEN (SELECT amount FROM entries WHERE voucher=v.id ORDER BY seq LIMIT 1) END, "
        "CASE WHEN " + stock + " THEN (SELECT COALESCE(SUM(amount),0) FROM inv WHERE voucher=v.id AND entry IS NULL) END, "
        "CASE WHEN IFNULL(v.party,0)<>0 AND NOT " + stock +
        " THEN (SELECT SUM(amount) FROM entries WHERE voucher=v.id AND ledger=v.party) END ";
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

    std::vector<VoucherRow> out;
    while (q.step()) {
        VoucherRow row;
        row.id = q.column_int(0);
        row.date = static_cast<int32_t>(q.column_int(1));
        row.type_name = q.column_text(2);
        row.base = q.column_text(3);
        row.number = q.column_text(4);
        const int64_t party = q.column_int(5);
        row.optional = q.column_int(6) != 0;
        row.postdated = q.column_int(7) != 0;
        row.cancelled = q.column_int(8) != 0;
        const int64_t first_ledger = q.column_int(9);
        row.party_name = b.ledger_name(party != 0 ? party : first_ledger);
        if (row.cancelled) row.party_name += " (cancelled)";
        if (is_inventory_base(row.base)) {
            const int64_t amount = q.column_int(11);
            const bool debit = row.base == "Purchase Order" ||
                               (row.base != "Sales Order" && stock_direction(row.base) == 1);
            (debit ? row.debit : row.credit) = amount;
        } else {
            int64_t amount = q.column_int(10);
            if (party != 0 && !q.column_null(12)) {
                amount = q.column_int(12);
            } else if (party != 0) { // a party without lines of its own: the first line
                Stmt first(b.db, "SELECT amount FROM entries WHERE voucher=? ORDER BY seq LIMIT 1");
                first.bind_int(row.id);
                amount = first.step() ? first.column_int(0) : 0;
            }
            if (amount < 0) row.credit = -amount;
            else row.debit = amount;
        }
        out.push_back(std::move(row));
    }
    // A ledger's page from the end comes back in list order from its outer query.
    if (page.from_end && ledger_id == 0) std::reverse(out.begin(), out.end());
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
