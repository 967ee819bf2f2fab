// The report "GST - Correction Needed" (kinds "gstfix" and "gstfix_list"): every issue the
// GST checks find in the period, with a key that tells the report screen what to open.
// Asked for a page, it lists the first issues and stops checking there.
#include "reports/builders.h"

#include "gst/checks.h"
#include "reports/gst_fix.h"
#include "util/dates.h"
#include "util/text.h"

RTable gst_corrections_report(Books& books, const RQuery& q)
{
    RTable out;
    out.title = "GST - Correction Needed";
    out.company = books.info.name + "   " + fmt_date(q.from) + " to " + fmt_date(q.to);

    RSection s({"Date", "Vch Type", "Vch No.", "Party", "Problem", "How to correct"}, {2, 2, 1, 4, 6, 6}, "llllll");
    each_gst_issue(books, q.from, q.to, [&](GstIssue&& i) {
        if (!q.filter.empty() && !contains_nocase(i.party + " " + i.problem, q.filter)) return true;
        if (q.page > 0 && s.rows.size() >= size_t(q.page)) {
            out.unlisted = -1;
            return false;
        }
        s.rows.emplace_back(std::vector<std::string>{fmt_date(i.date), i.vtype, i.number, i.party, i.problem, i.hint}, 0,
                            false, gstfix_key(GstFix{i.voucher_id, i.party_id, i.master_id, i.code}));
        return true;
    });
    if (s.rows.empty()) s.rows.emplace_back(std::vector<std::string>{"", "", "", "", "Nothing to correct", ""});
    out.sections = {std::move(s)};
    return out;
}
