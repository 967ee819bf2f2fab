// Alt+D on a report screen: deletes the voucher of the current line, or the
// vouchers of the selected lines as one stoppable batch inside one savepoint: a few
// thousand in steps on the window's thread, more on a worker behind the wait screen.
#include <algorithm>

#include "app/app.h"
#include "core/books.h"
#include "core/voucher_delete.h"
#include "ui/classic/reports/report_view.h"
#include "util/money.h"

namespace {

// Empties the selection and loads again, when the screen is still open.
void settle(App& app, ReportScreen* rs)
{
    if (!app.on_stack(rs)) return;
    rs->clear_selection();
    rs->load();
}

// Vouchers deleted a step at a time, inside the batch's savepoint.
constexpr int64_t kStepVouchers = 200;
// The most vouchers deleted in one step on a worker: each step's upkeep of the kept figures
// is done set by set, so bigger steps cost less, and one still ends within a fraction of a
// second for Esc. The steps start as small as the window's and double up to it, so an Esc at
// once stops at once.
constexpr int64_t kWorkerStepVouchers = 1000;

// The most vouchers a batch deletes in steps on the window's thread: the end of a bigger
// one's savepoint (its commit) would hold the window, and its steps the window's ticks for
// long.
constexpr size_t kWindowBatch = 2000;

// A batch bigger than that, deleted through books of the worker's own (the same savepoint,
// statements and history row) behind the wait screen, which counts the vouchers; Esc stops it
// between steps and rolls the batch back, so no voucher is deleted.
void delete_on_worker(App& app, ReportScreen* rs, const std::vector<int64_t>& ids)
{
    // The role's right is the window's books' to check; the worker's books have no login.
    try {
        app.books.check_perm("delete_vouchers");
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return;
    }
    auto progress = std::make_shared<WaitProgress>();
    progress->what = "vouchers";
    progress->total = int64_t(ids.size());
    auto deleted = std::make_shared<int64_t>(-1); // stays -1 when stopped
    App* a = &app;
    app.wait_job(
        "Deleting the vouchers", "All are deleted together: stopping deletes none",
        [a, path = app.books.path, today = app.books.today, ids, progress, deleted] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today;
                BulkDelete bulk(own, ids);
                const auto go = a->counts_into(progress);
                int64_t step = kStepVouchers;
                while (bulk.step(step)) {
                    if (!go(int64_t(bulk.deleted()), int64_t(bulk.total()))) {
                        bulk.cancel();
                        return;
                    }
                    step = std::min(step * 2, kWorkerStepVouchers);
                }
                *deleted = int64_t(bulk.deleted());
            });
        },
        [a, rs, deleted](const std::string& failure) {
            settle(*a, rs);
            if (!failure.empty()) a->status(failure, true);
            else if (*deleted < 0) a->status("Stopped - no voucher was deleted", true);
            else a->status(fmt_int(*deleted) + " vouchers deleted", false);
            a->repaint();
        },
        progress);
}

void delete_batch(App& app, ReportScreen* rs, const std::vector<int64_t>& ids)
{
    if (ids.size() > kWindowBatch) {
        delete_on_worker(app, rs, ids);
        return;
    }
    std::shared_ptr<BulkDelete> bulk;
    try {
        bulk = std::make_shared<BulkDelete>(app.books, ids);
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return;
    }
    rs->batch = bulk;
    App* a = &app;
    auto step = [bulk](StepProgress& st) {
        const bool more = bulk->step(kStepVouchers);
        st.done = int32_t(bulk->deleted());
        st.total = int32_t(bulk->total());
        st.text = "All are deleted together: stopping deletes none";
        return more;
    };
    auto done = [a, rs, bulk] {
        if (a->on_stack(rs)) rs->batch.reset();
        settle(*a, rs);
        a->status(fmt_int(int64_t(bulk->deleted())) + " vouchers deleted", false);
    };
    auto stopped = [a, rs, bulk] {
        bulk->cancel();
        if (a->on_stack(rs)) rs->batch.reset();
        settle(*a, rs);
        a->status("Stopped - no voucher was deleted", true);
    };
    app.run_steps("Deleting the vouchers", step, done, stopped, "Stop deleting? None will be deleted");
}

void confirm_delete(App& app, ReportScreen* rs, const std::vector<int64_t>& ids)
{
    if (ids.empty()) {
        app.status("No voucher on the selected lines", true);
        return;
    }
    App* a = &app;
    ReportScreen* self = rs;
    const std::string question =
        ids.size() == 1 ? std::string("Delete this voucher?") : "Delete " + fmt_int(int64_t(ids.size())) + " vouchers?";
    app.confirm(
        question,
        [a, self, ids] {
            if (ids.size() > 1) {
                delete_batch(*a, self, ids);
                return;
            }
            try {
                delete_voucher(a->books, ids[0]);
                a->status("Voucher deleted", false);
            } catch (const std::exception& e) {
                a->status(e.what(), true);
            }
            settle(*a, self);
        },
        nullptr);
}

// The vouchers a long Day Book's selection by voucher picks, read on a worker behind the wait
// screen (which counts them and stops on Esc), then deleted as any others are.
void delete_picked(App& app, ReportScreen* rs, const ReportPieces& pieces)
{
    auto ids = std::make_shared<std::vector<int64_t>>();
    auto progress = std::make_shared<WaitProgress>();
    progress->what = report_piece_unit(pieces.query);
    auto stopped = std::make_shared<bool>(false);
    App* a = &app;
    app.wait_job(
        "Deleting the vouchers", "Reading the selected vouchers - this can take a while on big books",
        [a, path = app.books.path, today = app.books.today, pieces, ids, progress, stopped] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today;
                *stopped = !report_piece_vouchers(own, pieces, *ids, a->counts_into(progress));
            });
        },
        [a, rs, ids, stopped](const std::string& failure) {
            if (!a->on_stack(rs)) return;
            if (!failure.empty()) a->status(failure, true);
            else if (*stopped) a->status("Stopped - no voucher was deleted", true);
            else confirm_delete(*a, rs, *ids);
            a->repaint();
        },
        progress);
}

}

void ReportScreen::delete_vouchers()
{
    // A range of a long Day Book's vouchers is read afresh; any other selection is at hand.
    if (by_voucher() && picks.to_end) {
        if (const std::optional<ReportPieces> pieces = picked_report()) delete_picked(app_ref, this, *pieces);
        return;
    }
    confirm_delete(app_ref, this, target_vouchers());
}
