/*
 * Opens a ledger account or a stock report: both openers go through one function that fills a
 * condensed query, of the column flags only the closing one set, and pushes the screen built from
 * it.
 */
#include "ui/modern/masters/report_openers.h"

#include "app/app.h"
#include "ui/modern/lists/periods.h"
#include "ui/modern/reports/mreport.h"

namespace mui {

namespace {

void open_report(App& app, const char* kind, int64_t id)
{
    RQuery q;
    q.kind = kind;
    q.id = id;
    q.from = app.books.info.books_from;
    q.to = current_period_end(app);
    q.detailed = false;
    q.c_open = q.c_trans = q.c_net = false;
    q.c_close = true;
    app.push(make_mreport(app, q));
}

}

void open_ledger_report(App& app, int64_t ledger) { open_report(app, "ledger", ledger); }

void open_item_report(App& app, int64_t item) { open_report(app, "item", item); }

}
