// Orders not yet fully delivered or received, and delivery or receipt notes not yet
// invoiced, as at the period's last day: one line per pending order or note line, with
// its value at the order's rate. A line is overdue only when its due date has passed.
// Books without a voucher of the base up to that day have nothing pending, which the
// types' date index tells without reading the lines of the other vouchers.
#include "reports/builders.h"

#include "core/bills.h"
#include "reports/drill.h"
#include "util/dates.h"
#include "util/money.h"

RTable outstanding_orders(Books& books, const RQuery& q, const std::string& base, bool notes)
{
    RTable t;
    if (!notes) t.title = base + " Outstanding";
    else t.title = base == "Delivery Note" ? "Sales Bills Pending" : "Purchase Bills Pending";
    t.company = books.info.name + "  as at " + fmt_date(q.to);

    RSection s({"Date", notes ? "Tracking No." : "Order No.", "Party", "Item", "Ordered", "Pending", "Rate", "Value",
                "Due on"},
               {2, 2, 4, 3, 2, 2, 2, 2, 2}, "lllllrrrl");
    Stmt any(books.db, "SELECT EXISTS(SELECT 1 FROM vouchers v WHERE v.vtype IN (SELECT id FROM vtypes WHERE base=?) "
                       "AND v.date<=?)");
    any.bind_text(base).bind_int(q.to);
    const bool some = any.step() && any.column_int(0) != 0;
    const std::vector<OrderRow> lines = !some ? std::vector<OrderRow>{}
                                        : notes ? pending_tracking(books, base, q.id, q.to)
                                                : pending_orders(books, base, q.id, q.to);
    int64_t total = 0;
    for (const OrderRow& r : lines) {
        const double pending = r.qty - r.done;
        const int64_t value = to_paise(r.rate * pending);
        const std::string unit = books.item_unit(r.item);
        const Item* item = books.item_by_id(r.item);
        std::string due;
        if (r.due != 0) due = fmt_date(r.due) + (r.due < q.to ? " (overdue)" : "");
        s.rows.push_back(RRow({fmt_date(r.date), r.number, books.ledger_name(r.party), item ? item->name : std::string(),
                               fmt_qty(r.qty, unit), fmt_qty(pending, unit),
                               r.rate == 0 ? std::string() : fmt_amount(to_paise(r.rate), true),
                               fmt_amount(value, true), due},
                              0, false, drill_key("voucher", r.voucher)));
        total += value;
    }
    s.set_total({"", "", "", "Total", "", "", "", fmt_amount(total, true), ""});
    t.sections.push_back(std::move(s));
    return t;
}
