// The registration-dates note and the corrections digest of the GST returns.
#include "reports/gst_reports.h"

#include "gst/gstr1.h"
#include "util/dates.h"

#include <algorithm>
#include <tuple>

void gst_reg_period_note(const RQuery& q, RTable& out, const std::string& reg_type, const std::string& ranges)
{
    const bool regular = reg_type == "Regular";
    if (ranges.empty()) {
        out.notes.push_back("The company was not " + reg_type + " in this period - see " +
                            (regular ? "CMP-08 (Composition)" : "GSTR-1 / GSTR-3B (Regular)"));
        return;
    }
    if (ranges == fmt_date(q.from) + " to " + fmt_date(q.to)) return;
    out.notes.push_back(reg_type + " dates in this period: " + ranges + "   (the other dates are in the " +
                        (regular ? "Composition" : "Regular") + " return)");
}

namespace {

void summary_of(const GstIssueCounts& counts, RTable& out)
{
    out.corrections = static_cast<int32_t>(counts.total);
    const std::string digest = counts.digest();
    if (digest.empty()) return;
    if (!out.subtitle.empty()) out.subtitle += ",  ";
    out.subtitle += digest;
}

}

void gst_counts_summary(const GstIssueCounts& counts, RTable& out) { summary_of(counts, out); }

void gst_problem_summary(const std::vector<GstIssue>& issues, RTable& out)
{
    GstIssueCounts counts;
    for (const GstIssue& i : issues) counts.add(i.code);
    summary_of(counts, out);
}

void gst_problem_summary(Books& books, int32_t from, int32_t to, RTable& out)
{
    // Only the codes are kept of the issues found, a few days of vouchers at a time.
    GstIssueCounts counts;
    each_gst_issue(books, from, to, [&counts](GstIssue&& i) {
        counts.add(i.code);
        return true;
    });
    summary_of(counts, out);
}

void open_on_return_period(RQuery& q, const Books& books, int32_t today)
{
    if (q.kind != "gstr1" && q.kind != "gstr3b") return;
    // A date outside the period worked in gives way to the period's nearer end.
    const int32_t day = q.from <= q.to ? std::clamp(today, q.from, q.to) : today;
    std::tie(q.from, q.to) = gst_return_period(books, day);
}
