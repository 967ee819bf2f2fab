// The kept figures that changes made away from their readers left stale (a bulk import, a
// year kept in the Classic mode, a file of an earlier version: the parties' nets and the
// Day Book's totals of every date they touched, the stock of every item) are worked out on
// a worker behind the wait screen, once, before the screen that reads them; a few are left
// to that screen.
#include <exception>

#include "app/app.h"
#include "app/wait_texts.h"
#include "core/kept_figures.h"
#include "core/party_nets.h"
#include "platform/memory.h"
#include "reports/day_figures.h"

namespace {

// Vouchers on stale dates past which the working-out is done behind the wait screen: under
// this it takes the reading screen well under a tenth of a second on a quiet machine.
constexpr int64_t kLongKeptWork = 5000;

}

void App::work_out_kept_figures()
{
    // Only a copy: what is not kept here (a lock held elsewhere, a read-only file) the
    // screens work out as before. Each piece takes a hundred megabytes or two on big books,
    // given back before the next, so they never add up and the run does not keep them.
    try {
        refresh_party_nets(books.db);
    } catch (const std::exception&) {
    }
    plat::release_free_memory();
    keep_day_figures(books);
    plat::release_free_memory();
    keep_month_states();
    plat::release_free_memory();
}

bool App::keep_figures_first(std::function<void()> then)
{
    if (m_keeping_figures) return true;
    bool much = false;
    try {
        much = books.db.is_open() && !books.db.in_transaction() && kept_work_exceeds(books.db, kLongKeptWork);
    } catch (const std::exception&) {
    }
    if (!much) {
        if (then) then();
        return false;
    }
    m_keeping_figures = true;
    wait_job(kKeptWait, kKeptWhy, [this] { work_out_kept_figures(); },
             [this, then = std::move(then)](const std::string&) {
                 m_keeping_figures = false;
                 if (then)
                     then();
                 else if (!screens.empty())
                     top()->reload();
                 repaint();
             });
    return true;
}
