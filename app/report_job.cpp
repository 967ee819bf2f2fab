// A report built on a worker behind the wait screen.
#include "app/report_job.h"

#include "app/app.h"
#include "app/wait_texts.h"
#include "core/day_totals.h"
#include "reports/run.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// Vouchers past which a report reading them all is built behind the wait screen: under this
// it is built in a fraction of a second.
constexpr int64_t kLongReport = 10000;

bool reads_every_voucher(const std::string& kind)
{
    return kind == "gstr1" || kind == "gstr3b" || kind == "cmp08" || kind == "exceptions" || kind == "dashboard";
}

}

bool report_waits(App& app, const RQuery& q)
{
    if (!reads_every_voucher(q.kind) || !app.books.db.is_open() || app.books.path.empty()) return false;
    // The Exception Reports read from the books' first day; the kept Day Book counts say how
    // many vouchers the span holds without reading them.
    const int32_t from = q.kind == "exceptions" ? std::min(q.from, app.books.info.books_from) : q.from;
    try {
        int64_t vouchers = 0;
        for (const DayTotal& d : read_day_totals(app.books.db, from, q.to)) {
            vouchers += d.vouchers;
            if (vouchers > kLongReport) return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool WaitedReport::table(App& app, const RQuery& q, RTable& out, std::function<void()> then)
{
    if (!report_waits(app, q)) {
        out = run_report(app.books, q);
        return true;
    }
    const BooksStamp now = books_stamp(app.books);
    if (m_built && m_built->q == q && m_built->stamp == now && !(now == BooksStamp{})) {
        if (!m_built->error.empty()) throw std::runtime_error(m_built->error);
        out = m_built->table;
        return true;
    }
    if (m_building) return false;
    m_building = true;
    auto built = std::make_shared<Built>(Built{q, {}, {}, {}});
    app.wait_job(kReportWait, kReportWhy,
                 [&app, path = app.books.path, q, built] {
                     // A connection of its own, closed when done; quitting stops it at once.
                     Books own;
                     own.db.stop_when(&app.stop_work);
                     own.open(path);
                     built->table = run_report(own, q);
                     own.db.close();
                 },
                 [this, &app, alive = std::weak_ptr<int>(m_alive), built, then = std::move(then)](const std::string& error) {
                     if (alive.expired()) return;
                     m_building = false;
                     built->error = error;
                     // The stamp after the build: what the worker kept of its own figures
                     // leaves the table current.
                     try {
                         built->stamp = books_stamp(app.books);
                     } catch (const std::exception&) {
                     }
                     m_built = std::move(*built);
                     if (then) then();
                     app.repaint();
                 });
    return false;
}
