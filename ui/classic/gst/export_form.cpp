// FIXME: see export_form.h.
#include "ui/classic/gst/export_form.h"

#include "app/app.h"
#include "reports/report.h"
#include "ui/classic/framework/placeholder.h"

void export_report(App& app, const RTable& table)
{
    app.push(make_placeholder("Export: " + table.title, "Exporting reports is not built yet."));
}
