// Writing an accepted Excel import plan into the books: every row that is not an
// error, the stock groups and units item rows name, and one history row for the whole
// import, in one savepoint, so the import is saved whole or not at all.
#include "import/excel/plan.h"

#include "core/bills.h"
#include "core/books.h"
#include "core/master_batch.h"
#include "core/save_masters.h"
#include "core/stock.h"

#include <optional>
#include <stdexcept>

namespace import_xl {

namespace {

// Turns the history switch on for the import and back to what it was on every path.
class NoHistory {
public:
    explicit NoHistory(Books& books) : m_books(books), m_was(books.quiet) { books.quiet = true; }
    ~NoHistory() { m_books.quiet = m_was; }
    NoHistory(const NoHistory&) = delete;
    NoHistory& operator=(const NoHistory&) = delete;

private:
    Books& m_books;
    bool m_was;
};

void save_ledger_row(Books& books, const PlanRow& row)
{
    Ledger l = row.ledger;
    int64_t stored_opening = 0;
    if (l.id != 0)
        if (const Ledger* stored = books.ledger_by_id(l.id)) {
            l.reserved = stored->reserved;
            stored_opening = stored->opening;
        }
    // A bill-wise ledger's bills follow a changed opening; other bills stay as they are.
    std::optional<std::vector<BillAlloc>> bills;
    if (l.billwise && l.opening != stored_opening) {
        bills = opening_bills_for(books, l.id, l.opening);
        if (!bills) throw std::runtime_error("The opening is split into bills - change it in the ledger");
    }
    books.save_ledger(l, bills ? &*bills : nullptr);
}

void save_item_row(Books& books, const PlanRow& row)
{
    Item it = row.item;
    if (!row.new_group.empty()) {
        if (const StockGroup* g = books.stock_group_by_name(row.new_group)) {
            it.grp = g->id;
        } else {
            StockGroup made;
            made.name = row.new_group;
            made.addable = true;
            it.grp = save_stock_group(books, made);
        }
    }
    if (!row.new_unit.empty()) {
        if (const Unit* u = books.unit_by_symbol(row.new_unit)) {
            it.unit = u->id;
        } else {
            Unit made;
            made.symbol = row.new_unit;
            made.formal = row.new_unit;
            it.unit = save_unit(books, made);
        }
    }
    if (row.open_qty == 0 && row.open_value == 0) {
        const std::vector<ItemOpening> none;
        save_item(books, it, it.id == 0 ? &none : nullptr);
        return;
    }
    ItemOpening o;
    o.godown = books.godowns.empty() ? 0 : books.godowns.front().id;
    o.qty = row.open_qty;
    o.rate = row.open_rate;
    o.amount = row.open_value;
    const std::vector<ItemOpening> openings{o};
    save_item(books, it, &openings);
}

}

int32_t apply_plan(Books& books, const Plan& plan)
{
    const bool ledgers = plan.kind == "ledgers";
    int32_t count = 0;
    // A failed import leaves the masters in memory as the file holds them again.
    save_masters_together(books, [&] {
        {
            NoHistory quiet(books);
            for (const PlanRow& row : plan.rows) {
                if (row.action == "Error") continue;
                try {
                    if (ledgers)
                        save_ledger_row(books, row);
                    else
                        save_item_row(books, row);
                } catch (const std::runtime_error& e) {
                    throw std::runtime_error("Row " + std::to_string(row.number) + " (" + row.name + "): " + e.what());
                }
                ++count;
            }
        }
        books.log_history(ledgers ? "Ledger" : "Stock Item", "Imported", std::to_string(count) + " from Excel", "");
    });
    return count;
}

}
