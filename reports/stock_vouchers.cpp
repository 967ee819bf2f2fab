// Stock Item Vouchers: one item's movements in a period with the quantity in hand after
// each, between its opening and closing balance lines; and the Godown Summary: what each
// godown holds of each item and batch as at a date.
#include "reports/builders.h"

#include "core/stock.h"
#include "reports/drill.h"
#include "util/dates.h"
#include "util/money.h"

#include <cmath>

// Movements are asked for up to the end date with no start date, because those before the period
// build the opening quantity. The loop relies on them coming in date order: the opening line is
// fixed at the first movement inside the period. An unknown item leaves the name in the heading
// blank.
RTable stock_item_vouchers(Books& books, const RQuery& q)
{
    const Item* item = books.item_by_id(q.id);
    RTable t;
    t.title = "Stock Item Vouchers";
    t.company = "Stock Item: " + (item ? item->name : std::string()) + "   " + fmt_date(q.from) + " to " + fmt_date(q.to);
    RSection s({"Date", "Particulars", "Vch Type", "Vch No.", "Inwards", "Value", "Outwards", "Value", "Closing"},
               {2, 4, 2, 2, 2, 2, 2, 2, 2}, "llllrrrrr");

    const std::string unit = books.item_unit(q.id);
    double in_hand = 0, in_qty = 0, out_qty = 0;
    int64_t in_value = 0, out_value = 0;
    bool opened = false;
    // Captures the running quantity by reference, so the same helper gives the opening or the
    // closing figure depending on when it is called.
    auto balance_line = [&](const char* label) {
        return RRow({"", label, "", "", "", "", "", "", fmt_qty(in_hand, unit)}, 0, true);
    };

    for (const StockMove& m : item_movements(books, q.id, q.to)) {
        if (m.date < q.from) {
            in_hand += m.qty;
            continue;
        }
        // This must come before the movement is added. With 10 in hand before the period and a
        // first movement of -4, the opening line says 10 and the row's closing column 6.
        if (!opened) {
            s.lead.push_back(balance_line("Opening Balance"));
            opened = true;
        }
        in_hand += m.qty;
        std::string particulars;
        // The party names the line when there is one; otherwise the godown does, if it is found.
        if (m.party != 0) particulars = books.ledger_name(m.party);
        else if (const Godown* g = books.godown_by_id(m.godown)) particulars = g->name;
        if (!m.batch.empty()) particulars += "  [" + m.batch + "]";
        if (m.qty < 0) {
            out_qty += -m.qty;
            out_value += m.amount;
        } else {
            in_qty += m.qty;
            in_value += m.amount;
        }
        const std::string value = fmt_amount(m.amount, true);
        s.rows.push_back(RRow({fmt_date(m.date), particulars, m.type_name, m.number,
                               m.qty > 0 ? fmt_qty(m.qty, unit) : std::string(), m.qty > 0 ? value : std::string(),
                               m.qty < 0 ? fmt_qty(-m.qty, unit) : std::string(), m.qty < 0 ? value : std::string(),
                               fmt_qty(in_hand, unit)},
                              0, false, m.voucher != 0 ? drill_key("voucher", m.voucher) : std::string()));
    }
    // With no movement inside the period the loop wrote no opening line. The quantity is still
    // that from before the period, so the opening and closing lines agree.
    if (!opened) s.lead.push_back(balance_line("Opening Balance"));
    s.set_total({"", "Totals", "", "", fmt_qty(in_qty, unit), fmt_amount(in_value, true), fmt_qty(out_qty, unit),
                 fmt_amount(out_value, true), ""});
    s.closing.push_back(balance_line("Closing Balance"));
    t.sections.push_back(std::move(s));
    return t;
}

RTable godown_summary(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Godown Summary";
    t.company = books.info.name + "  as at " + fmt_date(q.to);
    RSection s({"Godown / Item", "Batch", "Quantity"}, {6, 2, 2}, "llr");

    // Each item's places read once, not valued; every godown reads the same places.
    std::vector<StockPlaces> places;
    // Either branch must leave one entry per item in the order of the book's items, since the loop
    // below pairs the two lists by index.
    if (q.to >= books.info.books_from) {
        places = all_stock_places(books, q.to);
    } else {
        for (StockValue& v : all_stock_valuations(books, books.info.books_from, q.to)) places.push_back(std::move(v.by_place));
    }

    for (const Godown& g : books.godowns) {
        if (q.id != 0 && q.id != g.id) continue;
        const size_t heading = s.rows.size();
        s.rows.push_back(RRow({g.name}, 0, true));
        for (size_t i = 0; i < books.items.size(); ++i) {
            const Item& item = books.items[i];
            for (const auto& [place, qty] : places[i]) {
                // Sums of doubles can leave a trace where nothing remains: 0.1 + 0.2 - 0.3 gives
                // about 5.6e-17, which would otherwise earn a line. The absolute value keeps
                // negative quantities in the list.
                if (place.first != g.id || std::fabs(qty) <= 1e-9) continue;
                s.rows.push_back(RRow({"  " + item.name, place.second, fmt_qty(qty, books.item_unit(item.id))}, 1,
                                      false, drill_key("item", item.id)));
            }
        }
        // Takes the godown's heading back when no item line followed it: a heading put at index 7
        // with the size now 8 stands alone.
        if (s.rows.size() == heading + 1) s.rows.pop_back();
    }
    t.sections.push_back(std::move(s));
    return t;
}
