// What the GST report builders share: the note about the dates of a period that belong
// to the other return (Regular or Composition), and the digest of the GST corrections
// needed that the GSTR-1 and GSTR-3B reports carry in their subtitle and problem count.
#pragma once
#include "core/books.h"
#include "gst/checks.h"
#include "reports/report.h"

#include <string>
#include <vector>

// Adds at most one note to `out`: that the company was never reg_type in the period, or
// which of its dates were ("Regular dates in this period: 1-Apr-26 to 14-May-26   (the
// other dates are in the Composition return)"); nothing when it was reg_type throughout.
// `ranges` is the text gst_rows wrote for the period and reg_type.
void gst_reg_period_note(const RQuery& q, RTable& out, const std::string& reg_type, const std::string& ranges);

// GSTR-1 and GSTR-3B open on the return period holding `today` (a month, or a quarter
// for a quarterly filer), the figure that is filed; a today outside q's period gives
// way to that period's nearer end. Any other kind keeps q's period.
void open_on_return_period(RQuery& q, const Books& books, int32_t today);

// Sets out.corrections to the number of issues and appends their digest to the subtitle.
void gst_problem_summary(const std::vector<GstIssue>& issues, RTable& out);
void gst_problem_summary(Books& books, int32_t from, int32_t to, RTable& out);
// The same from the counts alone.
void gst_counts_summary(const GstIssueCounts& counts, RTable& out);
