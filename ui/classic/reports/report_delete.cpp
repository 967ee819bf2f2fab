// Alt+D on a report screen: deletes the voucher of the current line, or the
// vouchers of the selected lines as one stoppable batch inside one savepoint.
#include <algorithm>

#include "app/app.h"
#include "core/voucher_delete.h"
#include "ui/classic/reports/report_view.h"
#include "util/money.h"

namespace {

bool on_stack(const App& app, const Screen* s)
{
    return std::any_of(app.screens.begin(), app.screens.end(), [s](const auto& p) { return p.get() == s; });
}

// Empties the selection and loads again, when the screen is still open.
void settle(App& app, ReportScreen* rs)
{
    if (!on_stack(app, rs)) return;
    rs->selected.clear();
    rs->load();
}

void delete_batch(App& app, ReportScreen* rs, const std::vector<int64_t>& ids)
{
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
        const bool more = bulk->step(200);
        st.done = int32_t(bulk->deleted());
        st.total = int32_t(bulk->total());
        st.text = "All are deleted together: stopping deletes none";
        return more;
    };
    auto done = [a, rs, bulk] {
        if (on_stack(*a, rs)) rs->batch.reset();
        settle(*a, rs);
        a->status(fmt_int(int64_t(bulk->deleted())) + " vouchers deleted", false);
    };
    auto stopped = [a, rs, bulk] {
        bulk->cancel();
        if (on_stack(*a, rs)) rs->batch.reset();
        settle(*a, rs);
        a->status("Stopped - no voucher was deleted", true);
    };
    app.run_steps("Deleting the vouchers", step, done, stopped, "Stop deleting? None will be deleted");
}

}

void ReportScreen::delete_vouchers()
{
    const std::vector<int64_t> ids = target_vouchers();
    if (ids.empty()) {
        app_ref.status("No voucher on the selected lines", true);
        return;
    }
    App* a = &app_ref;
    ReportScreen* self = this;
    const std::string question =
        ids.size() == 1 ? std::string("Delete this voucher?") : "Delete " + fmt_int(int64_t(ids.size())) + " vouchers?";
    app_ref.confirm(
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
