// FIXME: stand-in; the preview with its stepwise save replaces it. It names the count of
// planned invoices and goes back to the settings form on Esc, saving nothing.
#include "ui/classic/tools/gensales_preview.h"

#include "app/app.h"
#include "ui/classic/framework/placeholder.h"
#include "util/money.h"

std::unique_ptr<Screen> open_gensales_preview(App& app, std::shared_ptr<gensales::SalesPlanner> planner,
                                              const gensales::GenSettings&, Screen*)
{
    const std::string line = fmt_int(static_cast<int64_t>(planner->list.size())) + " invoice(s) made";
    app.status(line, false);
    return make_placeholder("Generated Sales - Preview  (not saved yet)", line);
}
