// Recomputing the total rows of a report reduced to some of its lines, by the rule a long
// report's file reduced the same way uses as its lines pass (LineSums).
#include "print/line_totals.h"

#include <algorithm>

#include "reports/report_pages.h"

namespace {

void retotal(const RSection& full, RSection& kept)
{
    if (!full.has_total || !kept.has_total || full.rows.size() == kept.rows.size())
        return;
    LineSums all, left;
    for (const RRow& r : full.rows)
        all.add(r);
    for (const RRow& r : kept.rows)
        left.add(r);
    total_of_lines(all, full.total, left, kept.total);
}

}

RTable with_totals_of_lines(const RTable& full, RTable kept)
{
    const size_t n = std::min(full.sections.size(), kept.sections.size());
    for (size_t s = 0; s < n; ++s)
        retotal(full.sections[s], kept.sections[s]);
    return kept;
}
