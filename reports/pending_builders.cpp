// FIXME: stand-ins for the builders that are not written yet. Each answers an empty
// table titled as the catalogue titles its kind, with one note, so every kind of the
// dispatch table opens; a builder's own file replaces its stand-in here.
#include "reports/builders.h"
#include "reports/catalogue.h"

namespace {

RTable pending(Books& books, const std::string& title)
{
    RTable t;
    t.title = title;
    t.company = books.info.name;
    t.notes.push_back("This report is not available yet.");
    return t;
}

RTable pending(Books& books, const RQuery& q) { return pending(books, report_title(q.kind)); }

}

RTable cash_flow_projection(Books& books, const RQuery& q) { return pending(books, q); }
RTable funds_flow(Books& books, const RQuery& q) { return pending(books, q); }

RTable ledger_monthly(Books& books, const RQuery& q) { return pending(books, q); }

RTable item_profit(Books& books, const RQuery& q) { return pending(books, q); }

RTable cost_centre_summary(Books& books, const RQuery& q) { return pending(books, q); }
RTable pay_sheet(Books& books, const RQuery& q) { return pending(books, q); }
RTable budget_variance(Books& books, const RQuery& q) { return pending(books, q); }
RTable interest_calculation(Books& books, const RQuery& q) { return pending(books, q); }
RTable interest_ledger_list(Books& books) { return pending(books, "Interest Calculation - Ledgers"); }

RTable statistics(Books& books, const RQuery& q) { return pending(books, q); }
RTable dashboard(Books& books, const RQuery& q) { return pending(books, q); }
RTable exception_reports(Books& books, const RQuery& q) { return pending(books, q); }
RTable depreciation_schedule(Books& books, int32_t) { return pending(books, "Depreciation Schedule"); }
