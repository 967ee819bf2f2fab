// Writing an accepted Excel import plan into the books: every row that is not an
// error, the stock groups and units item rows name, and one history row for the whole
// import, in one savepoint, so the import is saved whole or not at all. Ledgers and
// stock items go in as one batch of their kind, each name checked through the batch's
// index, so a sheet of many thousands saves in a few seconds.
#include "import/excel/plan.h"

#include "core/bills.h"
#include "core/books.h"
#include "core/db.h"
#include "core/item_batch.h"
#include "core/tax_ledgers.h"
#include "core/ledger_batch.h"
#include "core/save_masters.h"
#include "core/stock.h"

#include <climits>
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

void save_ledger_row(Books& books, LedgerBatch& batch, const PlanRow& row)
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
    batch.save(l, bills ? &*bills : nullptr);
}

void save_item_row(Books& books, ItemBatch& batch, const PlanRow& row)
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
        batch.save(it, it.id == 0 ? &none : nullptr);
        return;
    }
    ItemOpening o;
    o.godown = books.godowns.empty() ? 0 : books.godowns.front().id;
    o.qty = row.open_qty;
    o.rate = row.open_rate;
    o.amount = row.open_value;
    const std::vector<ItemOpening> openings{o};
    batch.save(it, &openings);
}

}

struct PlanSave::Impl {
    Books& books;
    const Plan& plan;
    const bool ledgers;
    std::unique_ptr<Tx> guard;
    std::optional<LedgerBatch> batch{};
    std::optional<ItemBatch> item_batch{};
    size_t next = 0;
    int32_t count = 0;

    Impl(Books& b, const Plan& p) : books(b), plan(p), ledgers(p.kind == "ledgers"), guard(std::make_unique<Tx>(b.db))
    {
    }

    // Back to the books as they were: the savepoint rolled back, the masters read again.
    void roll_back()
    {
        if (!guard) return;
        guard.reset();
        batch.reset();
        item_batch.reset();
        try {
            books.load_masters();
        } catch (const std::exception&) {
        }
    }

    void save_row(const PlanRow& row)
    {
        if (ledgers) {
            if (!batch) batch.emplace(books);
            save_ledger_row(books, *batch, row);
        } else {
            if (!item_batch) item_batch.emplace(books);
            save_item_row(books, *item_batch, row);
        }
    }

    void finish()
    {
        books.log_history(ledgers ? "Ledger" : "Stock Item", "Imported", std::to_string(count) + " from Excel", "");
        if (item_batch) {
            // Items that bear a tax come with the tax ledgers their sales need, as save_item makes them.
            item_batch.reset();
            books.load_masters();
            for (const Item& it : books.items)
                if (item_needs_tax_ledgers(it)) {
                    books.ensure_tax_ledgers();
                    break;
                }
        }
        guard->commit();
        guard.reset();
        // The batch left the masters in memory as they were before it.
        if (batch || item_batch) {
            batch.reset();
            item_batch.reset();
            books.load_masters();
        }
    }
};

PlanSave::PlanSave(Books& books, const Plan& plan) : m(std::make_unique<Impl>(books, plan)) {}

PlanSave::~PlanSave() { m->roll_back(); }

bool PlanSave::step(int32_t n)
{
    if (!m->guard) return false;
    try {
        {
            NoHistory quiet(m->books);
            for (int32_t done = 0; done < n && m->next < m->plan.rows.size(); ++done) {
                const PlanRow& row = m->plan.rows[m->next];
                if (row.action != "Error") {
                    try {
                        m->save_row(row);
                    } catch (const std::runtime_error& e) {
                        throw std::runtime_error("Row " + std::to_string(row.number) + " (" + row.name +
                                                 "): " + e.what());
                    }
                    ++m->count;
                }
                ++m->next;
            }
        }
        if (m->next < m->plan.rows.size()) return true;
        m->finish();
    } catch (...) {
        m->roll_back();
        throw;
    }
    return false;
}

void PlanSave::stop() { m->roll_back(); }

bool PlanSave::finished() const { return !m->guard; }

int32_t PlanSave::saved() const { return m->count; }

int32_t PlanSave::passed() const { return static_cast<int32_t>(m->next); }

int32_t PlanSave::total() const { return static_cast<int32_t>(m->plan.rows.size()); }

int32_t apply_plan(Books& books, const Plan& plan)
{
    PlanSave save(books, plan);
    while (save.step(INT32_MAX)) {
    }
    return save.saved();
}

}
