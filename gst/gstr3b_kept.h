// GSTR-3B's figures and the counts of the GST corrections digest shown beside them, and
// CMP-08's sums, of a period, from figures kept per date in the company file
// (core/gst3b_days.h): the kept rows of the unmarked dates added up, the marked dates worked
// out afresh from their vouchers and kept again. GSTR-3B's figures count the company's
// Regular dates, CMP-08's its Composition dates, the checks every date.
#pragma once
#include "gst/checks.h"
#include "gst/cmp08.h"
#include "gst/gstr1_summary.h"
#include "gst/gstr3b.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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

// GSTR-1's summary and the counts of the corrections digest, read as gstr3b_figures reads
// its figures (the notes whose table depends on their original invoices tallied from their
// vouchers), and the same worked out from the period's vouchers alone.
struct Gstr1Figures {
    Gstr1Summary summary{};
    GstIssueCounts counts{};
};
Gstr1Figures gstr1_figures(Books& books, int32_t from, int32_t to);
Gstr1Figures gstr1_figures_afresh(Books& books, int32_t from, int32_t to);

// CMP-08's sums of the dates of `stretches` within from..to, read as gstr3b_figures reads its
// figures (the marked dates of from..to worked out and kept again); none where it would work
// the period out afresh.
std::optional<Cmp08Sums> cmp08_kept(Books& books, int32_t from, int32_t to,
                                    const std::vector<std::pair<int32_t, int32_t>>& stretches);
