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

// FIXME: GSTR-1 comes with the GSTR-1 computation.
RTable gstr1_report(Books& books, const RQuery& q) { return pending(books, q); }
RTable gstr1_section_report(Books& books, const RQuery& q) { return pending(books, q); }
