#include "core/sales_saver.h"

#include "core/books.h"
#include "core/numbering.h"
#include "core/voucher_io.h"
#include "util/dates.h"

namespace {

constexpr const char* kGenSale = "Generate Sales";

// Clears the books' quiet switch on every path out of a step.
struct QuietScope {
    explicit QuietScope(Books& b) : books(b) { books.quiet = true; }
    ~QuietScope() { books.quiet = false; }
    Books& books;
};

}

SalesSaver::SalesSaver(Books& books, const std::vector<PlannedSale>& list)
    : m_books(books), m_list(&list), m_guard(std::make_unique<Tx>(books.db))
{
}

SalesSaver::~SalesSaver() = default; // the guard rolls back when still open

void SalesSaver::stop() { m_guard.reset(); }

bool SalesSaver::step(int32_t n)
{
    if (!m_guard) return false;
    const auto size = static_cast<int64_t>(m_list->size());
    if (n > 0) {
        QuietScope quiet(m_books);
        for (int32_t done = 0; done < n && next < size; ++done) {
            const PlannedSale& p = (*m_list)[static_cast<size_t>(next)];
            Voucher v = p.voucher;
            const int64_t id = save_voucher(m_books, v);
            // Every generated sale is linked, so the audit can find it.
            if (title == kGenSale) {
                const int64_t before = number_changes(m_books);
                Stmt st(m_books.db, "INSERT INTO gen_links(sale,receipt) VALUES(?,?)");
                st.bind_int(id).bind_int(p.receipt);
                st.run();
                // The link touches no voucher: the number cache stays true, so the next
                // save does not rescan every number of the type.
                note_saved_number(m_books, v.vtype, v.number, before, id);
            }
            ++next;
        }
    }
    if (next < size) return true;
    finish();
    return false;
}

void SalesSaver::finish()
{
    const std::vector<PlannedSale>& list = *m_list;
    if (!list.empty()) {
        std::string name = std::to_string(list.size()) + " ";
        if (title == kGenSale) {
            const VoucherType* t = m_books.vtype_by_id(list.front().voucher.vtype);
            name += (t ? t->name : std::string("Sales")) + " vouchers";
        } else {
            name += "entries";
        }
        const std::string info = fmt_date(list.front().voucher.date) + " to " + fmt_date(list.back().voucher.date) +
                                 "  (" + title + ")";
        m_books.log_history("Voucher", "Generated", name, info);
    }
    m_guard->commit();
    m_guard.reset();
}

std::set<int64_t> generated_receipts(Books& books)
{
    std::set<int64_t> out;
    Stmt st(books.db, "SELECT DISTINCT g.receipt FROM gen_links g WHERE g.receipt<>0 AND "
                      "EXISTS(SELECT 1 FROM vouchers v WHERE v.id=g.sale)");
    while (st.step()) out.insert(st.column_int(0));
    return out;
}
