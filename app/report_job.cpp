// Slow reports built on a worker behind the wait screen.
#include "app/report_job.h"

#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/jobs.h"
#include "app/wait_texts.h"
#include "reports/run.h"

namespace {

// Lines past which a built table is handed over rather than kept and copied.
constexpr size_t kHandedOverRows = 50000;

}

ReportJob::ReportJob() : m_built(std::make_shared<Built>()) {}

bool ReportJob::table(App& app, const RQuery& asked, RTable& out, std::function<void()> done)
{
    RQuery q = asked;
    q.today = app.books.today; // the day it is asked on: bills are aged as at it
    if (!builds_slowly(app.books, q)) {
        out = run_report(app.books, q);
        return true;
    }
    if (m_built->ready && m_built->query == q && m_built->stamp == books_stamp(app.books)) {
        if (!m_built->error.empty()) throw std::runtime_error(m_built->error);
        // A long table is handed over, not copied on the window's thread: asked again, it is
        // built again.
        size_t rows = 0;
        for (const RSection& s : m_built->table.sections) rows += s.rows.size();
        if (rows < kHandedOverRows) {
            out = m_built->table;
        } else {
            out = std::move(m_built->table);
            m_built->ready = false;
        }
        return true;
    }
    if (m_built->running) return false;
    m_built->running = true;
    m_built->ready = false;
    m_built->stopped = false;
    auto result = std::make_shared<RTable>();
    std::weak_ptr<Built> built = m_built;
    App* a = &app;
    // The Day Book reads its vouchers a chunk at a time: the wait counts them and Esc stops it.
    std::shared_ptr<WaitProgress> progress;
    if (q.kind == "daybook") {
        progress = std::make_shared<WaitProgress>();
        progress->what = "vouchers";
    }
    auto stopped = std::make_shared<bool>(false);
    app.wait_job(
        kReportWait, kReportWhy,
        [a, result, q, progress, stopped, path = app.books.path, today = app.books.today] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today;
                if (!progress) {
                    *result = run_report(own, q);
                    return;
                }
                const BuildProgress step{a->counts_into(progress)};
                try {
                    *result = run_report(own, q, step);
                } catch (const BuildStopped&) {
                    *stopped = true;
                }
            });
        },
        [a, result, built, q, stopped, done = std::move(done)](const std::string& failure) {
            const std::shared_ptr<Built> b = built.lock();
            if (!b) return; // the screen that asked is gone
            b->running = false;
            if (*stopped && failure.empty()) {
                b->stopped = true;
                if (done) done();
                return;
            }
            b->ready = true;
            b->query = q;
            b->table = std::move(*result);
            b->error = failure;
            try {
                b->stamp = books_stamp(a->books);
            } catch (const std::exception&) {
                b->ready = false;
            }
            if (done) done();
        },
        progress);
    return false;
}

bool ReportJob::stopped()
{
    const bool was = m_built->stopped;
    m_built->stopped = false;
    return was;
}
