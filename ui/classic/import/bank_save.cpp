// Saving the entered rows of a bank statement: one savepoint from the first ledger
// made to the last voucher, a hundred vouchers a step behind a progress screen, and
// nothing kept when the user stops or a step fails. The Day Book of the dates opens after.
#include "ui/classic/import/bank_import.h"

#include "app/app.h"
#include "core/books.h"
#include "core/master_batch.h"
#include "core/sales_saver.h"
#include "reports/report.h"
#include "ui/classic/framework/table_preview.h"
#include "ui/classic/reports/report_screen.h"
#include "util/money.h"

#include <stdexcept>

namespace {

constexpr int32_t kPerStep = 100;

void reload_masters(Books& books)
{
    try {
        books.load_masters();
    } catch (const std::exception&) {
    }
}

}

struct BankSave::Impl {
    Books& books;
    // The ledgers made here exist only while the save lasts: the rows they went
    // to get their proposals back when it is undone.
    bank::MatchResult& plan;
    struct Proposal {
        std::size_t row;
        std::string vtype;
        bank::NewLedger proposed;
    };
    std::vector<Proposal> proposals;
    std::vector<PlannedSale> list;
    std::unique_ptr<SalesSaver> saver;
    bool rules_done = false;
    bool made_masters = false;
    Impl(Books& b, bank::MatchResult& p) : books(b), plan(p) {}
    void give_back()
    {
        for (Proposal& p : proposals) {
            bank::Match& x = plan.matches[p.row];
            x.ledger = 0;
            x.vtype = std::move(p.vtype);
            x.proposed = std::move(p.proposed);
        }
        proposals.clear();
    }
};

BankSave::BankSave(Books& books, bank::MatchResult& plan, const std::string& file_name)
    : m(std::make_unique<Impl>(books, plan))
{
    m->saver = std::make_unique<SalesSaver>(books, m->list);
    m->saver->title = "Bank Statement " + file_name;
    try {
        for (std::size_t i = 0; i < m->plan.matches.size(); ++i) {
            const bank::Match& x = m->plan.matches[i];
            if (x.include && !x.ledger && !x.proposed.name.empty()) m->proposals.push_back({i, x.vtype, x.proposed});
        }
        if (!m->proposals.empty()) {
            m->made_masters = true;
            save_masters_together(books, [this] { bank::make_proposed_ledgers(m->books, m->plan); });
        }
        std::vector<Voucher> vouchers = bank::statement_vouchers(books, m->plan);
        m->list.reserve(vouchers.size());
        for (Voucher& v : vouchers) {
            PlannedSale p;
            p.voucher = std::move(v);
            m->list.push_back(std::move(p));
        }
        if (m->list.empty()) throw std::runtime_error("No row is to be entered");
    } catch (...) {
        stop();
        throw;
    }
}

BankSave::~BankSave()
{
    if (m->saver && !m->saver->finished()) stop();
}

bool BankSave::step(int32_t n)
{
    if (!m->saver || m->saver->finished()) return false;
    // The rules go in before the last vouchers, inside the same savepoint; a failure
    // to remember them loses no entry.
    if (!m->rules_done && m->saver->next + n >= int64_t(m->list.size())) {
        m->rules_done = true;
        try {
            save_masters_together(m->books, [this] { bank::remember_bank_rules(m->books, m->plan); });
        } catch (const std::exception&) {
        }
    }
    return m->saver->step(n);
}

void BankSave::stop()
{
    if (!m->saver || m->saver->finished()) return;
    m->saver->stop();
    // Ledgers made or altered inside the savepoint are gone from the file.
    reload_masters(m->books);
    m->give_back();
}

int64_t BankSave::saved() const { return m->saver ? m->saver->next : 0; }

int64_t BankSave::total() const { return int64_t(m->list.size()); }

void save_bank_entries(App& app, const std::shared_ptr<Job>& job, TablePreview* preview)
{
    require_bank_rights(app);
    if (const int n = bank_rows_not_following(*job); n > 0)
        throw std::runtime_error(fmt_int(n) +
                                 " row(s) where the balance does not follow - check them against the PDF, or leave "
                                 "them out (Space)");
    bool any = false;
    for (const bank::Match& x : job->plan.matches)
        if (x.include) any = true;
    if (!any) throw std::runtime_error("No row is to be entered");
    auto save = std::make_shared<BankSave>(app.books, job->plan, job->file_name);

    App* a = &app;
    auto step = [save, job](App::StepState& st) {   // the save works on the job's plan
        const bool more = save->step(kPerStep);
        st.done = int32_t(save->saved());
        st.total = int32_t(save->total());
        st.text = "All are saved together: stopping saves none";
        return more;
    };
    auto done = [a, save, job, preview] {
        a->remove_screen(preview);
        a->status(fmt_int(save->saved()) + " bank entries saved", false);
        RQuery q;
        q.kind = "daybook";
        q.from = job->plan.from;
        q.to = job->plan.to;
        try {
            a->push(make_report_screen(*a, q));
        } catch (const std::exception& e) {
            a->status(e.what(), true);
        }
    };
    auto stopped = [a, save] {
        save->stop();
        a->status("Stopped - no entry was saved", true);
    };
    app.run_steps("Saving the bank entries", step, done, stopped, "Stop saving? None of the entries will be saved");
}
