// Totals of some lines of a report. A report printed from its selected lines,
// or shown with some lines hidden, keeps only those lines; its total row must
// then add up what is left, not the whole report. Each amount column of a
// total row is recomputed by the rule that gives the whole report's total
// from its lines: all body lines, the lines of the top level, or the top
// level's lines that are not in the secondary style (optional or cancelled
// vouchers, which reports show but do not count). A column no such rule
// explains (a running balance, a percentage) is left blank when lines are
// left out, rather than printed wrong.
#pragma once
#include "reports/report.h"

// `kept` is `full` with some body lines left out (same sections, the lines in
// their order). Returns `kept` with its total rows made the totals of its lines.
RTable with_totals_of_lines(const RTable& full, RTable kept);
