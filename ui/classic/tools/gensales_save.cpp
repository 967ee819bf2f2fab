// The save of a Generate Sales preview as a step job. Its states:
//   saving    each step saves up to 100 further vouchers inside the saver's savepoint
//   finished  the last step wrote the history row and released the savepoint: the
//             preview and the settings form leave, the status says how many were saved
//             and what could not be made or placed, and the sales register of the run's
//             period opens
//   stopped   Esc answered yes, or a voucher was refused: the savepoint is rolled back,
//             nothing of the plan stays and the preview is on top again, unchanged
#include "ui/classic/tools/gensales_save.h"

#include <algorithm>
#include <exception>

#include "app/app.h"
#include "core/sales_saver.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/tools/tool_rights.h"
#include "util/money.h"

namespace {

// Takes a screen off the stack wherever it stands, without reloading the one below.
void retire(App& app, Screen* s)
{
    if (!s) return;
    auto& stack = app.screens;
    auto it = std::find_if(stack.begin(), stack.end(), [s](const auto& x) { return x.get() == s; });
    if (it == stack.end()) return;
    app.retired.push_back(std::move(*it));
    stack.erase(it);
}

}

void start_gensales_save(App& app, std::shared_ptr<gensales::SalesPlanner> plan,
                         const gensales::GenSettings& settings, const std::string& vtype_name, Screen* preview,
                         Screen* form)
{
    if (!plan || plan->list.empty()) {
        app.status("Nothing to save", true);
        return;
    }
    // Sales invoices, asked of the role before the savepoint opens.
    if (const std::string refused = tool_refusal(app, {"import_data", "enter_vouchers", "sales"}); !refused.empty()) {
        app.status(refused, true);
        return;
    }
    // Opens the savepoint now; a failure comes out of here and no job starts.
    auto saver = std::make_shared<SalesSaver>(app.books, plan->list);
    App* a = &app;

    auto step = [saver, plan](App::StepState& st) {
        const bool more = saver->step(kGenSaveStep);
        st.done = static_cast<int32_t>(saver->next);
        st.total = static_cast<int32_t>(plan->list.size());
        st.text = "All are saved together: stopping saves none";
        return more;
    };
    auto done = [a, saver, plan, settings, vtype_name, preview, form] {
        retire(*a, preview);
        retire(*a, form);
        // What could not be made or placed stays in sight once the preview is gone.
        std::string short_of;
        if (plan->unmade != 0) short_of += " - " + plan->unmade_text();
        if (!plan->unplaced.empty()) short_of += " - could not be placed: " + plan->unplaced;
        a->status(fmt_int(saver->next) + " sales invoice(s) saved" + short_of, !short_of.empty());
        RQuery q;
        q.kind = "daybook";
        q.from = settings.from;
        q.to = settings.to;
        q.vtype = vtype_name;
        // The invoices are saved whatever comes next: a role that may not view
        // reports keeps the saved message and the screen below.
        try {
            a->push(make_report_screen(*a, q));
        } catch (const std::exception&) {
        }
    };
    auto stopped = [a, saver] {
        saver->stop();
        a->status("Stopped - no invoice was saved", true);
    };
    app.run_steps("Saving the sales invoices", step, done, stopped, "Stop saving? None of the invoices will be saved");
}
