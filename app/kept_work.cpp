// The kept figures that changes made away from their readers left stale (a bulk import, a
// year kept in the Classic mode, a file of an earlier version: the parties' nets and the
// Day Book's totals of every date they touched, the stock of every item) are worked out on
// a worker behind the wait screen, once, before the screen that reads them; a few are left
// to that screen.
#include <exception>

#include "app/app.h"
#include "app/wait_texts.h"
#include "core/books_stamp.h"
#include "core/kept_figures.h"
#include "core/party_nets.h"
#include "platform/memory.h"
#include "reports/day_figures.h"

namespace {

// Vouchers on stale dates past which the working-out is done behind the wait screen: under
// this it takes the reading screen well under a tenth of a second on a quiet machine.
constexpr int64_t kLongKeptWork = 5000;

}

void App::work_out_kept_figures(Books& own)
{
    // Only a copy: what is not kept here (a lock held elsewhere, a read-only file) the
    // screens work out as before. Each piece takes a hundred megabytes or two on big books,
    // given back before the next, so they never add up and the run does not keep them.
    // Quitting stops the work between pieces and, through the connection, inside them.
    own.db.stop_when(&stop_work);
    try {
        refresh_party_nets(own.db);
    } catch (const std::exception&) {
    }
    plat::release_free_memory();
    if (stop_work) return;
    keep_day_figures(own);
    plat::release_free_memory();
    if (stop_work) return;
    keep_month_states(own);
    plat::release_free_memory();
}

void App::work_out_kept_figures(const std::string& path)
{
    with_own_books(path, [this](Books& own) {
        work_out_kept_figures(own);
        // The log of what was kept is copied back into the file here, behind the wait, not
        // by the window's thread at its next idle moment or inside its next save.
        if (!stop_work) own.db.checkpoint();
    });
}

void App::with_own_books(const std::string& path, const std::function<void(Books&)>& work)
{
    Books own;
    own.db.stop_when(&stop_work);
    own.open(path);
    work(own);
    own.db.close();
}

void App::keep_window_work_short() { books.db.limit_kept_work(kLongKeptWork); }

bool App::keep_figures_left()
{
    // A reader met more stale figures than the window works out in place (another copy's
    // import after the guard looked): they are worked out behind the wait screen and the
    // screen on top reloads.
    if (waiting() || !books.db.take_kept_work_left()) return false;
    return company_open && !screens.empty() && keep_figures_first(nullptr, false);
}

void App::keep_figures_for_opened()
{
    if (!m_opened) return;
    m_opened = false;
    if (company_open && !screens.empty()) keep_figures_first(nullptr, false);
}

bool App::keep_figures_first(std::function<void()> then, [[maybe_unused]] bool reads)
{
    if (m_keeping_figures) return true;
    bool much = false;
    try {
        // Books unchanged since the last working-out ended are not worked out again: what it
        // could not keep (a lock held elsewhere, a read-only file) the screens work out.
        much = !waiting() && books.db.is_open() && !books.db.in_transaction() &&
               books_stamp(books) != m_kept_tried && kept_work_exceeds(books.db, kLongKeptWork);
    } catch (const std::exception&) {
    }
    if (!much) {
#ifdef TAMSO_TEST_HOOKS
        test_hook_kept_checked(*this, reads);
#endif
        if (then) then();
        return false;
    }
    m_keeping_figures = true;
    wait_job(kKeptWait, kKeptWhy, [this, path = books.path] { work_out_kept_figures(path); },
             [this, then = std::move(then)](const std::string&) {
                 m_keeping_figures = false;
                 try {
                     m_kept_tried = books_stamp(books);
                 } catch (const std::exception&) {
                 }
                 if (then)
                     then();
                 else if (!screens.empty())
                     top()->reload();
                 repaint();
             });
    return true;
}
