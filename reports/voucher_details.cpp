// Detail rows of a period's vouchers, one statement per child table.
#include "reports/voucher_details.h"

namespace {

// The vouchers of the scope under alias v, with bind_scope binding its parameters in the
// same order. A ledger's vouchers are found through the entries index and the party
// column rather than by testing every voucher of the period; a page's vouchers by their ids.
std::string scope_condition(const DetailScope& s)
{
    // One statement text for every page, the ids bound as a JSON array.
    if (!s.ids.empty()) return " WHERE v.id IN (SELECT value FROM json_each(?))";
    std::string sql = " WHERE v.date BETWEEN ? AND ?";
    if (s.ledger != 0)
        sql += " AND v.id IN (SELECT voucher FROM entries WHERE ledger=? UNION SELECT id FROM vouchers WHERE party=?)";
    if (s.vtype != 0) sql += " AND v.vtype=?";
    if (!s.base.empty()) sql += " AND v.vtype IN (SELECT id FROM vtypes WHERE base=?)";
    return sql;
}

void bind_scope(Stmt& q, const DetailScope& s)
{
    if (!s.ids.empty()) {
        std::string ids = "[";
        for (size_t i = 0; i < s.ids.size(); ++i) ids += (i ? "," : "") + std::to_string(s.ids[i]);
        q.bind_text(ids + "]");
        return;
    }
    q.bind_int(s.from).bind_int(s.to);
    if (s.ledger != 0) q.bind_int(s.ledger).bind_int(s.ledger);
    if (s.vtype != 0) q.bind_int(s.vtype);
    if (!s.base.empty()) q.bind_text(s.base);
}

}

VoucherDetails load_voucher_details(Books& books, const DetailScope& scope, int parts)
{
    VoucherDetails out;
    const std::string where = scope_condition(scope);
    if (parts & (int(DetailParts::Entries) | int(DetailParts::Inventory))) {
        Stmt q(books.db, "SELECT e.voucher, e.id, e.ledger, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id" +
                             where + " ORDER BY e.voucher, e.seq, e.id");
        bind_scope(q, scope);
        while (q.step()) {
            Entry e;
            e.id = q.column_int(1);
            e.ledger = q.column_int(2);
            e.amount = q.column_int(3);
            out[q.column_int(0)].entries.push_back(std::move(e));
        }
    }
    if (parts & int(DetailParts::Inventory)) {
        Stmt q(books.db, "SELECT i.voucher, COALESCE(i.entry,0), i.item, i.qty, i.rate, i.amount FROM vouchers v "
                         "JOIN inv i ON i.voucher=v.id" +
                             where + " ORDER BY i.voucher, i.seq, i.id");
        bind_scope(q, scope);
        while (q.step()) {
            DetailLine d;
            d.entry = q.column_int(1);
            d.line.item = q.column_int(2);
            d.line.qty = q.column_double(3);
            d.line.rate = q.column_double(4);
            d.line.amount = q.column_int(5);
            out[q.column_int(0)].inv.push_back(std::move(d));
        }
    }
    if (parts & int(DetailParts::Narration)) {
        Stmt q(books.db, "SELECT v.id, v.narration FROM vouchers v" + where + " AND COALESCE(v.narration,'')<>''");
        bind_scope(q, scope);
        while (q.step()) out[q.column_int(0)].narration = q.column_text(1);
    }
    return out;
}

const VoucherDetail& details_of(const VoucherDetails& details, int64_t voucher_id)
{
    static const VoucherDetail none;
    auto at = details.find(voucher_id);
    return at == details.end() ? none : at->second;
}
