// FIXME: see print_report.h.
#include "ui/classic/print/print_report.h"

#include "app/app.h"
#include "ui/classic/framework/placeholder.h"

void print_report(App& app, const ReportPrint& rp)
{
    app.push(make_placeholder("Print: " + rp.table.title, "Printing reports is not built yet."));
}
