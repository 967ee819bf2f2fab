// GSTR-3B's figures and the counts of the GST corrections digest shown beside them, of a
// period, from figures kept per date in the company file (core/gst3b_days.h): the kept rows
// of the unmarked dates added up, the marked dates worked out afresh from their vouchers and
// kept again. The figures count the company's Regular dates, the checks every date.
#pragma once
#include "gst/checks.h"
#include "gst/gstr3b.h"

#include <cstdint>

class Books;

struct Gstr3bFigures {
    Gstr3bData data{};
    GstIssueCounts counts{};
};

// From the kept figures; the marked dates of the period worked out afresh and kept again when
// the file can be written at once (a mark of every date: every date). Past the connection's
// limit of kept work (Db::limit_kept_work) the period is worked out afresh and nothing kept.
Gstr3bFigures gstr3b_figures(Books& books, int32_t from, int32_t to);

// The same worked out from the period's vouchers alone, nothing kept read or written.
Gstr3bFigures gstr3b_figures_afresh(Books& books, int32_t from, int32_t to);
